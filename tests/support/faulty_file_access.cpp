/*
 * Implements the fault-injecting FileAccess. Each public call first asks next() for a fault;
 * next() tells the observer, records the call, and takes the oldest scripted fault for that kind
 * of call before checking the position set by failAt(). Open, query and flush either report the
 * fault's errno as a SystemError or pass the call to the system. Reads and writes go through
 * transfer(), which can fail, move nothing, or hand the system a shortened buffer. Close always
 * releases the handle, even when a fault is reported.
 */
#include "faulty_file_access.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace dunmarrow::testing {
namespace {

// The part of a transfer that a short fault lets through.
std::size_t allowed(const Fault& fault, std::size_t count) {
    if (fault.limit != 0) {
        // A limit caps the transfer: limit 3 of 10 bytes lets 3 through, limit 20 of 10 lets all
        // 10.
        return std::min(count, fault.limit);
    }
    // With no limit, half is let through, rounded down: 10 gives 5, 7 gives 3; a single byte
    // passes whole.
    return count > 1 ? count / 2 : count;
}

// Makes a read or a write, unless the fault stops it first.
template <typename Buffer, typename Transfer>
Result<std::size_t, SystemError> transfer(const std::optional<Fault>& fault, Buffer buffer,
                                          Transfer call) {
    if (!fault) {
        return call(buffer);
    }
    switch (fault->kind) {
        case Fault::Kind::Fail:
            return systemErrorOf(fault->error);
        case Fault::Kind::Nothing:
            return std::size_t{0};
        case Fault::Kind::Short:
            break;
    }
    // Short still calls the system, with only the first part of the buffer and the same offset.
    return call(buffer.first(allowed(*fault, buffer.size())));
}

}  // namespace

const char* callName(FileCall call) {
    switch (call) {
        case FileCall::Open:
            return "open";
        case FileCall::Query:
            return "query";
        case FileCall::Read:
            return "read";
        case FileCall::Write:
            return "write";
        case FileCall::Flush:
            return "flush";
        case FileCall::Close:
            return "close";
    }
    return "?";
}

Fault Fault::interruption() {
    return failure(EINTR);
}

SystemError systemErrorOf(int error) {
    // The words come from the generic category, so they match the errno value on any platform.
    return SystemError{kindOfErrno(error), error, std::generic_category().message(error)};
}

FaultyFileAccess::FaultyFileAccess(std::vector<ScriptedFault> script) {
    // Faults are grouped by kind of call, keeping their order within each kind, so each kind uses
    // up its own list.
    for (const ScriptedFault& step : script) {
        script_[step.call].push_back(step.fault);
    }
}

void FaultyFileAccess::failAt(int position, Fault fault, Repeat repeat) {
    position_ = position;
    fault_ = fault;
    repeat_ = repeat;
    // Clearing the record restarts the count, so positions are counted from this call.
    calls.clear();
}

int FaultyFileAccess::callsOf(FileCall call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

bool FaultyFileAccess::scriptUsedUp() const {
    return std::all_of(script_.begin(), script_.end(),
                       [](const auto& entry) { return entry.second.empty(); });
}

std::optional<Fault> FaultyFileAccess::next(FileCall call) {
    if (observer) {
        observer(call);
    }
    // The position is taken before the push, so the first call after failAt() is position 0.
    const int position = static_cast<int>(calls.size());
    calls.push_back(call);
    // A scripted fault wins over the positional one and is used up; the position still advances.
    if (auto& steps = script_[call]; !steps.empty()) {
        const Fault fault = steps.front();
        steps.erase(steps.begin());
        return fault;
    }
    // Once hits only the exact position; FromThenOn hits it and every later one. failAt(2) hits
    // the third call.
    const bool hit =
        position_ && (repeat_ == Repeat::Once ? position == *position_ : position >= *position_);
    // A Short or Nothing fault landing on a call that moves no bytes is passed over, and the call
    // goes through.
    if (hit && fault_.appliesTo(call)) {
        return fault_;
    }
    return std::nullopt;
}

Result<FileHandle, SystemError> FaultyFileAccess::open(const std::filesystem::path& path,
                                                       OpenMode mode) {
    // The mode is recorded even when the open is then faulted.
    openModes.push_back(mode);
    if (const auto fault = next(FileCall::Open)) {
        return systemErrorOf(fault->error);
    }
    auto result = real_.open(path, mode);
    if (result.ok()) {
        // Only handles the system really opened are tracked; a faulted open adds none.
        openHandles.insert(result.value());
    }
    return result;
}

Result<FileInfo, SystemError> FaultyFileAccess::query(FileHandle file) {
    if (const auto fault = next(FileCall::Query)) {
        return systemErrorOf(fault->error);
    }
    return real_.query(file);
}

Result<std::size_t, SystemError> FaultyFileAccess::readAt(FileHandle file,
                                                          std::span<unsigned char> buffer,
                                                          std::uint64_t offset) {
    return transfer(next(FileCall::Read), buffer, [&](std::span<unsigned char> part) {
        return real_.readAt(file, part, offset);
    });
}

Result<std::size_t, SystemError> FaultyFileAccess::writeAt(FileHandle file,
                                                           std::span<const unsigned char> bytes,
                                                           std::uint64_t offset) {
    return transfer(next(FileCall::Write), bytes, [&](std::span<const unsigned char> part) {
        return real_.writeAt(file, part, offset);
    });
}

Result<Done, SystemError> FaultyFileAccess::flush(FileHandle file) {
    if (const auto fault = next(FileCall::Flush)) {
        return systemErrorOf(fault->error);
    }
    return real_.flush(file);
}

Result<Done, SystemError> FaultyFileAccess::close(FileHandle file) {
    // The handle is released whatever close reports, as the interface promises.
    const auto fault = next(FileCall::Close);
    // The handle is dropped and the real close made before the fault is looked at, so a faulted
    // close still frees it, and the fault's error replaces the real result.
    openHandles.erase(file);
    auto result = real_.close(file);
    if (fault) {
        return systemErrorOf(fault->error);
    }
    return result;
}

}  // namespace dunmarrow::testing
