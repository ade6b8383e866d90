#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "file_access.h"

namespace dunmarrow::testing {

// One of the calls the codec makes on a character file.
enum class FileCall { Open, Query, Read, Write, Flush, Close };

const char* callName(FileCall call);

// How one call goes wrong instead of doing what the system would.
struct Fault {
    enum class Kind {
        Fail,     // reports the error without calling the system
        Short,    // a read or write moves fewer bytes than it was asked for
        Nothing,  // a read or write moves no byte at all, without calling the system
    };

    Kind kind = Kind::Fail;
    int error = 0;          // Fail: an errno value; EINTR is an interruption, EISDIR a folder,
                            // ENOSPC, EDQUOT and EFBIG no room
    std::size_t limit = 0;  // Short: at most this many bytes; 0 for half of them

    static Fault failure(int error) { return {Kind::Fail, error}; }
    static Fault interruption();
    static Fault shortTransfer(std::size_t limit = 0) { return {Kind::Short, 0, limit}; }
    static Fault nothingDone() { return {Kind::Nothing}; }

    // Only reads and writes move bytes.
    bool appliesTo(FileCall call) const {
        return kind == Kind::Fail || call == FileCall::Read || call == FileCall::Write;
    }
};

// The system's error that a fault with that errno value reports, with its usual words.
SystemError systemErrorOf(int error);

struct ScriptedFault {
    FileCall call;
    Fault fault;
};

// Passes every call to the system, except those chosen to go wrong: the next calls of a kind
// (a script, in order), or the call at a position counted since failAt() (or every call from
// there on). Records the calls, the modes files were opened in, and which handles are open, and
// tells an observer of each call when there is one.
class FaultyFileAccess final : public FileAccess {
public:
    explicit FaultyFileAccess(std::vector<ScriptedFault> script = {});

    enum class Repeat {
        Once,        // only that call goes wrong
        FromThenOn,  // that call and every call after it
    };
    // From now on, the call at that position (counted from 0) goes wrong; the record of calls
    // starts again.
    void failAt(int position, Fault fault, Repeat repeat = Repeat::Once);
    // No call goes wrong any more; the calls made so far stay recorded.
    void disarm() { position_.reset(); }

    int callsOf(FileCall call) const;
    bool scriptUsedUp() const;

    std::vector<FileCall> calls;
    std::vector<OpenMode> openModes;
    std::set<FileHandle> openHandles;
    std::function<void(FileCall)> observer;  // told of every call before it is made

    Result<FileHandle, SystemError> open(const std::filesystem::path& path, OpenMode mode) override;
    Result<FileInfo, SystemError> query(FileHandle file) override;
    Result<std::size_t, SystemError> readAt(FileHandle file, std::span<unsigned char> buffer,
                                            std::uint64_t offset) override;
    Result<std::size_t, SystemError> writeAt(FileHandle file, std::span<const unsigned char> bytes,
                                             std::uint64_t offset) override;
    Result<Done, SystemError> flush(FileHandle file) override;
    Result<Done, SystemError> close(FileHandle file) override;

private:
    // The fault for the call being made now, if any; records the call.
    std::optional<Fault> next(FileCall call);

    FileAccess& real_ = systemFileAccess();
    std::map<FileCall, std::vector<Fault>> script_;
    std::optional<int> position_;
    Repeat repeat_ = Repeat::Once;
    Fault fault_;
};

}  // namespace dunmarrow::testing
