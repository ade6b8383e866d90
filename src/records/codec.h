#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "character.h"
#include "file_access.h"
#include "game.h"

namespace dunmarrow {

// Why a load or a save failed.
enum class FileErrorKind {
    CannotOpen,        // the open failed: missing file, no permission, read-only file system...
    NotRegularFile,    // a folder, FIFO, device or socket
    TooShort,          // shorter than the game's record
    ReadFailed,        // a read failed or ended early
    WriteFailed,       // a write failed
    FlushFailed,       // the data could not be flushed to storage
    CloseFailed,       // the close reported an error
    InvalidCharacter,  // the character cannot be stored (save only): see detail
};

struct FileError {
    FileErrorKind kind = FileErrorKind::CannotOpen;
    int systemError = 0;            // the system's number for the failure; 0 when none
    std::string systemMessage;      // the system's own words for it
    bool fileMayBeChanged = false;  // true only when a write may have reached the file
    std::string detail;             // extra words, e.g. "40 of 77 bytes" or what is invalid

    // One sentence in plain words, with the system's reason, e.g.
    // "the file could not be opened: No such file or directory".
    std::string describe() const;
};

// A loaded character, or why it could not be loaded.
class LoadResult {
public:
    LoadResult(Character character) : value_(std::move(character)) {}
    LoadResult(FileError error) : value_(std::move(error)) {}

    bool ok() const { return std::holds_alternative<Character>(value_); }
    const Character& character() const { return std::get<Character>(value_); }
    const FileError& error() const { return std::get<FileError>(value_); }

private:
    std::variant<Character, FileError> value_;
};

// Size of the record that each game's file must hold at least (77 and 75 bytes).
std::size_t recordSize(Game game);

// Reads the whole record and decodes it; no value is handed out unless all of it was read.
// Opens the file read-only and never creates it.
LoadResult loadCharacter(const std::filesystem::path& path, Game game,
                         FileAccess& files = systemFileAccess());

// Writes exactly the bytes that the game's layout owns, in place, and flushes them to storage.
// The character is checked before the file is opened; the file is never created, truncated or
// extended. Returns nothing on success.
std::optional<FileError> saveCharacter(const std::filesystem::path& path, Game game,
                                       const Character& character,
                                       FileAccess& files = systemFileAccess());

}  // namespace dunmarrow
