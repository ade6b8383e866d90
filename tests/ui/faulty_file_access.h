#pragma once

#include <cerrno>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "file_access.h"

// One of the calls the codec makes on a character file.
enum class FileCall { Open, Fstat, Pread, Pwrite, Fsync, Close };

inline const char* callName(FileCall call) {
    switch (call) {
        case FileCall::Open:
            return "open";
        case FileCall::Fstat:
            return "fstat";
        case FileCall::Pread:
            return "pread";
        case FileCall::Pwrite:
            return "pwrite";
        case FileCall::Fsync:
            return "fsync";
        case FileCall::Close:
            return "close";
    }
    return "?";
}

// How one call goes wrong: it fails with an errno value, or (error 0) a read or write moves only
// half of the bytes it was asked for.
struct Fault {
    int error = 0;

    bool isShortTransfer() const { return error == 0; }
    bool appliesTo(FileCall call) const {
        return !isShortTransfer() || call == FileCall::Pread || call == FileCall::Pwrite;
    }
};

// Passes every call to the system, except the one at a chosen position (counted from 0 since
// the fault was armed), or every call from that position on, which goes wrong as the fault
// says. Records the calls made since then, which descriptors are open, and hands each call to
// an observer when there is one.
class FaultyFileAccess final : public dunmarrow::FileAccess {
public:
    // From now on, the call at that position goes wrong, or (keepFailing) every call from that
    // position on; -1 for none.
    void arm(int position, Fault fault, bool keepFailing = false) {
        position_ = position;
        fault_ = fault;
        keepFailing_ = keepFailing;
        calls.clear();
    }
    // No call goes wrong any more; the calls made so far stay recorded.
    void disarm() { position_ = -1; }

    std::vector<FileCall> calls;  // since the last arm()
    std::set<int> openDescriptors;
    std::function<void(FileCall)> observer;  // told of every call before it is made

    int open(const char* path, int flags) override {
        if (const auto fault = next(FileCall::Open)) {
            return -fault->error;
        }
        const int fd = real_.open(path, flags);
        if (fd >= 0) {
            openDescriptors.insert(fd);
        }
        return fd;
    }
    int fstat(int fd, struct stat* info) override {
        if (const auto fault = next(FileCall::Fstat)) {
            return -fault->error;
        }
        return real_.fstat(fd, info);
    }
    ssize_t pread(int fd, void* buffer, std::size_t count, off_t offset) override {
        const auto fault = next(FileCall::Pread);
        if (fault && !fault->isShortTransfer()) {
            return -fault->error;
        }
        return real_.pread(fd, buffer, fault ? shortened(count) : count, offset);
    }
    ssize_t pwrite(int fd, const void* buffer, std::size_t count, off_t offset) override {
        const auto fault = next(FileCall::Pwrite);
        if (fault && !fault->isShortTransfer()) {
            return -fault->error;
        }
        return real_.pwrite(fd, buffer, fault ? shortened(count) : count, offset);
    }
    int fsync(int fd) override {
        if (const auto fault = next(FileCall::Fsync)) {
            return -fault->error;
        }
        return real_.fsync(fd);
    }
    int close(int fd) override {
        // As on Linux, the descriptor is released whatever close reports.
        const auto fault = next(FileCall::Close);
        openDescriptors.erase(fd);
        const int result = real_.close(fd);
        return fault ? -fault->error : result;
    }

private:
    static std::size_t shortened(std::size_t count) { return count > 1 ? count / 2 : count; }

    std::optional<Fault> next(FileCall call) {
        if (observer) {
            observer(call);
        }
        const int position = static_cast<int>(calls.size());
        const bool hit =
            position_ >= 0 && (keepFailing_ ? position >= position_ : position == position_);
        calls.push_back(call);
        return hit ? std::optional<Fault>(fault_) : std::nullopt;
    }

    dunmarrow::FileAccess& real_ = dunmarrow::systemFileAccess();
    int position_ = -1;
    Fault fault_;
    bool keepFailing_ = false;
};
