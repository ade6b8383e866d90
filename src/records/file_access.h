#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace dunmarrow {

// The operating-system calls the codec makes on a character file. Tests substitute their own
// to make any call fail. Each call returns what the POSIX call returns, except that a failure
// is returned as the negated errno value instead of -1 (errno itself is not used).
class FileAccess {
public:
    virtual ~FileAccess() = default;
    virtual int open(const char* path, int flags) = 0;
    virtual int fstat(int fd, struct stat* info) = 0;
    virtual ssize_t pread(int fd, void* buffer, std::size_t count, off_t offset) = 0;
    virtual ssize_t pwrite(int fd, const void* buffer, std::size_t count, off_t offset) = 0;
    virtual int fsync(int fd) = 0;
    virtual int close(int fd) = 0;
};

// The real calls.
FileAccess& systemFileAccess();

}  // namespace dunmarrow
