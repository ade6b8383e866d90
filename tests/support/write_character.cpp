// Writes a character file of a game, byte by byte from the format's facts written down for the
// tests (format_facts.h, field_facts.h), so that scripts make their character files without
// writing bytes by hand.
//
// Usage: write_character GAME FILE [--pattern] [--size N] [FIELD=VALUE ...]
//        write_character --facts
//   GAME     1 or 2
//   FIELD    name, experience, gold, hp-max, hp-current, sp-max, sp-current, item1 to item8,
//            uses1 to uses8 (game 2 only); a later value of a field replaces an earlier one
//   VALUE    the name's bytes (at most 15; a 0 byte follows a shorter one), or a whole number
//            in decimal that the field's bytes hold: -32768 to 32767 for the points,
//            -2147483648 to 2147483647 for experience and gold, 0 to 255 for item codes and
//            uses counts
//   --pattern  every byte no field names is (i * 37 + 11) % 256 at offset i, rather than 0;
//              game 2's byte after each item code is one of them
//   --size N   writes N bytes (0 to 1048576) instead of the record's size: a longer file ends
//              in bytes no field names, a shorter one holds what fits of the record
//   --facts    writes nothing, but prints what it writes from, as JSON, for the tests that make
//              their character files themselves (tests/web):
//                {"games": {"1": {"suffix": ".tpw", "size": 77, "fields": {
//                  "name": {"offset": 0, "width": 15},
//                  "gold": {"offset": 73, "width": 4, "smallest": -2147483648, ...}, ...}}, ...}}
//              every game as GAME names it, with the suffix of its files, its record's size and
//              each field a file of it has, by the name FIELD gives it: where its bytes start,
//              how many there are, and the values they hold (a smallest value below 0: two's
//              complement)
// Anything else is refused with one line on stderr and status 2, and nothing is written; a file
// that cannot be written gives status 1.

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "field_facts.h"
#include "format_facts.h"
#include "record_builder.h"

namespace {

using dunmarrow::testing::FieldFact;
using dunmarrow::testing::GameFormat;
using dunmarrow::testing::Holds;

constexpr std::size_t kLargestSize = 1 << 20;

// The games as GAME names them.
constexpr std::array<const GameFormat*, 2> kGames{&dunmarrow::testing::kGameOne,
                                                  &dunmarrow::testing::kGameTwo};

std::string gameNumber(const GameFormat& format) {
    return std::to_string(static_cast<int>(format.game));
}

// Why the arguments are refused.
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A whole decimal number: an optional minus sign and digits, nothing else.
std::optional<std::int64_t> wholeNumber(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || text.front() == '+' || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

struct Request {
    const GameFormat* format = nullptr;
    std::string file;
    bool pattern = false;
    std::optional<std::size_t> size;
    std::optional<std::string> name;
    std::vector<std::pair<const FieldFact*, std::int64_t>> values;
};

void addValue(Request& request, std::string_view argument) {
    const std::size_t equals = argument.find('=');
    if (equals == std::string_view::npos) {
        throw Refusal("'" + std::string(argument) + "' is neither an option nor FIELD=VALUE");
    }
    const std::string key(argument.substr(0, equals));
    const std::string_view text = argument.substr(equals + 1);
    const FieldFact* field = dunmarrow::testing::fieldFactByKey(key);
    if (field == nullptr) {
        throw Refusal("no field is called '" + key + "'");
    }
    if (field->holds == Holds::Name) {
        if (text.size() > field->width) {
            throw Refusal("a name of " + std::to_string(text.size()) +
                          " bytes does not fit the name field of " + std::to_string(field->width));
        }
        request.name = std::string(text);
        return;
    }
    if (!field->offset(*request.format)) {
        throw Refusal("a file of game " + gameNumber(*request.format) + " has no field " + key);
    }
    const std::optional<std::int64_t> value = wholeNumber(text);
    if (!value || *value < field->smallest || *value > field->largest) {
        throw Refusal(key + " holds a whole number from " + std::to_string(field->smallest) +
                      " to " + std::to_string(field->largest) + ", not '" + std::string(text) +
                      "'");
    }
    request.values.emplace_back(field, *value);
}

Request readArguments(int argc, char* argv[]) {
    Request request;
    std::vector<std::string_view> positional;
    std::vector<std::string_view> fields;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--pattern") {
            request.pattern = true;
        } else if (argument == "--size") {
            const std::optional<std::int64_t> size =
                i + 1 < argc ? wholeNumber(argv[++i]) : std::nullopt;
            if (!size || *size < 0 || static_cast<std::uint64_t>(*size) > kLargestSize) {
                throw Refusal("--size takes a number of bytes from 0 to " +
                              std::to_string(kLargestSize));
            }
            request.size = static_cast<std::size_t>(*size);
        } else if (argument.starts_with("--")) {
            throw Refusal("no option " + std::string(argument));
        } else if (positional.size() < 2) {
            positional.push_back(argument);
        } else {
            fields.push_back(argument);
        }
    }
    if (positional.size() < 2) {
        throw Refusal("usage: write_character GAME FILE [--pattern] [--size N] [FIELD=VALUE ...]");
    }
    for (const GameFormat* format : kGames) {
        if (positional[0] == gameNumber(*format)) {
            request.format = format;
        }
    }
    if (request.format == nullptr) {
        throw Refusal("the game is 1 or 2, not '" + std::string(positional[0]) + "'");
    }
    request.file = positional[1];
    for (const std::string_view argument : fields) {
        addValue(request, argument);
    }
    return request;
}

std::vector<unsigned char> recordOf(const Request& request) {
    std::vector<unsigned char> bytes(request.size.value_or(request.format->recordSize), 0);
    if (request.pattern) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<unsigned char>((i * 37 + 11) % 256);
        }
    }
    if (request.name) {
        dunmarrow::testing::putName(bytes, *request.name);
    }
    for (const auto& [field, value] : request.values) {
        dunmarrow::testing::putField(bytes, *request.format, *field, value, false);
    }
    return bytes;
}

// What --facts prints: the games and their fields as the writer takes them, from the same
// facts it writes from.
std::string facts() {
    std::string json = "{\"games\": {";
    const char* gameSeparator = "";
    for (const GameFormat* format : kGames) {
        json += gameSeparator;
        gameSeparator = ",";
        json += "\n  \"" + gameNumber(*format) + "\": {\"suffix\": \"" + format->suffix +
                "\", \"size\": " + std::to_string(format->recordSize) + ", \"fields\": {";
        const char* fieldSeparator = "";
        for (const FieldFact& field : dunmarrow::testing::fieldFacts()) {
            const std::optional<std::size_t> offset = field.offset(*format);
            if (!offset) {
                continue;
            }
            json += fieldSeparator;
            fieldSeparator = ",";
            json += "\n    \"" + field.key + "\": {\"offset\": " + std::to_string(*offset) +
                    ", \"width\": " + std::to_string(field.width);
            if (field.holds != Holds::Name) {
                json += ", \"smallest\": " + std::to_string(field.smallest) +
                        ", \"largest\": " + std::to_string(field.largest);
            }
            json += "}";
        }
        json += "}}";
    }
    return json + "\n}}\n";
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc >= 2 && std::string_view(argv[1]) == "--facts") {
        if (argc > 2) {
            std::fprintf(stderr, "write_character: --facts takes no other argument\n");
            return 2;
        }
        std::fputs(facts().c_str(), stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    Request request;
    try {
        request = readArguments(argc, argv);
    } catch (const Refusal& refusal) {
        std::fprintf(stderr, "write_character: %s\n", refusal.what());
        return 2;
    }
    const std::vector<unsigned char> bytes = recordOf(request);
    std::ofstream out(request.file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "write_character: cannot write %s\n", request.file.c_str());
        return 1;
    }
    return 0;
}
