#include "file_access.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace dunmarrow {
namespace {

// The system's answer, with a failure turned into the negated errno.
template <typename Result>
Result checked(Result result) {
    return result < 0 ? static_cast<Result>(-errno) : result;
}

class SystemFileAccess final : public FileAccess {
public:
    int open(const char* path, int flags) override { return checked(::open(path, flags)); }
    int fstat(int fd, struct stat* info) override { return checked(::fstat(fd, info)); }
    ssize_t pread(int fd, void* buffer, std::size_t count, off_t offset) override {
        return checked(::pread(fd, buffer, count, offset));
    }
    ssize_t pwrite(int fd, const void* buffer, std::size_t count, off_t offset) override {
        return checked(::pwrite(fd, buffer, count, offset));
    }
    int fsync(int fd) override { return checked(::fsync(fd)); }
    int close(int fd) override { return checked(::close(fd)); }
};

}  // namespace

FileAccess& systemFileAccess() {
    static SystemFileAccess access;
    return access;
}

}  // namespace dunmarrow
