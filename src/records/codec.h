#pragma once

#include <filesystem>
#include <functional>

#include "async_file_access.h"
#include "character.h"
#include "file_access.h"
#include "file_error.h"
#include "game.h"
#include "result.h"

namespace dunmarrow {

// Size of the record that each game's file must hold at least (77 and 75 bytes).
std::size_t recordSize(Game game);

// A load reads the whole record and decodes it; no value is handed out unless all of it was read.
// It opens the file read-only and never creates it. A save writes exactly the bytes that the
// game's layout owns, in place, and flushes them to storage; the character is checked before the
// file is opened, and the file is never created, truncated or extended.
//
// Both go through calls that may answer later: `then` is called once, when the last call has
// answered (before these return, where every call answers at once). The character is copied;
// `files` must outlive the exchange.
void loadCharacter(AsyncFileAccess& files, const FileKey& file, Game game,
                   std::function<void(const Result<Character, Failure>&)> then);
void saveCharacter(AsyncFileAccess& files, const FileKey& file, Game game,
                   const Character& character,
                   std::function<void(const Result<Done, Failure>&)> then);

// The same load and save on a path, through calls that answer at once (answeredAtOnce), with the
// result returned.
Result<Character, Failure> loadCharacter(const std::filesystem::path& path, Game game,
                                         FileAccess& files = systemFileAccess());
Result<Done, Failure> saveCharacter(const std::filesystem::path& path, Game game,
                                    const Character& character,
                                    FileAccess& files = systemFileAccess());

}  // namespace dunmarrow
