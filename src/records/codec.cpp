#include "codec.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "layout.h"

namespace dunmarrow {
namespace {

using Bytes = std::span<unsigned char>;
using ConstBytes = std::span<const unsigned char>;

// ---- Numbers in the record -------------------------------------------------------------

// Little-endian; wider than one byte means two's complement, a single byte is unsigned.
std::int64_t decodeNumber(ConstBytes bytes) {
    std::uint64_t raw = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        raw |= std::uint64_t{bytes[i]} << (8 * i);
    }
    const std::size_t bits = 8 * bytes.size();
    if (bytes.size() > 1 && (raw >> (bits - 1)) != 0) {
        return static_cast<std::int64_t>(raw) - (std::int64_t{1} << bits);
    }
    return static_cast<std::int64_t>(raw);
}

void encodeNumber(std::int64_t value, Bytes bytes) {
    const auto raw = static_cast<std::uint64_t>(value);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<unsigned char>(raw >> (8 * i));
    }
}

// The character's value for a numeric field.
std::int64_t numberOf(const Character& character, const FieldSpot& spot) {
    switch (spot.field) {
        case Field::HitPointsMax:
            return character.hitPointsMax;
        case Field::HitPointsCurrent:
            return character.hitPointsCurrent;
        case Field::SpellPointsCurrent:
            return character.spellPointsCurrent;
        case Field::SpellPointsMax:
            return character.spellPointsMax;
        case Field::ItemCode:
            return character.items[spot.slot];
        case Field::Uses:
            return character.uses[spot.slot];
        case Field::Experience:
            return character.experience;
        case Field::Gold:
            return character.gold;
        case Field::Name:
        case Field::ItemPad:
            break;
    }
    return 0;
}

// Stores a value decoded from a field of the same width, so it always fits the member.
void setNumber(Character& character, const FieldSpot& spot, std::int64_t value) {
    switch (spot.field) {
        case Field::HitPointsMax:
            character.hitPointsMax = static_cast<std::int16_t>(value);
            break;
        case Field::HitPointsCurrent:
            character.hitPointsCurrent = static_cast<std::int16_t>(value);
            break;
        case Field::SpellPointsCurrent:
            character.spellPointsCurrent = static_cast<std::int16_t>(value);
            break;
        case Field::SpellPointsMax:
            character.spellPointsMax = static_cast<std::int16_t>(value);
            break;
        case Field::ItemCode:
            character.items[spot.slot] =
                value > kHighestItemCode ? 0 : static_cast<std::uint8_t>(value);
            break;
        case Field::Uses:
            character.uses[spot.slot] = static_cast<std::uint8_t>(value);
            break;
        case Field::Experience:
            character.experience = static_cast<std::int32_t>(value);
            break;
        case Field::Gold:
            character.gold = static_cast<std::int32_t>(value);
            break;
        case Field::Name:
        case Field::ItemPad:
            break;
    }
}

// ---- The record as a whole -------------------------------------------------------------

Character decodeRecord(const Layout& layout, ConstBytes record) {
    Character character;
    for (const FieldSpot& spot : layout.fields) {
        const ConstBytes bytes = record.subspan(spot.offset, spot.width);
        switch (spot.field) {
            case Field::Name: {
                const auto end = std::find(bytes.begin(), bytes.end(), 0);
                character.name.assign(bytes.begin(), end);
                break;
            }
            case Field::ItemPad:
                break;
            default:
                setNumber(character, spot, decodeNumber(bytes));
                break;
        }
    }
    return character;
}

// Patches the bytes the layout owns; the character must have passed whatIsInvalid().
void encodeRecord(const Layout& layout, const Character& character, Bytes record) {
    for (const FieldSpot& spot : layout.fields) {
        const Bytes bytes = record.subspan(spot.offset, spot.width);
        switch (spot.field) {
            case Field::Name: {
                // The name and one terminator; whatever lies after the terminator stays.
                const std::size_t length = character.name.size();
                std::memcpy(bytes.data(), character.name.data(), length);
                bytes[length] = 0;
                break;
            }
            case Field::ItemPad:
                std::fill(bytes.begin(), bytes.end(), 0);
                break;
            default:
                encodeNumber(numberOf(character, spot), bytes);
                break;
        }
    }
}

// Why the character cannot be stored, or nothing when it can.
std::optional<std::string> whatIsInvalid(const Character& character) {
    if (character.name.size() > kMaxNameBytes) {
        return "the name is " + std::to_string(character.name.size()) + " bytes long, at most " +
               std::to_string(kMaxNameBytes) + " fit";
    }
    if (character.name.find('\0') != std::string::npos) {
        return std::string("the name contains a 0 byte");
    }
    for (std::size_t slot = 0; slot < character.items.size(); ++slot) {
        if (character.items[slot] > kHighestItemCode) {
            return "item slot " + std::to_string(slot + 1) + " holds code " +
                   std::to_string(character.items[slot]) + ", codes go up to " +
                   std::to_string(kHighestItemCode);
        }
    }
    return std::nullopt;
}

// ---- File calls --------------------------------------------------------------------------

FileError failure(FileErrorKind kind, int systemError, bool mayBeChanged = false,
                  std::string detail = {}) {
    return FileError{kind, systemError, mayBeChanged, std::move(detail)};
}

std::string progress(std::size_t done, std::size_t total) {
    return std::to_string(done) + " of " + std::to_string(total) + " bytes";
}

// Opens the file and checks that it is a regular file holding a whole record. Never creates
// anything; O_NONBLOCK keeps a FIFO from blocking the open, and O_NOCTTY keeps a terminal from
// becoming ours. On failure nothing is left open.
std::variant<int, FileError> openRecordFile(FileAccess& files, const std::string& path,
                                            int accessMode, std::size_t recordBytes) {
    int fd;
    do {
        fd = files.open(path.c_str(), accessMode | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd == -EINTR);
    if (fd < 0) {
        // Opening a folder for writing fails before fstat could tell what it is.
        const auto kind = fd == -EISDIR ? FileErrorKind::NotRegularFile : FileErrorKind::CannotOpen;
        return failure(kind, -fd);
    }
    struct stat info {};
    int statResult;
    do {
        statResult = files.fstat(fd, &info);
    } while (statResult == -EINTR);
    std::optional<FileError> error;
    if (statResult < 0) {
        error = failure(FileErrorKind::ReadFailed, -statResult);
    } else if (!S_ISREG(info.st_mode)) {
        error = failure(FileErrorKind::NotRegularFile, 0);
    } else if (info.st_size < static_cast<off_t>(recordBytes)) {
        error = failure(FileErrorKind::TooShort, 0, false,
                        progress(static_cast<std::size_t>(info.st_size), recordBytes));
    }
    if (error) {
        files.close(fd);  // the failure above is the one worth reporting
        return *error;
    }
    return fd;
}

// Reads the record from offset 0, however many calls it takes.
std::optional<FileError> readRecord(FileAccess& files, int fd, Bytes record) {
    std::size_t done = 0;
    while (done < record.size()) {
        const ssize_t got =
            files.pread(fd, record.data() + done, record.size() - done, static_cast<off_t>(done));
        if (got == -EINTR) {
            continue;
        }
        if (got < 0) {
            return failure(FileErrorKind::ReadFailed, static_cast<int>(-got));
        }
        if (got == 0 || static_cast<std::size_t>(got) > record.size() - done) {
            return failure(FileErrorKind::ReadFailed, 0, false,
                           "it ended after " + progress(done, record.size()));
        }
        done += static_cast<std::size_t>(got);
    }
    return std::nullopt;
}

// Writes the record from offset 0, however many calls it takes. From the first call on, the
// file may have changed.
std::optional<FileError> writeRecord(FileAccess& files, int fd, ConstBytes record) {
    std::size_t done = 0;
    while (done < record.size()) {
        const ssize_t put =
            files.pwrite(fd, record.data() + done, record.size() - done, static_cast<off_t>(done));
        if (put == -EINTR) {
            continue;
        }
        if (put < 0) {
            return failure(FileErrorKind::WriteFailed, static_cast<int>(-put), true,
                           "after " + progress(done, record.size()));
        }
        if (put == 0 || static_cast<std::size_t>(put) > record.size() - done) {
            return failure(FileErrorKind::WriteFailed, 0, true,
                           "the system stopped after " + progress(done, record.size()));
        }
        done += static_cast<std::size_t>(put);
    }
    return std::nullopt;
}

std::optional<FileError> flush(FileAccess& files, int fd) {
    int result;
    do {
        result = files.fsync(fd);
    } while (result == -EINTR);
    if (result < 0) {
        return failure(FileErrorKind::FlushFailed, -result, true);
    }
    return std::nullopt;
}

// Closes the file. An interrupted close has still released the descriptor on this system, and
// any written data has been flushed before, so it is no failure; it must not be retried.
std::optional<FileError> closeFile(FileAccess& files, int fd, bool written) {
    const int result = files.close(fd);
    if (result < 0 && result != -EINTR) {
        return failure(FileErrorKind::CloseFailed, -result, written);
    }
    return std::nullopt;
}

}  // namespace

std::string FileError::describe() const {
    std::string text;
    switch (kind) {
        case FileErrorKind::CannotOpen:
            text = "the file could not be opened";
            break;
        case FileErrorKind::NotRegularFile:
            text = "the path does not name a regular file";
            break;
        case FileErrorKind::TooShort:
            text = "the file is too short to hold a character";
            break;
        case FileErrorKind::ReadFailed:
            text = "the file could not be read";
            break;
        case FileErrorKind::WriteFailed:
            text = "the file could not be written";
            break;
        case FileErrorKind::FlushFailed:
            text = "the changes could not be flushed to storage";
            break;
        case FileErrorKind::CloseFailed:
            text = "the file could not be closed";
            break;
        case FileErrorKind::InvalidCharacter:
            text = "the character cannot be saved";
            break;
    }
    if (!detail.empty()) {
        text += kind == FileErrorKind::InvalidCharacter ? ": " + detail : " (" + detail + ")";
    }
    if (systemError != 0) {
        text += ": ";
        text += std::strerror(systemError);
    }
    return text;
}

std::size_t recordSize(Game game) {
    return layoutFor(game).recordSize;
}

LoadResult loadCharacter(const std::string& path, Game game, FileAccess& files) {
    const Layout& layout = layoutFor(game);
    auto opened = openRecordFile(files, path, O_RDONLY, layout.recordSize);
    if (auto* error = std::get_if<FileError>(&opened)) {
        return std::move(*error);
    }
    const int fd = std::get<int>(opened);

    std::vector<unsigned char> record(layout.recordSize);
    if (auto error = readRecord(files, fd, record)) {
        files.close(fd);
        return std::move(*error);
    }
    if (auto error = closeFile(files, fd, false)) {
        return std::move(*error);
    }
    return decodeRecord(layout, record);
}

std::optional<FileError> saveCharacter(const std::string& path, Game game,
                                       const Character& character, FileAccess& files) {
    if (auto reason = whatIsInvalid(character)) {
        return failure(FileErrorKind::InvalidCharacter, 0, false, std::move(*reason));
    }
    const Layout& layout = layoutFor(game);
    auto opened = openRecordFile(files, path, O_RDWR, layout.recordSize);
    if (auto* error = std::get_if<FileError>(&opened)) {
        return std::move(*error);
    }
    const int fd = std::get<int>(opened);

    // The bytes between the fields are written back as they are now on disk, so one write of
    // the whole record changes only what the layout owns.
    std::vector<unsigned char> record(layout.recordSize);
    if (auto error = readRecord(files, fd, record)) {
        files.close(fd);
        return error;
    }
    encodeRecord(layout, character, record);

    if (auto error = writeRecord(files, fd, record)) {
        files.close(fd);
        return error;
    }
    if (auto error = flush(files, fd)) {
        files.close(fd);
        return error;
    }
    return closeFile(files, fd, true);
}

}  // namespace dunmarrow
