#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "character.h"
#include "file_access.h"
#include "game.h"
#include "name_rule.h"
#include "result.h"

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
    int systemError = 0;            // the system's number for the failure; 0 when none
    std::string systemMessage;      // the system's own words for it
    bool fileMayBeChanged = false;  // true only when a write may have reached the file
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

// What a load or a save reports: the loaded character, or Done; or why it failed.
template <typename Value>
class Outcome : public Result<Value, Failure> {
public:
    using Result<Value, Failure>::Result;
    Outcome(FileError error) : Result<Value, Failure>(Failure{std::move(error)}) {}
    Outcome(CharacterProblem problem) : Result<Value, Failure>(Failure{problem}) {}

    // The failed step on the file, or nothing when the call succeeded or the character was
    // refused.
    const FileError* fileError() const {
        return this->ok() ? nullptr : std::get_if<FileError>(&this->error());
    }
};

// Size of the record that each game's file must hold at least (77 and 75 bytes).
std::size_t recordSize(Game game);

// Reads the whole record and decodes it; no value is handed out unless all of it was read.
// Opens the file read-only and never creates it.
Outcome<Character> loadCharacter(const std::filesystem::path& path, Game game,
                                 FileAccess& files = systemFileAccess());

// Writes exactly the bytes that the game's layout owns, in place, and flushes them to storage.
// The character is checked before the file is opened; the file is never created, truncated or
// extended.
Outcome<Done> saveCharacter(const std::filesystem::path& path, Game game,
                            const Character& character, FileAccess& files = systemFileAccess());

}  // namespace dunmarrow
