#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <variant>

#include "file_access.h"
#include "result.h"

namespace dunmarrow {

// A file that the program's host chose for it and names only by a number: a web page's file,
// which has no path. What the number means is the host's alone.
enum class HostFile : std::uint32_t {};

// Which file the calls are about: a path of this system, or a file of the host.
using FileKey = std::variant<std::filesystem::path, HostFile>;

// The file calls of FileAccess, each of which reports through a completion instead of returning:
// at once where the calls answer at once, later where the host answers later (a browser's file
// calls settle as promises). Each completion is called exactly once. The bytes a read or write
// is given stay where they are until its completion.
class AsyncFileAccess {
public:
    template <typename Value>
    using Then = std::function<void(const Result<Value, SystemError>&)>;

    virtual ~AsyncFileAccess() = default;

    virtual void open(const FileKey& file, OpenMode mode, Then<FileHandle> then) = 0;
    virtual void query(FileHandle file, Then<FileInfo> then) = 0;
    virtual void readAt(FileHandle file, std::span<unsigned char> buffer, std::uint64_t offset,
                        Then<std::size_t> then) = 0;
    virtual void writeAt(FileHandle file, std::span<const unsigned char> bytes,
                         std::uint64_t offset, Then<std::size_t> then) = 0;
    virtual void flush(FileHandle file, Then<Done> then) = 0;
    virtual void close(FileHandle file, Then<Done> then) = 0;
};

// The calls of `files`, each answered before it returns. `files` must outlive what this gives.
// A host's file is no file there: opening one fails as a missing file does.
std::unique_ptr<AsyncFileAccess> answeredAtOnce(FileAccess& files);

}  // namespace dunmarrow
