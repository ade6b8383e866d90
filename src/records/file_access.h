#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "result.h"

namespace dunmarrow {

// Why a call to the operating system failed, in the system's own terms.
struct SystemError {
    enum class Kind {
        Failed,       // the call failed: see the code
        Interrupted,  // the call was interrupted before it did anything; it may be made again
        IsFolder,     // open: the path names a folder
        NoRoom,       // write: no room for the bytes (storage full, quota or file size limit
                      // reached); a call that fails so has written nothing
    };

    Kind kind = Kind::Failed;
    int code = 0;         // the system's number for the error (errno, or GetLastError())
    std::string message;  // the system's own words for it, e.g. "No such file or directory"

    bool interrupted() const { return kind == Kind::Interrupted; }
    bool operator==(const SystemError&) const = default;
};

// What a failure reported as an errno value is: EINTR an interruption, EISDIR a folder, ENOSPC,
// EDQUOT and EFBIG no room, any other a failure.
SystemError::Kind kindOfErrno(int code);

// An open file, as the system names it (a descriptor or a handle); only the FileAccess that
// opened it knows what it means.
enum class FileHandle : std::intptr_t {};

// How a file is opened. Neither mode creates, truncates or extends a file, and neither waits
// on a file that blocks (a FIFO, a device) nor takes a terminal.
enum class OpenMode {
    Read,   // read only
    Patch,  // read and overwrite bytes in place
};

// What kind of file an open handle names, and its size in bytes.
struct FileInfo {
    bool regular = false;  // an ordinary file on disk, not a folder, FIFO, device or socket
    std::uint64_t size = 0;
};

// The operating-system calls the codec makes on a character file. Tests substitute their own
// to make any call fail.
class FileAccess {
public:
    virtual ~FileAccess() = default;

    // Opens an existing file; never creates one.
    virtual Result<FileHandle, SystemError> open(const std::filesystem::path& path,
                                                 OpenMode mode) = 0;
    virtual Result<FileInfo, SystemError> query(FileHandle file) = 0;
    // Read or write at an offset, without a file position; they may move fewer bytes than asked.
    // Reading 0 bytes means the end of the file.
    virtual Result<std::size_t, SystemError> readAt(FileHandle file,
                                                    std::span<unsigned char> buffer,
                                                    std::uint64_t offset) = 0;
    virtual Result<std::size_t, SystemError> writeAt(FileHandle file,
                                                     std::span<const unsigned char> bytes,
                                                     std::uint64_t offset) = 0;
    // Makes the written bytes durable on storage.
    virtual Result<Done, SystemError> flush(FileHandle file) = 0;
    // Releases the handle, whatever it reports; it must not be closed again.
    virtual Result<Done, SystemError> close(FileHandle file) = 0;
};

// The real calls of this system.
FileAccess& systemFileAccess();

}  // namespace dunmarrow
