// The file calls on this system: how files are opened, what the query tells, positioned
// transfers, and the system's own words for a failure.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <variant>

#include "file_access.h"
#include "temp_files.h"

namespace dunmarrow::testing {
namespace {

// Tests the POSIX file layer behind systemFileAccess(): the flags open sets, which fcntl reads
// back; what query reports about regular files and size; reads and writes at explicit offsets; and
// failures that carry errno with the system's message. Each test makes its files in a TempDir,
// opens them through opened(), and closes the handle before checking the bytes on disk. opened
// turns an open failure into a test failure and returns handle -1, so the test goes on with a
// descriptor that is not open.
FileHandle opened(const std::string& path, OpenMode mode) {
    auto result = systemFileAccess().open(path, mode);
    if (!result.ok()) {
        ADD_FAILURE() << path << ": " << result.error().message;
        return FileHandle{-1};
    }
    return result.value();
}

// accessMode holds the O_ACCMODE bits that fcntl(F_GETFL) must report for the mode, and label
// names the instantiated test.
struct ModeCase {
    const char* label;
    OpenMode mode;
    int accessMode;
};

class OpenModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(OpenModeTest, OpensWithoutBlockingAndIsNotInherited) {
    TempDir dir;
    const std::string path = dir.path("hero.tw");
    writeFile(path, Bytes(75, 'x'));
    const FileHandle file = opened(path, GetParam().mode);
    const int fd = static_cast<int>(file);

    // The status flags must show non-blocking and no append, and F_GETFD must show close-on-exec,
    // so that spawned programs do not inherit the descriptor.
    const int status = ::fcntl(fd, F_GETFL);
    EXPECT_EQ(status & O_ACCMODE, GetParam().accessMode);
    EXPECT_NE(status & O_NONBLOCK, 0);
    EXPECT_EQ(status & O_APPEND, 0);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);

    EXPECT_TRUE(systemFileAccess().close(file).ok());
    // Once the descriptor is closed, F_GETFD on the same number returns -1, which shows that close
    // really released it.
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "the descriptor is still open";
    // Opening and closing, even in Patch mode, must leave all 75 bytes in place, so open does not
    // truncate.
    EXPECT_EQ(readFile(path), Bytes(75, 'x'));
}

INSTANTIATE_TEST_SUITE_P(records, OpenModeTest,
                         ::testing::Values(ModeCase{"Read", OpenMode::Read, O_RDONLY},
                                           ModeCase{"Patch", OpenMode::Patch, O_RDWR}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(records_SystemFiles, MissingFileIsReportedInTheSystemsWordsAndNotCreated) {
    TempDir dir;
    const std::string path = dir.path("gone.tpw");
    // The same missing path is tried in both modes, and the exists check after each one shows that
    // Patch does not create the file.
    for (const OpenMode mode : {OpenMode::Read, OpenMode::Patch}) {
        auto result = systemFileAccess().open(path, mode);
        ASSERT_TRUE(!result.ok());
        const SystemError& error = result.error();
        EXPECT_EQ(error.kind, SystemError::Kind::Failed);
        EXPECT_EQ(error.code, ENOENT);
        EXPECT_EQ(error.message, "No such file or directory");
        EXPECT_FALSE(exists(path));
    }
}

TEST(records_SystemFiles, FolderIsNamedAsSuchOrQueriedAsNotRegular) {
    TempDir dir;
    const std::string path = dir.path("folder.tw");
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);

    // Opening a directory for writing fails with EISDIR, reported as Kind::IsFolder, while opening
    // it for reading succeeds and only query tells it apart.
    auto patched = systemFileAccess().open(path, OpenMode::Patch);
    ASSERT_TRUE(!patched.ok());
    EXPECT_EQ(patched.error().kind, SystemError::Kind::IsFolder);
    EXPECT_EQ(patched.error().code, EISDIR);

    const FileHandle file = opened(path, OpenMode::Read);
    auto info = systemFileAccess().query(file);
    ASSERT_TRUE(info.ok());
    EXPECT_FALSE(info.value().regular);
    EXPECT_TRUE(systemFileAccess().close(file).ok());
}

TEST(records_SystemFiles, QueryTellsARegularFileAndItsSize) {
    TempDir dir;
    const std::string path = dir.path("hero.tpw");
    writeFile(path, Bytes(77, 'x'));
    const FileHandle file = opened(path, OpenMode::Read);
    auto info = systemFileAccess().query(file);
    ASSERT_TRUE(info.ok());
    EXPECT_TRUE(info.value().regular);
    EXPECT_EQ(info.value().size, 77u);
    EXPECT_TRUE(systemFileAccess().close(file).ok());
}

TEST(records_SystemFiles, TransfersAtAnOffsetWithinTheFile) {
    TempDir dir;
    const std::string path = dir.path("hero.tw");
    writeFile(path, {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'});
    const FileHandle file = opened(path, OpenMode::Patch);

    const Bytes patch{'a', 'b', 'c'};
    // Writing 3 bytes at offset 5 of "0123456789" overwrites '5', '6' and '7', which gives
    // "01234abc89".
    auto put = systemFileAccess().writeAt(file, patch, 5);
    ASSERT_TRUE(put.ok());
    EXPECT_EQ(put.value(), 3u);

    // Near the end, a read gives what is there; at the end, nothing.
    Bytes buffer(5, 0);
    // Reading 5 bytes at offset 7 finds only positions 7 to 9 ('c', '8', '9'), so the count is 3
    // rather than 5; at offset 10, the end of the file, the count is 0 and not an error.
    auto got = systemFileAccess().readAt(file, buffer, 7);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(got.value(), 3u);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 3), (Bytes{'c', '8', '9'}));
    got = systemFileAccess().readAt(file, buffer, 10);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(got.value(), 0u);

    EXPECT_TRUE(systemFileAccess().flush(file).ok());
    EXPECT_TRUE(systemFileAccess().close(file).ok());
    EXPECT_EQ(readFile(path), (Bytes{'0', '1', '2', '3', '4', 'a', 'b', 'c', '8', '9'}));
}

// A full device refuses every write for want of room, as a full disk does.
TEST(records_SystemFiles, WriteWithoutRoomIsToldApart) {
    // /dev/full can be opened but refuses every write with ENOSPC; some systems lack it, so the
    // test is skipped there.
    if (::access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "this system has no /dev/full";
    }
    const FileHandle file = opened("/dev/full", OpenMode::Patch);
    const unsigned char bytes[] = {'H', 'e', 'r', 'o'};
    auto written = systemFileAccess().writeAt(file, bytes, 0);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().kind, SystemError::Kind::NoRoom);
    EXPECT_EQ(written.error().code, ENOSPC);
    EXPECT_EQ(written.error().message, "No space left on device");
    EXPECT_TRUE(systemFileAccess().close(file).ok());
}

TEST(records_SystemFiles, WriteToAFileOpenForReadingFails) {
    TempDir dir;
    const std::string path = dir.path("hero.tw");
    writeFile(path, Bytes(10, 'x'));
    const FileHandle file = opened(path, OpenMode::Read);
    // A descriptor opened read-only refuses the write with EBADF, and the file stays ten 'x'
    // bytes.
    auto put = systemFileAccess().writeAt(file, Bytes{'y'}, 0);
    ASSERT_TRUE(!put.ok());
    EXPECT_EQ(put.error().code, EBADF);
    EXPECT_TRUE(systemFileAccess().close(file).ok());
    EXPECT_EQ(readFile(path), Bytes(10, 'x'));
}

}  // namespace
}  // namespace dunmarrow::testing
