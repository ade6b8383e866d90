/*
 * Tests that loading and saving a character refuse bad paths, report failing or interrupted file
 * calls, and reject characters that cannot be stored, while leaving the file as the error says.
 * PathTest builds each kind of unusable path in a temporary folder, then runs a load and a save
 * through promptly, so a call that hangs fails the test instead of stalling it. ScriptTest first
 * does a plain load and save for reference. It then replays a script of faults through
 * FaultyFileAccess, either through the blocking calls or through asynchronous ones driven by run,
 * and checks the error, the handles and the file bytes. InvalidCharacterTest spoils a sample
 * character and checks that saving stops before any file call.
 */
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "codec.h"
#include "failure_facts.h"
#include "faulty_file_access.h"
#include "later_file_access.h"
#include "record_facts.h"
#include "sample_character.h"
#include "temp_files.h"

namespace dunmarrow::testing {
namespace {

using namespace std::chrono_literals;

// ---- Paths that hold no character file -------------------------------------------------

struct PathCase {
    // Printed by PrintTo and used in the generated test name, so it must hold only letters, digits
    // and underscores.
    std::string label;
    // Makes the path inside the folder; returns it.
    std::function<std::string(const TempDir&, const GameFormat&)> make;
    // The kind that both the load and the save of this path must report.
    FileErrorKind kind;
};

// Lets gtest print a case by its label; the struct holds a std::function, which gtest cannot show.
void PrintTo(const PathCase& c, std::ostream* out) {
    *out << c.label;
}

// Cases that use facts.fileName write a real file that is shorter than the game's record. The two
// FIFO and device cases exist only where POSIX calls do.
const PathCase kPathCases[] = {
    {"Missing", [](const TempDir& d, const GameFormat&) { return d.path("gone.tpw"); },
     FileErrorKind::CannotOpen},
    {"Folder",
     [](const TempDir& d, const GameFormat&) {
         // A directory in place of the file: opening it must give NotRegularFile, not a read
         // error.
         const std::string path = d.path("folder.tpw");
         std::filesystem::create_directory(path);
         return path;
     },
     FileErrorKind::NotRegularFile},
#ifndef _WIN32  // Windows has no FIFOs; its devices are in file_access_windows_test.cpp
    {"Fifo",
     [](const TempDir& d, const GameFormat&) {
         const std::string path = d.path("pipe.tpw");
         // EXPECT rather than ASSERT, because ASSERT_* may only be used in functions returning
         // void and this lambda returns the path.
         EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
         return path;
     },
     FileErrorKind::NotRegularFile},
    {"CharacterDevice", [](const TempDir&, const GameFormat&) { return std::string("/dev/null"); },
     FileErrorKind::NotRegularFile},
#endif
    {"ShortFile",
     [](const TempDir& d, const GameFormat& facts) {
         const std::string path = d.path(facts.fileName);
         // Forty bytes, which the test expects to be below the record size, so the load and the
         // save report TooShort with progress {40, recordSize}.
         writeFile(path, Bytes(40, 'x'));
         return path;
     },
     FileErrorKind::TooShort},
    {"OneByteShort",
     [](const TempDir& d, const GameFormat& facts) {
         const std::string path = d.path(facts.fileName);
         // The boundary case: exactly one byte fewer than a record, so progress is {recordSize -
         // 1, recordSize}.
         writeFile(path, sampleFile(facts, facts.recordSize - 1));
         return path;
     },
     FileErrorKind::TooShort},
    {"Empty",
     [](const TempDir& d, const GameFormat& facts) {
         const std::string path = d.path(facts.fileName);
         // Zero bytes: progress becomes {0, recordSize}.
         writeFile(path, {});
         return path;
     },
     FileErrorKind::TooShort},
};

// Runs the call on its own thread and fails when it does not come back promptly; a call left
// blocked on a FIFO is released by opening the FIFO's other end.
template <typename Call>
auto promptly(const std::string& path, Call call) {
    // The packaged task carries the call's return value, or its exception, to the future, so
    // result.get() below gives back what the call produced on the worker thread.
    std::packaged_task<decltype(call())()> task(call);
    auto result = task.get_future();
    std::thread worker(std::move(task));
    // Five seconds is the limit for any single load or save here; going past it counts as
    // blocking.
    if (result.wait_for(5s) != std::future_status::ready) {
        ADD_FAILURE() << "the call blocked on " << path;
#ifndef _WIN32
        // Opening the path read-write without blocking provides the FIFO's other end, so an open
        // waiting for a partner can return and the worker can finish. The test has already failed
        // by this point; this only keeps join from hanging.
        const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
        // The descriptor stays open until the worker is done, so the blocked call still sees its
        // partner when it wakes.
        result.wait();
        if (fd >= 0) {
            ::close(fd);
        }
#else
        result.wait();
#endif
    }
    // The thread must be joined before it is destroyed, or std::terminate runs; the future is
    // already ready at this point.
    worker.join();
    return result.get();
}

class PathTest : public ::testing::TestWithParam<std::tuple<PathCase, Game>> {};

TEST_P(PathTest, LoadAndSaveRefuseAndLeaveThePathAsItWas) {
    const PathCase& c = std::get<0>(GetParam());
    const Game game = std::get<1>(GetParam());  // a plain variable, so the lambdas can use it
    const GameFormat& facts = formatOf(game);
    TempDir dir;
    const std::string path = c.make(dir, facts);
    // Taken before the calls, so the end of the test can show that neither call created, removed
    // or rewrote anything.
    const bool existed = exists(path);
    const bool regular = std::filesystem::is_regular_file(path);
    // Only a regular file has bytes to compare. A folder, FIFO, device or missing path leaves
    // before empty, and the byte check at the end is skipped.
    const std::optional<Bytes> before = regular ? readFile(path) : std::nullopt;

    // Guarded by promptly because opening a FIFO for reading can block until a writer appears.
    const Result<Character, Failure> loaded =
        promptly(path, [&] { return loadCharacter(path, game); });
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(fileErrorOf(loaded)->kind, c.kind) << factsOf(loaded.error());
    // A refusal that happens before any write must say that the file is untouched.
    EXPECT_FALSE(fileErrorOf(loaded)->fileMayBeChanged);

    const Result<Done, Failure> saved =
        promptly(path, [&] { return saveCharacter(path, game, characterOf(sampleContent())); });
    // The ASSERT stops the test before the pointer is dereferenced, in case the failure is not a
    // file error.
    ASSERT_NE(fileErrorOf(saved), nullptr);
    EXPECT_EQ(fileErrorOf(saved)->kind, c.kind) << factsOf(saved.error());
    EXPECT_FALSE(fileErrorOf(saved)->fileMayBeChanged);

#ifndef _WIN32  // Windows' codes and words: file_access_windows_test.cpp
    // Among the path cases, only the missing file gives CannotOpen, so both calls must carry
    // ENOENT and the C library's words for it.
    if (c.kind == FileErrorKind::CannotOpen) {
        // The system's own words for the failure come with it.
        EXPECT_EQ(systemCode(*fileErrorOf(loaded)), ENOENT);
        EXPECT_EQ(systemCode(*fileErrorOf(saved)), ENOENT);
        EXPECT_EQ(systemWords(*fileErrorOf(loaded)), "No such file or directory");
        EXPECT_EQ(systemWords(*fileErrorOf(saved)), "No such file or directory");
    }
#endif
    // For the short files, before holds the bytes written, so the expected progress is the size
    // found against the size needed, e.g. {0, recordSize} for Empty.
    if (c.kind == FileErrorKind::TooShort) {
        const ByteCount size{before->size(), facts.recordSize};
        EXPECT_EQ(fileErrorOf(loaded)->progress, size);
        EXPECT_EQ(fileErrorOf(saved)->progress, size);
    }
    // A save to a missing path must not create the file.
    EXPECT_EQ(exists(path), existed);
    if (before) {
        EXPECT_EQ(differences(readFile(path), *before), "");
    }
}

// Every path case runs with both games; names join the case label and the game label with an
// underscore.
INSTANTIATE_TEST_SUITE_P(records, PathTest,
                         ::testing::Combine(::testing::ValuesIn(kPathCases),
                                            ::testing::Values(Game::One, Game::Two)),
                         [](const auto& info) {
                             return std::get<0>(info.param).label + "_" +
                                    formatOf(std::get<1>(info.param)).label;
                         });

#ifndef _WIN32  // Windows' read-only files: file_access_windows_test.cpp
TEST(records_ReadOnlyFile, LoadsButIsNotSaved) {
    // Root ignores permission bits, so a 0444 file would still open for writing and the test would
    // mean nothing.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root: file permissions are not enforced, so a read-only "
                        "file cannot be made";
    }
    TempDir dir;
    const std::string path = dir.path(kGameOne.fileName);
    const Bytes file = sampleFile(kGameOne, kGameOne.recordSize);
    writeFile(path, file);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);

    // The load opens the file for reading only, so it must succeed on a read-only file.
    const Result<Character, Failure> loaded = loadCharacter(path, Game::One);
    ASSERT_TRUE(loaded.ok()) << factsOf(loaded.error());

    const Result<Done, Failure> saved =
        saveCharacter(path, Game::One, characterOf(sampleContent()));
    ASSERT_NE(fileErrorOf(saved), nullptr);
    // The save opens the file to patch it, and the system refuses that with EACCES, which must
    // come back as CannotOpen.
    EXPECT_EQ(fileErrorOf(saved)->kind, FileErrorKind::CannotOpen);
    EXPECT_EQ(systemCode(*fileErrorOf(saved)), EACCES);
    EXPECT_EQ(systemWords(*fileErrorOf(saved)), "Permission denied");
    EXPECT_FALSE(fileErrorOf(saved)->fileMayBeChanged);
    EXPECT_EQ(differences(readFile(path), file), "");
}
#endif

// Load a real file, delete it, then save: the save must fail with CannotOpen and must not bring
// the file back.
TEST(records_DeletedFile, SaveAfterDeletionDoesNotCreateIt) {
    TempDir dir;
    const std::string path = dir.path(kGameTwo.fileName);
    writeFile(path, sampleFile(kGameTwo, kGameTwo.recordSize));
    const Result<Character, Failure> loaded = loadCharacter(path, Game::Two);
    ASSERT_TRUE(loaded.ok()) << factsOf(loaded.error());
    // remove returns true only if a file was actually deleted, so the save below really faces a
    // missing path.
    ASSERT_TRUE(std::filesystem::remove(path));

    const Result<Done, Failure> saved = saveCharacter(path, Game::Two, loaded.value());
    ASSERT_NE(fileErrorOf(saved), nullptr);
    EXPECT_EQ(fileErrorOf(saved)->kind, FileErrorKind::CannotOpen);
#ifndef _WIN32
    EXPECT_EQ(systemCode(*fileErrorOf(saved)), ENOENT);
#endif
    EXPECT_FALSE(exists(path));
}

// ---- File calls that go wrong --------------------------------------------------------------

ScriptedFault fail(FileCall call, int error) {
    // Each helper pairs one file call with one fault. A list of them is the script given to
    // FaultyFileAccess, and the test expects that script to be used up.
    return {call, Fault::failure(error)};
}
ScriptedFault interrupt(FileCall call) {
    return {call, Fault::interruption()};
}
ScriptedFault shortCall(FileCall call, std::size_t limit) {
    return {call, Fault::shortTransfer(limit)};
}
ScriptedFault nothingDone(FileCall call) {
    return {call, Fault::nothingDone()};
}

struct ScriptCase {
    std::string label;
    // True runs saveCharacter, false runs loadCharacter.
    bool save;
    // The faults handed to FaultyFileAccess, in the order given.
    std::vector<ScriptedFault> steps;
    std::optional<FileErrorKind> kind = std::nullopt;  // nothing: the call succeeds
    // The expected systemCode of the error. It is 0 where the failure carries no system error,
    // such as a read that returns nothing or a write that makes no progress.
    int systemError = 0;
    // The expected fileMayBeChanged. When it is false, the file must also be byte for byte as it
    // was, and no write may have run unless the case is a refused write.
    bool mayBeChanged = false;
};

void PrintTo(const ScriptCase& c, std::ostream* out) {
    *out << c.label;
}

// Cases without a kind must succeed and give the same result as the plain calls, despite
// interruptions and short transfers. A read that returns nothing before the record is complete
// counts as the file ending early: ReadFailed with no system code. ENOSPC, EDQUOT and EFBIG on the
// first write are taken to have written nothing. From any write that moved bytes onward, and on a
// failed flush or close after a save's write, the file may have changed.
const ScriptCase kScriptCases[] = {
    // Interrupted and partial calls are carried on until the whole record is through.
    {"LoadRetriesInterruptedAndShortReads",
     false,
     {interrupt(FileCall::Read), shortCall(FileCall::Read, 10), interrupt(FileCall::Read),
      shortCall(FileCall::Read, 1), shortCall(FileCall::Read, 50)}},
    {"LoadRetriesInterruptedOpen", false, {interrupt(FileCall::Open)}},
    {"LoadRetriesInterruptedQuery",
     false,
     {interrupt(FileCall::Query), interrupt(FileCall::Query)}},
    {"SaveRetriesInterruptedOpenAndQuery",
     true,
     {interrupt(FileCall::Open), interrupt(FileCall::Query)}},
    {"SaveRetriesInterruptedAndShortCalls",
     true,
     {shortCall(FileCall::Read, 7), interrupt(FileCall::Read), interrupt(FileCall::Write),
      shortCall(FileCall::Write, 5), interrupt(FileCall::Write), shortCall(FileCall::Write, 30),
      interrupt(FileCall::Flush)}},
    {"SaveTreatsInterruptedCloseAsDone", true, {interrupt(FileCall::Close)}},

    // Failures before anything was written leave the file as it was.
    {"LoadOpenDenied", false, {fail(FileCall::Open, EACCES)}, FileErrorKind::CannotOpen, EACCES},
    {"LoadQueryFails", false, {fail(FileCall::Query, EIO)}, FileErrorKind::ReadFailed, EIO},
    {"LoadReadFails", false, {fail(FileCall::Read, EIO)}, FileErrorKind::ReadFailed, EIO},
    {"LoadReadFailsAfterPart",
     false,
     {shortCall(FileCall::Read, 20), fail(FileCall::Read, EIO)},
     FileErrorKind::ReadFailed,
     EIO},
    {"LoadFileEndsEarly",
     false,
     {shortCall(FileCall::Read, 20), nothingDone(FileCall::Read)},
     FileErrorKind::ReadFailed},
    {"LoadCloseFails", false, {fail(FileCall::Close, EIO)}, FileErrorKind::CloseFailed, EIO},
    {"SaveOpenDenied", true, {fail(FileCall::Open, EACCES)}, FileErrorKind::CannotOpen, EACCES},
    {"SaveOpenOnReadOnlyFileSystem",
     true,
     {fail(FileCall::Open, EROFS)},
     FileErrorKind::CannotOpen,
     EROFS},
    {"SaveFolderOpen", true, {fail(FileCall::Open, EISDIR)}, FileErrorKind::NotRegularFile, EISDIR},
    {"SaveQueryFails", true, {fail(FileCall::Query, EIO)}, FileErrorKind::ReadFailed, EIO},
    {"SaveReadFails", true, {fail(FileCall::Read, EIO)}, FileErrorKind::ReadFailed, EIO},
    {"SaveFileEndsEarly", true, {nothingDone(FileCall::Read)}, FileErrorKind::ReadFailed},
    // A write refused for want of room has written nothing: before the first byte, the file is
    // as it was.
    {"SaveFirstWriteFindsNoSpace",
     true,
     {fail(FileCall::Write, ENOSPC)},
     FileErrorKind::WriteFailed,
     ENOSPC},
#ifdef EDQUOT  // not every C library has quotas
    {"SaveFirstWriteOverQuota",
     true,
     {fail(FileCall::Write, EDQUOT)},
     FileErrorKind::WriteFailed,
     EDQUOT},
#endif
    {"SaveFirstWriteOverFileSizeLimit",
     true,
     {fail(FileCall::Write, EFBIG)},
     FileErrorKind::WriteFailed,
     EFBIG},

    // From the first write on, the file may have changed.
    {"SaveWriteFails", true, {fail(FileCall::Write, EIO)}, FileErrorKind::WriteFailed, EIO, true},
    {"SaveWriteFailsAfterPart",
     true,
     {shortCall(FileCall::Write, 10), fail(FileCall::Write, ENOSPC)},
     FileErrorKind::WriteFailed,
     ENOSPC,
     true},
#ifdef EDQUOT
    {"SaveWriteOverQuotaAfterPart",
     true,
     {shortCall(FileCall::Write, 10), fail(FileCall::Write, EDQUOT)},
     FileErrorKind::WriteFailed,
     EDQUOT,
     true},
#endif
    {"SaveWriteMakesNoProgress",
     true,
     {shortCall(FileCall::Write, 10), nothingDone(FileCall::Write)},
     FileErrorKind::WriteFailed,
     0,
     true},
    {"SaveFlushFails", true, {fail(FileCall::Flush, EIO)}, FileErrorKind::FlushFailed, EIO, true},
    {"SaveCloseFails", true, {fail(FileCall::Close, EIO)}, FileErrorKind::CloseFailed, EIO, true},
};

// How the calls answer: before they return, as the system's do, or each later, as a browser's do.
enum class Answers { AtOnce, Later };

// Loads or saves through the calls, answered as asked; the result once the last call answered.
// A result that comes before the last answer, or not exactly once, fails the test.
template <typename Value, typename Start>
Result<Value, Failure> run(Answers answers, FileAccess& files, Start start) {
    // Holds the last reported result; reports counts how many times the callback ran.
    std::optional<Result<Value, Failure>> result;
    int reports = 0;
    // The callback copies the result, so run can return it after the asynchronous calls have
    // finished.
    const auto report = [&](const Result<Value, Failure>& r) {
        ++reports;
        result.emplace(r);
    };
    if (answers == Answers::AtOnce) {
        // The blocking access wrapped so that each answer arrives before its call returns.
        const std::unique_ptr<AsyncFileAccess> atOnce = answeredAtOnce(files);
        start(*atOnce, report);
    } else {
        // Holds each call until answerNext, so the loop below controls when every answer arrives.
        LaterFileAccess later(files);
        start(later, report);
        while (later.waiting() > 0) {
            // Checked before each answer: a report while any call is still waiting means the
            // result came too early.
            EXPECT_EQ(reports, 0) << "reported before the last call answered";
            later.answerNext();
        }
    }
    // Exactly one report, whichever way the calls were answered.
    EXPECT_EQ(reports, 1);
    // If no report came, the check above has already failed; a default FileError stands in so the
    // caller still gets a failure to inspect.
    return result.value_or(Failure{FileError{}});
}

// A third parameter of nullopt selects the blocking overloads that take a FileAccess directly.
class ScriptTest
    : public ::testing::TestWithParam<std::tuple<ScriptCase, Game, std::optional<Answers>>> {};

TEST_P(ScriptTest, ReportsFailuresRetriesInterruptionsAndClosesTheFile) {
    // Named one by one: the lambdas below use the game, and clang before 16 does not let a
    // lambda capture a structured binding.
    const ScriptCase& c = std::get<0>(GetParam());
    const Game game = std::get<1>(GetParam());
    const std::optional<Answers>& answers = std::get<2>(GetParam());
    const GameFormat& facts = formatOf(game);
    TempDir dir;
    const std::string path = dir.path(facts.fileName);
    // A file nine bytes longer than the record, so the comparisons also cover bytes past the
    // record.
    const Bytes file = sampleFile(facts, facts.recordSize + 9);

    // What the plain calls give, to compare with.
    writeFile(path, file);
    // The plain calls without faults give the expected character and the expected saved bytes.
    const Result<Character, Failure> plainLoad = loadCharacter(path, game);
    ASSERT_TRUE(plainLoad.ok());
    Character edited = characterOf(sampleContent());
    if (game == Game::One) {
        edited.uses = {};
    }
    ASSERT_TRUE(saveCharacter(path, game, edited).ok());
    const std::optional<Bytes> plainSave = readFile(path);
    ASSERT_TRUE(plainSave);
    // If the edit saved the same bytes, the unchanged-file checks could not tell a save that wrote
    // from one that did not.
    ASSERT_NE(*plainSave, file);

    // Restores the original bytes, which the reference save replaced, before the scripted run.
    writeFile(path, file);
    FaultyFileAccess files(c.steps);
    std::optional<FileError> error;
    // Nothing: the plain calls of loadCharacter() and saveCharacter() that return the result.
    const FileKey key = std::filesystem::path(path);
    if (c.save) {
        const Result<Done, Failure> saved =
            answers ? run<Done>(*answers, files,
                                [&](AsyncFileAccess& calls, const auto& report) {
                                    saveCharacter(calls, key, game, edited, report);
                                })
                    : saveCharacter(path, game, edited, files);
        // Only a failure sets error, so nullopt afterward means the call succeeded.
        if (!saved.ok()) {
            ASSERT_NE(fileErrorOf(saved), nullptr) << factsOf(saved.error());
            error = *fileErrorOf(saved);
        }
    } else {
        const Result<Character, Failure> loaded =
            answers ? run<Character>(*answers, files,
                                     [&](AsyncFileAccess& calls, const auto& report) {
                                         loadCharacter(calls, key, game, report);
                                     })
                    : loadCharacter(path, game, files);
        if (loaded.ok()) {
            // Retried reads must assemble the same character that the plain load produced.
            EXPECT_EQ(loaded.value(), plainLoad.value());
        } else {
            ASSERT_NE(fileErrorOf(loaded), nullptr) << factsOf(loaded.error());
            error = *fileErrorOf(loaded);
        }
    }

    // Every scripted fault was reached, so the case really tested what its label says.
    EXPECT_TRUE(files.scriptUsedUp());
    // A handle still open after any outcome, success or failure, fails the test.
    EXPECT_TRUE(files.openHandles.empty()) << "a file was left open";
    // A save opens the existing file for patching and a load opens it for reading; no open may
    // create or truncate it.
    for (const OpenMode mode : files.openModes) {
        EXPECT_EQ(mode, c.save ? OpenMode::Patch : OpenMode::Read);
    }

    if (!c.kind) {
        // The message dereferences error only when the expectation fails, which is only when error
        // holds a value.
        EXPECT_EQ(error, std::nullopt) << factsOf(*error);
        if (c.save) {
            EXPECT_EQ(differences(readFile(path), *plainSave), "");
        }
        return;
    }
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind, *c.kind) << factsOf(*error);
    // Compared for every case, so a failure that should carry no system code must report 0.
    EXPECT_EQ(systemCode(*error), c.systemError) << factsOf(*error);
    EXPECT_EQ(error->fileMayBeChanged, c.mayBeChanged);
    if (!c.mayBeChanged) {
        if (c.kind != FileErrorKind::WriteFailed) {
            // A refused write is the only failure allowed to leave the file unchanged after a
            // write call was made.
            EXPECT_EQ(files.callsOf(FileCall::Write), 0);
        }
        EXPECT_EQ(differences(readFile(path), file), "");
    }
}

// Each script runs with both games and three ways of calling: blocking, answered at once and
// answered later; names get "_AnsweredAtOnce" or "_AnsweredLater" for the last two.
INSTANTIATE_TEST_SUITE_P(
    records, ScriptTest,
    ::testing::Combine(::testing::ValuesIn(kScriptCases), ::testing::Values(Game::One, Game::Two),
                       ::testing::Values(std::nullopt, Answers::AtOnce, Answers::Later)),
    [](const auto& info) {
        const std::optional<Answers> answers = std::get<2>(info.param);
        return std::get<0>(info.param).label + "_" + formatOf(std::get<1>(info.param)).label +
               (!answers                     ? ""
                : *answers == Answers::Later ? "_AnsweredLater"
                                             : "_AnsweredAtOnce");
    });

// With a fault-free FaultyFileAccess, a save opens, writes the record in a single call, flushes
// once and closes once.
TEST(records_SaveWrites, WholeRecordInOneCallThenFlushes) {
    TempDir dir;
    const std::string path = dir.path(kGameOne.fileName);
    writeFile(path, sampleFile(kGameOne, 500));
    FaultyFileAccess files;
    ASSERT_TRUE(saveCharacter(path, Game::One, characterOf(sampleContent()), files).ok());
    EXPECT_EQ(files.callsOf(FileCall::Open), 1);
    EXPECT_EQ(files.callsOf(FileCall::Write), 1);
    EXPECT_EQ(files.callsOf(FileCall::Flush), 1);
    EXPECT_EQ(files.callsOf(FileCall::Close), 1);
}

// ---- Characters that cannot be stored ----------------------------------------------------

struct InvalidCase {
    // Printed by PrintTo and used in the generated test name.
    std::string label;
    // Turns the sample character into one that the save must refuse.
    std::function<void(Character&)> spoil;
    // The exact problem that the save must report.
    CharacterProblem problem;
};

void PrintTo(const InvalidCase& c, std::ostream* out) {
    *out << c.label;
}

// A fifteen-byte name is TooLong with its length 15, since a name must leave room for the
// terminator in the fifteen-byte field. Item problems give the slot counted from 1, so items[7]
// reports slot 8. Codes 128 and up are refused on save, even though a load reads them as 0.
const InvalidCase kInvalidCases[] = {
    {"NameOfFifteenBytes", [](Character& c) { c.name = "ABCDEFGHIJKLMNO"; },
     NameProblem{NameProblem::Kind::TooLong, 15}},
    {"NameWithZeroByte", [](Character& c) { c.name = std::string("AB\0CD", 5); },
     NameProblem{NameProblem::Kind::NoByteFor, 0, U'\0'}},
    {"ItemCode128InLastSlot", [](Character& c) { c.items[7] = 128; }, ItemCodeProblem{8, 128}},
    {"ItemCode255InFirstSlot", [](Character& c) { c.items[0] = 255; }, ItemCodeProblem{1, 255}},
};

class InvalidCharacterTest : public ::testing::TestWithParam<std::tuple<InvalidCase, Game>> {};

TEST_P(InvalidCharacterTest, IsRefusedBeforeTheFileIsOpened) {
    // A structured binding is fine here, because no lambda captures it.
    const auto& [c, game] = GetParam();
    const GameFormat& facts = formatOf(game);
    TempDir dir;
    const std::string path = dir.path(facts.fileName);
    const Bytes file = sampleFile(facts, facts.recordSize);
    writeFile(path, file);

    Character character = characterOf(sampleContent());
    c.spoil(character);
    FaultyFileAccess files;
    const Result<Done, Failure> saved = saveCharacter(path, game, character, files);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), Failure{c.problem}) << factsOf(saved.error());
    // Validation must happen before any file call, so Open never runs and the file keeps its
    // bytes.
    EXPECT_EQ(files.callsOf(FileCall::Open), 0);
    EXPECT_EQ(differences(readFile(path), file), "");
}

INSTANTIATE_TEST_SUITE_P(records, InvalidCharacterTest,
                         ::testing::Combine(::testing::ValuesIn(kInvalidCases),
                                            ::testing::Values(Game::One, Game::Two)),
                         [](const auto& info) {
                             return std::get<0>(info.param).label + "_" +
                                    formatOf(std::get<1>(info.param)).label;
                         });

}  // namespace
}  // namespace dunmarrow::testing
