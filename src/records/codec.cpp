#include "codec.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "record_layout.h"

namespace dunmarrow {
namespace {

using Bytes = std::span<unsigned char>;
using ConstBytes = std::span<const unsigned char>;

// ---- Fields in the record --------------------------------------------------------------

// Little-endian; a signed kind is two's complement.
std::int64_t decodeNumber(FieldKind kind, ConstBytes bytes) {
    std::uint64_t raw = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        raw |= std::uint64_t{bytes[i]} << (8 * i);
    }
    const std::size_t bits = 8 * bytes.size();
    const bool isSigned = kind == FieldKind::Signed16 || kind == FieldKind::Signed32;
    if (isSigned && (raw >> (bits - 1)) != 0) {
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

// ---- The record as a whole -------------------------------------------------------------

Character decodeRecord(const RecordLayout& layout, ConstBytes record) {
    Character character;
    for (const FieldSpot& spot : layout.fields) {
        const ConstBytes bytes = record.subspan(spot.offset, spot.width);
        withMember(character, spot.member, [&]<typename Value>(Value& value) {
            if constexpr (std::is_same_v<Value, std::string>) {
                value.assign(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0));
            } else {
                // The kind matches the member's type, so the value always fits.
                value = static_cast<Value>(decodeNumber(spot.kind, bytes));
            }
        });
    }
    // A code beyond the catalogue reads as an empty slot.
    for (std::uint8_t& item : character.items) {
        item = item > kHighestItemCode ? 0 : item;
    }
    return character;
}

// Patches the bytes the layout owns; the character must have passed whatIsInvalid().
void encodeRecord(const RecordLayout& layout, const Character& character, Bytes record) {
    for (const FieldSpot& spot : layout.fields) {
        const Bytes bytes = record.subspan(spot.offset, spot.width);
        if (spot.kind == FieldKind::Pad) {
            std::fill(bytes.begin(), bytes.end(), 0);
        }
        withMember(character, spot.member, [&]<typename Value>(const Value& value) {
            if constexpr (std::is_same_v<Value, std::string>) {
                // The name and one terminator; whatever lies after the terminator stays.
                std::copy(value.begin(), value.end(), bytes.begin());
                bytes[value.size()] = 0;
            } else {
                encodeNumber(value, bytes);
            }
        });
    }
}

// Why the character cannot be stored, or nothing when it can.
std::optional<CharacterProblem> whatIsInvalid(const Character& character) {
    if (const auto name = checkNameBytes(character.name); !name.ok()) {
        return CharacterProblem{name.error()};
    }
    for (std::size_t slot = 0; slot < character.items.size(); ++slot) {
        if (character.items[slot] > kHighestItemCode) {
            return CharacterProblem{ItemCodeProblem{slot + 1, character.items[slot]}};
        }
    }
    return std::nullopt;
}

// ---- File calls --------------------------------------------------------------------------

FileError failure(FileErrorKind kind, const SystemError* system = nullptr,
                  bool mayBeChanged = false, std::optional<ByteCount> progress = std::nullopt) {
    FileError error{kind, 0, {}, mayBeChanged, progress};
    if (system != nullptr) {
        error.systemError = system->code;
        error.systemMessage = system->message;
    }
    return error;
}

template <typename Value>
bool wasInterrupted(const SystemResult<Value>& result) {
    return !result.ok() && result.error().interrupted();
}

// Makes the call again for as long as it is interrupted before doing anything.
template <typename Call>
auto uninterrupted(Call call) {
    auto result = call();
    while (wasInterrupted(result)) {
        result = call();
    }
    return result;
}

// One step on the file: Done, or what went wrong.
using Step = Result<Done, FileError>;

// A character file while it is open: each step reports what went wrong, and the file is closed
// on every path. From the first write on, the file may have changed.
class RecordFile {
public:
    explicit RecordFile(FileAccess& files) : files_(files) {}
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    // Closed after a failure, which is the one worth reporting; how this close goes is not.
    ~RecordFile() {
        if (handle_) {
            static_cast<void>(files_.close(*handle_));
        }
    }

    // Opens the file and checks that it is a regular file holding a whole record.
    Step open(const std::filesystem::path& path, OpenMode mode, std::size_t recordBytes) {
        auto opened = uninterrupted([&] { return files_.open(path, mode); });
        if (!opened.ok()) {
            // Opening a folder for writing fails before the query could tell what it is.
            const bool folder = opened.error().kind == SystemError::Kind::IsFolder;
            return failure(folder ? FileErrorKind::NotRegularFile : FileErrorKind::CannotOpen,
                           &opened.error());
        }
        handle_ = opened.value();

        auto queried = uninterrupted([&] { return files_.query(*handle_); });
        if (!queried.ok()) {
            return failure(FileErrorKind::ReadFailed, &queried.error());
        }
        const FileInfo info = queried.value();
        if (!info.regular) {
            return failure(FileErrorKind::NotRegularFile);
        }
        if (info.size < recordBytes) {
            return failure(FileErrorKind::TooShort, nullptr, false,
                           ByteCount{static_cast<std::size_t>(info.size), recordBytes});
        }
        return Done{};
    }

    // Reads the record from offset 0, however many calls it takes.
    Step read(Bytes record) {
        std::size_t done = 0;
        while (done < record.size()) {
            auto got =
                uninterrupted([&] { return files_.readAt(*handle_, record.subspan(done), done); });
            if (!got.ok()) {
                return failure(FileErrorKind::ReadFailed, &got.error());
            }
            const std::size_t count = got.value();
            if (count == 0 || count > record.size() - done) {
                return failure(FileErrorKind::ReadFailed, nullptr, false,
                               ByteCount{done, record.size()});
            }
            done += count;
        }
        return Done{};
    }

    // Writes the record from offset 0, however many calls it takes.
    Step write(ConstBytes record) {
        written_ = true;
        std::size_t done = 0;
        while (done < record.size()) {
            auto put =
                uninterrupted([&] { return files_.writeAt(*handle_, record.subspan(done), done); });
            if (!put.ok()) {
                // A call refused for want of room writes nothing; before the first byte is
                // written, the file is as it was.
                const bool nothingWritten =
                    done == 0 && put.error().kind == SystemError::Kind::NoRoom;
                return failure(FileErrorKind::WriteFailed, &put.error(), !nothingWritten,
                               ByteCount{done, record.size()});
            }
            const std::size_t count = put.value();
            if (count == 0 || count > record.size() - done) {
                return failure(FileErrorKind::WriteFailed, nullptr, true,
                               ByteCount{done, record.size()});
            }
            done += count;
        }
        return Done{};
    }

    Step flush() {
        const auto flushed = uninterrupted([&] { return files_.flush(*handle_); });
        if (!flushed.ok()) {
            return failure(FileErrorKind::FlushFailed, &flushed.error(), written_);
        }
        return Done{};
    }

    // An interrupted close has still released the handle, and any written data has been
    // flushed before, so it is no failure; it must not be retried.
    Step close() {
        const auto closed = files_.close(*handle_);
        handle_.reset();
        if (!closed.ok() && !closed.error().interrupted()) {
            return failure(FileErrorKind::CloseFailed, &closed.error(), written_);
        }
        return Done{};
    }

private:
    FileAccess& files_;
    std::optional<FileHandle> handle_;
    bool written_ = false;
};

}  // namespace

std::size_t recordSize(Game game) {
    return layoutFor(game).recordSize;
}

Outcome<Character> loadCharacter(const std::filesystem::path& path, Game game, FileAccess& files) {
    const RecordLayout& layout = layoutFor(game);
    std::vector<unsigned char> record(layout.recordSize);
    RecordFile file(files);
    const Step read = file.open(path, OpenMode::Read, record.size())
                          .andThen([&] { return file.read(record); })
                          .andThen([&] { return file.close(); });
    if (!read.ok()) {
        return read.error();
    }
    return decodeRecord(layout, record);
}

Outcome<Done> saveCharacter(const std::filesystem::path& path, Game game,
                            const Character& character, FileAccess& files) {
    if (auto problem = whatIsInvalid(character)) {
        return *problem;
    }
    const RecordLayout& layout = layoutFor(game);
    std::vector<unsigned char> record(layout.recordSize);
    RecordFile file(files);
    // The bytes between the fields are written back as they are now on disk, so one write of
    // the whole record changes only what the layout owns.
    const Step saved = file.open(path, OpenMode::Patch, record.size())
                           .andThen([&] { return file.read(record); })
                           .andThen([&] {
                               encodeRecord(layout, character, record);
                               return file.write(record);
                           })
                           .andThen([&] { return file.flush(); })
                           .andThen([&] { return file.close(); });
    if (!saved.ok()) {
        return saved.error();
    }
    return Done{};
}

}  // namespace dunmarrow
