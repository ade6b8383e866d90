// Takes any bytes as a character file of each game in turn: loads it, saves the character back
// into a copy and checks that
// - a file that loads also saves, and one that does not load is refused unchanged by a save;
// - the save changed no byte outside the record's fields (nor what follows the name's 0 byte);
// - the copy loads as the very character that was saved, and saving that again changes nothing.
// The files live in memory behind the codec's file calls, which hand over the bytes in pieces
// and now and then report an interruption, as a busy system may.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "character.h"
#include "codec.h"
#include "failure_facts.h"
#include "format_facts.h"

namespace {

using dunmarrow::Character;
using dunmarrow::FileAccess;
using dunmarrow::FileHandle;
using dunmarrow::Game;
using dunmarrow::OpenMode;
using dunmarrow::SystemError;
using Bytes = std::vector<unsigned char>;

void require(bool holds, const char* what, Game game) {
    if (!holds) {
        std::fprintf(stderr, "game %d: %s\n", static_cast<int>(game), what);
        std::abort();
    }
}

// One regular file in memory. Every transfer is cut to a length from a pseudo-random sequence,
// and about one call in eight is interrupted before it does anything.
class MemoryFile final : public FileAccess {
public:
    MemoryFile(Bytes bytes, std::uint32_t seed) : bytes_(std::move(bytes)), state_(seed | 1) {}

    const Bytes& bytes() const { return bytes_; }
    bool isOpen() const { return open_; }

    dunmarrow::Result<FileHandle, dunmarrow::SystemError> open(
        const std::filesystem::path& /*path*/, OpenMode mode) override {
        if (open_) {
            std::fprintf(stderr, "the file was opened while open\n");
            std::abort();
        }
        if (interrupted()) {
            return interruption();
        }
        open_ = true;
        writable_ = mode == OpenMode::Patch;
        return kHandle;
    }
    dunmarrow::Result<dunmarrow::FileInfo, dunmarrow::SystemError> query(FileHandle file) override {
        checkOpen(file);
        if (interrupted()) {
            return interruption();
        }
        return dunmarrow::FileInfo{true, bytes_.size()};
    }
    dunmarrow::Result<std::size_t, dunmarrow::SystemError> readAt(FileHandle file,
                                                                  std::span<unsigned char> buffer,
                                                                  std::uint64_t offset) override {
        checkOpen(file);
        if (interrupted()) {
            return interruption();
        }
        if (offset >= bytes_.size()) {
            return std::size_t{0};
        }
        const auto at = static_cast<std::size_t>(offset);
        const std::size_t length = std::min({buffer.size(), bytes_.size() - at, piece()});
        std::memcpy(buffer.data(), bytes_.data() + at, length);
        return length;
    }
    dunmarrow::Result<std::size_t, dunmarrow::SystemError> writeAt(
        FileHandle file, std::span<const unsigned char> bytes, std::uint64_t offset) override {
        checkOpen(file);
        if (!writable_) {
            return SystemError{SystemError::Kind::Failed, EBADF, "opened for reading"};
        }
        if (interrupted()) {
            return interruption();
        }
        const std::size_t length = std::min(bytes.size(), piece());
        if (offset + length > bytes_.size()) {
            std::fprintf(stderr, "a write at %llu of %zu bytes would extend the file of %zu\n",
                         static_cast<unsigned long long>(offset), length, bytes_.size());
            std::abort();
        }
        std::memcpy(bytes_.data() + offset, bytes.data(), length);
        return length;
    }
    dunmarrow::Result<dunmarrow::Done, dunmarrow::SystemError> flush(FileHandle file) override {
        checkOpen(file);
        if (interrupted()) {
            return interruption();
        }
        return dunmarrow::Done{};
    }
    dunmarrow::Result<dunmarrow::Done, dunmarrow::SystemError> close(FileHandle file) override {
        checkOpen(file);
        open_ = false;
        return dunmarrow::Done{};
    }

private:
    static constexpr FileHandle kHandle{7};

    static SystemError interruption() {
        return SystemError{SystemError::Kind::Interrupted, EINTR, "interrupted"};
    }
    void checkOpen(FileHandle file) const {
        if (!open_ || file != kHandle) {
            std::fprintf(stderr, "handle %lld used while the file is %s\n",
                         static_cast<long long>(file), open_ ? "open" : "closed");
            std::abort();
        }
    }
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    bool interrupted() { return next() % 8 == 0; }
    std::size_t piece() { return 1 + next() % 96; }

    Bytes bytes_;
    std::uint32_t state_;
    bool open_ = false;
    bool writable_ = false;
};

void checkGame(const Bytes& file, Game game, std::uint32_t seed) {
    MemoryFile original(file, seed);
    const dunmarrow::Result<dunmarrow::Character, dunmarrow::Failure> loaded =
        dunmarrow::loadCharacter("original", game, original);
    require(!original.isOpen(), "the load left the file open", game);
    require(original.bytes() == file, "the load changed the file", game);

    if (!loaded.ok()) {
        require(dunmarrow::fileErrorOf(loaded)->kind == dunmarrow::FileErrorKind::TooShort &&
                    file.size() < dunmarrow::testing::formatOf(game).recordSize,
                "a whole record did not load", game);
        MemoryFile copy(file, seed + 1);
        const auto refused = dunmarrow::saveCharacter("copy", game, Character{}, copy);
        require(dunmarrow::fileErrorOf(refused) != nullptr &&
                    dunmarrow::fileErrorOf(refused)->kind == dunmarrow::FileErrorKind::TooShort &&
                    !dunmarrow::fileErrorOf(refused)->fileMayBeChanged,
                "a file too short for a record was not refused", game);
        require(copy.bytes() == file && !copy.isOpen(), "a refused save changed the file", game);
        return;
    }

    // The window shows and saves at most 14 characters of a name that fills its whole field.
    Character character = loaded.value();
    if (character.name.size() > dunmarrow::testing::kNameLength) {
        character.name.resize(dunmarrow::testing::kNameLength);
    }
    MemoryFile copy(file, seed + 2);
    if (const auto copied = dunmarrow::saveCharacter("copy", game, character, copy); !copied.ok()) {
        std::fprintf(stderr, "game %d: the loaded character was not saved: %s\n",
                     static_cast<int>(game), dunmarrow::factsOf(copied.error()).c_str());
        std::abort();
    }
    require(!copy.isOpen(), "the save left the file open", game);
    require(copy.bytes().size() == file.size(), "the save changed the file's size", game);
    // Which bytes a save may change, from the file format: the fields, but of the name only the
    // characters and their terminator.
    const std::vector<bool> owned = dunmarrow::testing::ownedBytes(
        dunmarrow::testing::formatOf(game), file.size(), character.name.size());
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (!owned[i] && copy.bytes()[i] != file[i]) {
            std::fprintf(stderr, "game %d: byte %zu changed from %u to %u\n",
                         static_cast<int>(game), i, file[i], copy.bytes()[i]);
            std::abort();
        }
    }

    MemoryFile saved(copy.bytes(), seed + 3);
    const dunmarrow::Result<dunmarrow::Character, dunmarrow::Failure> reloaded =
        dunmarrow::loadCharacter("copy", game, saved);
    require(reloaded.ok(), "the saved copy does not load", game);
    require(reloaded.value() == character, "the saved copy loads as another character", game);
    require(dunmarrow::saveCharacter("copy", game, character, saved).ok() &&
                saved.bytes() == copy.bytes(),
            "saving the same character again changed the file", game);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes file(data, data + size);
    std::uint32_t seed = 2166136261u;
    for (const unsigned char byte : file) {
        seed = (seed ^ byte) * 16777619u;
    }
    checkGame(file, Game::One, seed);
    checkGame(file, Game::Two, seed);
    return 0;
}
