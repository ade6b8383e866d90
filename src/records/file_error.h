#pragma once

#include <cstddef>
#include <optional>
#include <variant>

#include "file_access.h"
#include "name_rule.h"

namespace dunmarrow {

// Which step on the file failed.
enum class FileErrorKind {
    CannotOpen,      // the open failed: missing file, no permission, read-only file system...
    NotRegularFile,  // a folder, FIFO, device or socket
    TooShort,        // shorter than the game's record
    ReadFailed,      // a read failed or ended early
    WriteFailed,     // a write failed
    FlushFailed,     // the data could not be flushed to storage
    CloseFailed,     // the close reported an error
};

// A count of bytes against the record's size: e.g. 40 of 77.
struct ByteCount {
    std::size_t done = 0;
    std::size_t total = 0;

    constexpr bool operator==(const ByteCount&) const = default;
};

// A step on the file that failed, in facts; the window puts them into words.
struct FileError {
    FileErrorKind kind = FileErrorKind::CannotOpen;
    std::optional<SystemError> system;  // the system's failure behind it; nothing when none
    bool fileMayBeChanged = false;      // true only when a write may have reached the file
    // TooShort: the file's size against the record's. ReadFailed and WriteFailed: how far the
    // record got before the file ended (no system error) or the call failed; nothing when the
    // first call failed.
    std::optional<ByteCount> progress;

    bool operator==(const FileError&) const = default;
};

// An item slot that holds a code beyond the catalogue.
struct ItemCodeProblem {
    std::size_t slot = 0;  // from 1
    std::size_t code = 0;

    bool operator==(const ItemCodeProblem&) const = default;
};

// Why a character cannot be stored, found before the file is opened: its name breaks the name
// rule (name_rule.h), or an item slot holds a code beyond the catalogue.
using CharacterProblem = std::variant<NameProblem, ItemCodeProblem>;

// Why an open or a save failed: a step on the file, or (save only) the character itself.
using Failure = std::variant<FileError, CharacterProblem>;

// The failed step on the file, or nothing when the character was refused.
inline const FileError* fileErrorIn(const Failure& failure) {
    return std::get_if<FileError>(&failure);
}

}  // namespace dunmarrow
