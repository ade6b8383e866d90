// Loading and saving on Windows: the files, folders and devices a Windows user may pick, files
// that another program holds open, and names outside the ANSI code page.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "codec.h"
#include "failure_facts.h"
#include "format_facts.h"
#include "record_builder.h"
#include "sample_character.h"
#include "temp_files.h"

namespace dunmarrow::testing {
namespace {

constexpr std::size_t kRecord = kGameTwo.recordSize;  // a game-2 record: bytes 0 to 74

// A game-2 file whose name field holds "Mira" and a 0 byte; every other byte is 0, which is a
// valid value for every field.
Bytes game2File(std::size_t size = kRecord) {
    Bytes file(size, 0);
    putName(file, "Mira");
    return file;
}

Character namedUlf() {
    return characterOf({.name = "Ulf"});
}

// The system's words end a message without a line break or a full stop, as on other systems.
void expectSystemWords(const FileError& error) {
    const std::string& words = systemWords(error);
    ASSERT_FALSE(words.empty());
    EXPECT_NE(words.back(), '.') << words;
    EXPECT_EQ(words.find_first_of("\r\n"), std::string::npos) << words;
}

// Another program's handle on a file, open for as long as this object lives.
class OtherProgram {
public:
    OtherProgram(const std::filesystem::path& path, DWORD access, DWORD sharing)
        : handle_(CreateFileW(path.c_str(), access, sharing, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {
        EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << "cannot open " << path.string();
    }
    ~OtherProgram() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // The first bytes of the file, as this program reads them now.
    std::string firstBytes(DWORD count) const {
        std::string bytes(count, '\0');
        OVERLAPPED start{};
        DWORD done = 0;
        EXPECT_TRUE(ReadFile(handle_, bytes.data(), count, &done, &start));
        bytes.resize(done);
        return bytes;
    }

private:
    HANDLE handle_;
};

struct RefusedCase {
    const char* label;
    // Makes the path inside the folder (and whatever holds it) and returns it.
    std::function<std::filesystem::path(const TempDir&)> make;
    FileErrorKind kind;
    DWORD systemError;              // 0: none reported
    std::optional<ByteCount> size;  // the file's size against the record's, when too short
};

void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.label;
}

const RefusedCase kRefused[] = {
    {"Missing", [](const TempDir& d) { return d.root() / "gone.tw"; }, FileErrorKind::CannotOpen,
     ERROR_FILE_NOT_FOUND, std::nullopt},
    {"MissingFolder", [](const TempDir& d) { return d.root() / "nowhere" / "hero.tw"; },
     FileErrorKind::CannotOpen, ERROR_PATH_NOT_FOUND, std::nullopt},
    {"Folder",
     [](const TempDir& d) {
         const auto path = d.root() / "saves.tw";
         std::filesystem::create_directory(path);
         return path;
     },
     FileErrorKind::NotRegularFile, 0, std::nullopt},
    {"ShortFile",
     [](const TempDir& d) {
         const auto path = d.root() / "hero.tw";
         writeFile(path, game2File(40));
         return path;
     },
     FileErrorKind::TooShort, 0, ByteCount{40, kRecord}},
    {"OneByteShort",
     [](const TempDir& d) {
         const auto path = d.root() / "hero.tw";
         writeFile(path, game2File(kRecord - 1));
         return path;
     },
     FileErrorKind::TooShort, 0, ByteCount{74, kRecord}},
    {"Empty",
     [](const TempDir& d) {
         const auto path = d.root() / "hero.tw";
         writeFile(path, {});
         return path;
     },
     FileErrorKind::TooShort, 0, ByteCount{0, kRecord}},
    {"NulDevice", [](const TempDir&) { return std::filesystem::path(L"NUL"); },
     FileErrorKind::NotRegularFile, 0, std::nullopt},
    {"NulDeviceByItsFullName", [](const TempDir&) { return std::filesystem::path(L"\\\\.\\NUL"); },
     FileErrorKind::NotRegularFile, 0, std::nullopt},
};

class RefusedTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTest, LoadAndSaveRefuseAndLeaveThePathAsItWas) {
    const RefusedCase& c = GetParam();
    TempDir dir;
    const std::filesystem::path path = c.make(dir);
    const bool regular = std::filesystem::is_regular_file(path);
    const bool existed = std::filesystem::exists(path);
    const std::optional<Bytes> before = regular ? readFile(path) : std::nullopt;

    const Result<Character, Failure> loaded = loadCharacter(path, Game::Two);
    ASSERT_NE(fileErrorOf(loaded), nullptr);
    const Result<Done, Failure> saved = saveCharacter(path, Game::Two, namedUlf());
    ASSERT_NE(fileErrorOf(saved), nullptr);

    for (const FileError& error : {*fileErrorOf(loaded), *fileErrorOf(saved)}) {
        EXPECT_EQ(error.kind, c.kind) << factsOf(error);
        EXPECT_EQ(systemCode(error), static_cast<int>(c.systemError)) << factsOf(error);
        EXPECT_EQ(error.progress, c.size);
        EXPECT_FALSE(error.fileMayBeChanged);
        if (c.systemError != 0) {
            expectSystemWords(error);
        }
    }
    if (path.is_absolute()) {
        EXPECT_EQ(std::filesystem::exists(path), existed) << "the path was created or removed";
        EXPECT_EQ(std::filesystem::is_regular_file(path), regular);
    }
    if (before) {
        EXPECT_EQ(readFile(path), before);
    }
}

INSTANTIATE_TEST_SUITE_P(records_Windows, RefusedTest, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(records_WindowsDevices, TheConsoleIsNotACharacterFile) {
    // CON may be opened (a console device) or refused (no console); either way it is not loaded.
    const Result<Character, Failure> loaded =
        loadCharacter(std::filesystem::path(L"CON"), Game::Two);
    ASSERT_NE(fileErrorOf(loaded), nullptr);
    EXPECT_TRUE(fileErrorOf(loaded)->kind == FileErrorKind::NotRegularFile ||
                fileErrorOf(loaded)->kind == FileErrorKind::CannotOpen)
        << factsOf(loaded.error());
    EXPECT_FALSE(fileErrorOf(loaded)->fileMayBeChanged);
}

TEST(records_WindowsReadOnlyFile, LoadsButIsNotSaved) {
    TempDir dir;
    const auto path = dir.root() / "hero.tw";
    writeFile(path, game2File());
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    if (const HANDLE writable = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
        writable != INVALID_HANDLE_VALUE) {
        CloseHandle(writable);
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        GTEST_SKIP() << "this system lets the file be written all the same (Wine run by root "
                        "maps the attribute to permissions, which root does not obey)";
    }

    const Result<Character, Failure> loaded = loadCharacter(path, Game::Two);
    ASSERT_TRUE(loaded.ok()) << factsOf(loaded.error());
    EXPECT_EQ(loaded.value().name, "Mira");

    const Result<Done, Failure> saved = saveCharacter(path, Game::Two, namedUlf());
    ASSERT_NE(fileErrorOf(saved), nullptr);
    EXPECT_EQ(fileErrorOf(saved)->kind, FileErrorKind::CannotOpen);
    EXPECT_EQ(systemCode(*fileErrorOf(saved)), static_cast<int>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(fileErrorOf(saved)->fileMayBeChanged);
    expectSystemWords(*fileErrorOf(saved));
    EXPECT_EQ(readFile(path), game2File());
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);  // so that the folder can go
}

// A program that opened the file and lets nobody else in: the editor cannot open it and says so;
// nothing is written.
TEST(records_WindowsHeldFile, HeldWithoutSharingIsReportedAndLeftAlone) {
    TempDir dir;
    const auto path = dir.root() / "hero.tw";
    writeFile(path, game2File());
    {
        const OtherProgram holder(path, GENERIC_READ | GENERIC_WRITE, 0);
        const Result<Character, Failure> loaded = loadCharacter(path, Game::Two);
        ASSERT_NE(fileErrorOf(loaded), nullptr);
        const Result<Done, Failure> saved = saveCharacter(path, Game::Two, namedUlf());
        ASSERT_NE(fileErrorOf(saved), nullptr);
        for (const FileError& error : {*fileErrorOf(loaded), *fileErrorOf(saved)}) {
            EXPECT_EQ(error.kind, FileErrorKind::CannotOpen);
            EXPECT_EQ(systemCode(error), static_cast<int>(ERROR_SHARING_VIOLATION));
            EXPECT_FALSE(error.fileMayBeChanged);
            expectSystemWords(error);
        }
    }
    EXPECT_EQ(readFile(path), game2File());
}

// A game that keeps its character file open for reading and writing, and shares it: the editor
// loads and saves it meanwhile, and the game reads what was saved.
TEST(records_WindowsHeldFile, SharedWithTheGameLoadsAndSaves) {
    TempDir dir;
    const auto path = dir.root() / "hero.tw";
    writeFile(path, game2File());
    const OtherProgram game(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);

    const Result<Character, Failure> loaded = loadCharacter(path, Game::Two);
    ASSERT_TRUE(loaded.ok()) << factsOf(loaded.error());
    EXPECT_EQ(loaded.value().name, "Mira");
    const Result<Done, Failure> saved = saveCharacter(path, Game::Two, namedUlf());
    ASSERT_TRUE(saved.ok()) << factsOf(saved.error());
    EXPECT_EQ(game.firstBytes(4), std::string("Ulf\0", 4));
}

// Names in scripts beyond the ANSI code page reach the system as they are.
TEST(records_WindowsNames, NamesOutsideTheAnsiCodePageLoadAndSave) {
    TempDir dir;
    const std::filesystem::path path =
        dir.root() / std::filesystem::path(L"\u52c7\u8005-\u03a9\u03bc\u03ad\u03b3\u03b1.tw");
    writeFile(path, game2File());

    const Result<Character, Failure> loaded = loadCharacter(path, Game::Two);
    ASSERT_TRUE(loaded.ok()) << factsOf(loaded.error());
    EXPECT_EQ(loaded.value().name, "Mira");
    const Result<Done, Failure> saved = saveCharacter(path, Game::Two, namedUlf());
    ASSERT_TRUE(saved.ok()) << factsOf(saved.error());
    Bytes expected = game2File();
    std::fill(expected.begin(), expected.begin() + 4, 0);
    std::copy_n("Ulf", 3, expected.begin());
    EXPECT_EQ(readFile(path), expected);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.root()),
                            std::filesystem::directory_iterator()),
              1)
        << "a second file appeared beside the one named";
}

}  // namespace
}  // namespace dunmarrow::testing
