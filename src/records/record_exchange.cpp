#include "record_exchange.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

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

FileError failure(FileErrorKind kind, const SystemError* system = nullptr,
                  bool mayBeChanged = false, std::optional<ByteCount> progress = std::nullopt) {
    FileError error{kind, std::nullopt, mayBeChanged, progress};
    if (system != nullptr) {
        error.system = *system;
    }
    return error;
}

template <typename Value>
bool interrupted(const Result<Value, SystemError>& answer) {
    return !answer.ok() && answer.error().interrupted();
}

}  // namespace

RecordExchange::RecordExchange(Game game, std::optional<Character> character)
    : game_(game), toSave_(std::move(character)), record_(layoutFor(game).recordSize) {}

RecordExchange RecordExchange::load(Game game) {
    return RecordExchange(game, std::nullopt);
}

RecordExchange RecordExchange::save(Game game, const Character& character) {
    RecordExchange exchange(game, character);
    // A character that cannot be stored is refused before the file is opened.
    if (auto problem = whatIsInvalid(character)) {
        exchange.failure_ = Failure{*problem};
        exchange.stage_ = Stage::Over;
    }
    return exchange;
}

std::optional<FileCall> RecordExchange::next() {
    switch (stage_) {
        case Stage::Open:
            return OpenCall{toSave_ ? OpenMode::Patch : OpenMode::Read};
        case Stage::Query:
            return QueryCall{};
        case Stage::Read:
            return ReadCall{std::span(record_).subspan(done_), done_};
        case Stage::Write:
            return WriteCall{std::span(record_).subspan(done_), done_};
        case Stage::Flush:
            return FlushCall{};
        case Stage::Close:
        case Stage::CloseAfterFailure:
            return CloseCall{};
        case Stage::Over:
            break;
    }
    return std::nullopt;
}

void RecordExchange::fail(FileError error) {
    failure_ = Failure{std::move(error)};
    stage_ = handleOpen_ ? Stage::CloseAfterFailure : Stage::Over;
}

void RecordExchange::opened(const Result<Done, SystemError>& answer) {
    if (interrupted(answer)) {
        return;
    }
    if (!answer.ok()) {
        // Opening a folder for writing fails before the query could tell what it is.
        const bool folder = answer.error().kind == SystemError::Kind::IsFolder;
        fail(failure(folder ? FileErrorKind::NotRegularFile : FileErrorKind::CannotOpen,
                     &answer.error()));
        return;
    }
    handleOpen_ = true;
    stage_ = Stage::Query;
}

void RecordExchange::queried(const Result<FileInfo, SystemError>& answer) {
    if (interrupted(answer)) {
        return;
    }
    if (!answer.ok()) {
        fail(failure(FileErrorKind::ReadFailed, &answer.error()));
        return;
    }
    const FileInfo info = answer.value();
    if (!info.regular) {
        fail(failure(FileErrorKind::NotRegularFile));
    } else if (info.size < record_.size()) {
        fail(failure(FileErrorKind::TooShort, nullptr, false,
                     ByteCount{static_cast<std::size_t>(info.size), record_.size()}));
    } else {
        done_ = 0;
        stage_ = Stage::Read;
    }
}

void RecordExchange::moved(const Result<std::size_t, SystemError>& answer) {
    if (interrupted(answer)) {
        return;
    }
    const bool reading = stage_ == Stage::Read;
    const ByteCount progress{done_, record_.size()};
    if (!answer.ok()) {
        if (reading) {
            fail(failure(FileErrorKind::ReadFailed, &answer.error()));
        } else {
            // A call refused for want of room writes nothing; before the first byte is written,
            // the file is as it was.
            const bool nothingWritten =
                done_ == 0 && answer.error().kind == SystemError::Kind::NoRoom;
            fail(failure(FileErrorKind::WriteFailed, &answer.error(), !nothingWritten, progress));
        }
        return;
    }
    const std::size_t count = answer.value();
    if (count == 0 || count > record_.size() - done_) {
        fail(reading ? failure(FileErrorKind::ReadFailed, nullptr, false, progress)
                     : failure(FileErrorKind::WriteFailed, nullptr, true, progress));
        return;
    }
    done_ += count;
    if (done_ < record_.size()) {
        return;
    }
    if (!reading) {
        stage_ = Stage::Flush;
    } else if (!toSave_) {
        stage_ = Stage::Close;
    } else {
        // The bytes between the fields are written back as they are now on disk, so one write
        // of the whole record changes only what the layout owns.
        encodeRecord(layoutFor(game_), *toSave_, record_);
        done_ = 0;
        written_ = true;
        stage_ = Stage::Write;
    }
}

void RecordExchange::finished(const Result<Done, SystemError>& answer) {
    switch (stage_) {
        case Stage::Flush:
            if (interrupted(answer)) {
                return;
            }
            if (!answer.ok()) {
                fail(failure(FileErrorKind::FlushFailed, &answer.error(), written_));
                return;
            }
            stage_ = Stage::Close;
            return;
        case Stage::Close:
            // A close releases the handle whatever it reports. An interrupted one is no failure
            // (any written data was flushed before) and must not be made again.
            handleOpen_ = false;
            if (!answer.ok() && !answer.error().interrupted()) {
                fail(failure(FileErrorKind::CloseFailed, &answer.error(), written_));
                return;
            }
            stage_ = Stage::Over;
            return;
        default:
            // The close after a failure, which is the one worth reporting.
            handleOpen_ = false;
            stage_ = Stage::Over;
            return;
    }
}

Result<Character, Failure> RecordExchange::loaded() const {
    if (failure_) {
        return *failure_;
    }
    return decodeRecord(layoutFor(game_), record_);
}

Result<Done, Failure> RecordExchange::saved() const {
    if (failure_) {
        return *failure_;
    }
    return Done{};
}

}  // namespace dunmarrow
