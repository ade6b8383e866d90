// The file calls on Linux and other POSIX systems.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <limits>
#include <optional>
#include <system_error>

#include "file_access.h"

namespace dunmarrow {
namespace {

// The failure that errno holds now.
SystemError lastError() {
    const int code = errno;
    const SystemError::Kind kind = kindOfErrno(code);
    return SystemError{kind, code, std::system_category().message(code)};
}

Result<Done, SystemError> failedIf(bool failed) {
    if (failed) {
        return lastError();
    }
    return Done{};
}

int descriptor(FileHandle file) {
    return static_cast<int>(file);
}

// An offset the calls take, or nothing when it is beyond what the system can address.
std::optional<off_t> fileOffset(std::uint64_t offset) {
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
        return std::nullopt;
    }
    return static_cast<off_t>(offset);
}

Result<std::size_t, SystemError> transferred(ssize_t count) {
    if (count < 0) {
        return lastError();
    }
    return static_cast<std::size_t>(count);
}

SystemError offsetTooLarge() {
    return SystemError{SystemError::Kind::Failed, EOVERFLOW,
                       std::system_category().message(EOVERFLOW)};
}

// At most what one call may be asked to move.
std::size_t clamped(std::size_t count) {
    return count < SSIZE_MAX ? count : SSIZE_MAX;
}

class PosixFileAccess final : public FileAccess {
public:
    Result<FileHandle, SystemError> open(const std::filesystem::path& path,
                                         OpenMode mode) override {
        // O_NONBLOCK keeps a FIFO from blocking the open, O_NOCTTY keeps a terminal from
        // becoming ours, and without O_CREAT nothing is ever created.
        const int access = mode == OpenMode::Read ? O_RDONLY : O_RDWR;
        const int fd = ::open(path.c_str(), access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            return lastError();
        }
        return static_cast<FileHandle>(fd);
    }

    Result<FileInfo, SystemError> query(FileHandle file) override {
        struct stat info = {};
        if (::fstat(descriptor(file), &info) != 0) {
            return lastError();
        }
        return FileInfo{S_ISREG(info.st_mode),
                        info.st_size < 0 ? 0 : static_cast<std::uint64_t>(info.st_size)};
    }

    Result<std::size_t, SystemError> readAt(FileHandle file, std::span<unsigned char> buffer,
                                            std::uint64_t offset) override {
        const auto at = fileOffset(offset);
        if (!at) {
            return offsetTooLarge();
        }
        return transferred(::pread(descriptor(file), buffer.data(), clamped(buffer.size()), *at));
    }

    Result<std::size_t, SystemError> writeAt(FileHandle file, std::span<const unsigned char> bytes,
                                             std::uint64_t offset) override {
        const auto at = fileOffset(offset);
        if (!at) {
            return offsetTooLarge();
        }
        return transferred(::pwrite(descriptor(file), bytes.data(), clamped(bytes.size()), *at));
    }

    // A save overwrites bytes inside the file without changing its size, so flushing the data
    // is enough to make it durable; the modification time need not be forced out with it.
    Result<Done, SystemError> flush(FileHandle file) override {
#if defined(_POSIX_SYNCHRONIZED_IO) && _POSIX_SYNCHRONIZED_IO > 0
        return failedIf(::fdatasync(descriptor(file)) != 0);
#else
        return failedIf(::fsync(descriptor(file)) != 0);
#endif
    }

    // Linux releases the descriptor even when close reports an error, EINTR included.
    Result<Done, SystemError> close(FileHandle file) override {
        return failedIf(::close(descriptor(file)) != 0);
    }
};

}  // namespace

FileAccess& systemFileAccess() {
    static PosixFileAccess access;
    return access;
}

}  // namespace dunmarrow
