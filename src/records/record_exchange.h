#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "character.h"
#include "file_access.h"
#include "file_error.h"
#include "game.h"
#include "result.h"

namespace dunmarrow {

// The calls a load or a save makes on its file, one at a time. Whoever makes them keeps the
// handle the open gives; a call's bytes lie in the exchange and stay there until it answers.
struct OpenCall {
    OpenMode mode;
};
struct QueryCall {};
struct ReadCall {
    std::span<unsigned char> into;
    std::uint64_t offset;
};
struct WriteCall {
    std::span<const unsigned char> bytes;
    std::uint64_t offset;
};
struct FlushCall {};
struct CloseCall {};
using FileCall = std::variant<OpenCall, QueryCall, ReadCall, WriteCall, FlushCall, CloseCall>;

// A load or a save of one record, as the decisions it takes, with no file call of its own: it
// says which call to make next and learns from each answer what to do. The same decisions serve
// the system's calls, which answer at once, and a browser's, which answer later.
//
// A load opens the file for reading, checks that it is a regular file that holds a whole record,
// reads the record through and decodes it. A save checks the character before anything else,
// then opens the file for patching, reads the record, writes it back with the fields the layout
// owns replaced, and flushes it. A call interrupted before it did anything is made again, but
// not a close. After a failure the file is closed, and how that close goes is not reported.
class RecordExchange {
public:
    static RecordExchange load(Game game);
    static RecordExchange save(Game game, const Character& character);

    // The call to make now; nothing once the exchange is over.
    std::optional<FileCall> next();

    // The answers, to the call next() gave.
    void opened(const Result<Done, SystemError>& answer);
    void queried(const Result<FileInfo, SystemError>& answer);
    void moved(const Result<std::size_t, SystemError>& answer);  // read or written
    void finished(const Result<Done, SystemError>& answer);      // flushed or closed

    // Once over: the loaded character (Done for a save), or why it failed.
    Result<Character, Failure> loaded() const;
    Result<Done, Failure> saved() const;

private:
    enum class Stage { Open, Query, Read, Write, Flush, Close, CloseAfterFailure, Over };

    RecordExchange(Game game, std::optional<Character> character);
    void fail(FileError error);

    Game game_;
    std::optional<Character> toSave_;  // nothing for a load
    std::vector<unsigned char> record_;
    Stage stage_ = Stage::Open;
    std::size_t done_ = 0;  // bytes of the record read or written so far
    bool handleOpen_ = false;
    bool written_ = false;  // from the first write on, the file may have changed
    std::optional<Failure> failure_;
};

}  // namespace dunmarrow
