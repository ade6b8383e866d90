// The file calls on Windows.

#include <windows.h>

#include <algorithm>
#include <limits>
#include <string>

#include "file_access.h"

namespace dunmarrow {
namespace {

// The system's own words for an error, in UTF-8, without the line break and the full stop that
// end them (as the words of other systems do not have them either).
std::string systemMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring words(buffer != nullptr ? buffer : L"", length);
    LocalFree(buffer);
    while (!words.empty() && (words.back() == L'\r' || words.back() == L'\n' ||
                              words.back() == L' ' || words.back() == L'.')) {
        words.pop_back();
    }
    if (words.empty()) {
        return "system error " + std::to_string(code);
    }
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, words.data(), static_cast<int>(words.size()),
                                          nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(std::max(bytes, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, words.data(), static_cast<int>(words.size()), text.data(),
                        bytes, nullptr, nullptr);
    return text;
}

SystemError failure(DWORD code) {
    return SystemError{SystemError::Kind::Failed, static_cast<int>(code), systemMessage(code)};
}

// The failure that GetLastError() holds now. Windows has no interrupted calls to retry.
SystemError lastError() {
    return failure(GetLastError());
}

Result<Done, SystemError> failedIf(bool failed) {
    if (failed) {
        return lastError();
    }
    return Done{};
}

HANDLE handleOf(FileHandle file) {
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(file));
}

// A positioned transfer: the offset travels in the OVERLAPPED structure, so no file position is
// used or needed.
OVERLAPPED at(std::uint64_t offset) {
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return position;
}

// At most what one call may be asked to move.
DWORD clamped(std::size_t count) {
    return static_cast<DWORD>(std::min<std::size_t>(count, std::numeric_limits<DWORD>::max()));
}

class WindowsFileAccess final : public FileAccess {
public:
    Result<FileHandle, SystemError> open(const std::filesystem::path& path,
                                         OpenMode mode) override {
        // OPEN_EXISTING never creates a file. Others may go on reading and writing the file
        // while it is open here (a game that keeps its character file open), but not delete it.
        // The handle is not inherited by programs started later.
        const DWORD access = mode == OpenMode::Read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
        const HANDLE file = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD code = GetLastError();
            // A folder cannot be opened as a file, and Windows then says "access denied", which
            // is not the reason: it is reported as a folder, without the system's words.
            const DWORD attributes = GetFileAttributesW(path.c_str());
            if (code == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
                (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                return SystemError{SystemError::Kind::IsFolder, 0, {}};
            }
            return failure(code);
        }
        return static_cast<FileHandle>(reinterpret_cast<std::intptr_t>(file));
    }

    Result<FileInfo, SystemError> query(FileHandle file) override {
        // Devices (NUL, CON, COM1...) and pipes are not disk files.
        const DWORD type = GetFileType(handleOf(file));
        if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) {
            return lastError();
        }
        if (type != FILE_TYPE_DISK) {
            return FileInfo{false, 0};
        }
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(handleOf(file), &info)) {
            return lastError();
        }
        const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const std::uint64_t size =
            (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        return FileInfo{!folder, size};
    }

    Result<std::size_t, SystemError> readAt(FileHandle file, std::span<unsigned char> buffer,
                                            std::uint64_t offset) override {
        OVERLAPPED position = at(offset);
        DWORD done = 0;
        if (!ReadFile(handleOf(file), buffer.data(), clamped(buffer.size()), &done, &position)) {
            const DWORD code = GetLastError();
            if (code == ERROR_HANDLE_EOF) {
                return std::size_t{0};  // at or beyond the end
            }
            return failure(code);
        }
        return static_cast<std::size_t>(done);
    }

    Result<std::size_t, SystemError> writeAt(FileHandle file, std::span<const unsigned char> bytes,
                                             std::uint64_t offset) override {
        OVERLAPPED position = at(offset);
        DWORD done = 0;
        if (!WriteFile(handleOf(file), bytes.data(), clamped(bytes.size()), &done, &position)) {
            return lastError();
        }
        return static_cast<std::size_t>(done);
    }

    Result<Done, SystemError> flush(FileHandle file) override {
        return failedIf(!FlushFileBuffers(handleOf(file)));
    }

    Result<Done, SystemError> close(FileHandle file) override {
        return failedIf(!CloseHandle(handleOf(file)));
    }
};

}  // namespace

FileAccess& systemFileAccess() {
    static WindowsFileAccess access;
    return access;
}

}  // namespace dunmarrow
