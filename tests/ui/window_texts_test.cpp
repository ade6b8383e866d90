// The words of the failure messages, made from the facts that the codec and the form report.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>

#include "window_texts.h"

namespace dunmarrow::testing {
namespace {

// A message made from facts, and the words it must say.
struct TextCase {
    // The message as texts:: built it from the facts, made once when the case list is built and
    // before any test runs.
    QString made;
    // The exact words expected, compared as a whole, so the case, punctuation, spacing and the
    // "\n\n" in the field messages must all match.
    std::string text;
};

// GoogleTest calls this to print a parameter in a failure report; TextCase has no operator<<, so
// without it the report would show the struct's raw bytes instead of the expected sentence.
void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.text;
}

// Both suites below instantiate this one fixture, so each listed case runs
// SaysTheFactsInTheseWords once.
class TextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextTest, SaysTheFactsInTheseWords) {
    EXPECT_EQ(GetParam().made.toStdString(), GetParam().text);
}

// Tests are named by position, e.g. reason/TextTest.SaysTheFactsInTheseWords/3 for the fourth
// reason case; the expected sentences hold spaces and punctuation that a test name may not
// contain.
std::string caseName(const ::testing::TestParamInfo<TextCase>& info) {
    return std::to_string(info.index);
}

// ---- Why an open or a save failed: one lower-case clause, the system's words last -------

using Kind = FileErrorKind;
using Name = NameProblem::Kind;

// Cases pass either a FileError or a CharacterProblem, so both must convert to Failure. A TooShort
// error with ByteCount{40, 77} is expected to read "(40 of 77 bytes)", the first count being what
// was there and the second what was needed.
TextCase reasonCase(const Failure& failure, std::string text) {
    return {texts::reason(failure), std::move(text)};
}

// The cases fix how the parts combine: system words follow a colon, byte counts sit in
// parentheses, and a failed write with both puts the counts first. A missing SystemError drops the
// colon clause, so a ReadFailed carries its counts in "(it ended after 20 of 75 bytes)". The write
// flag is true only for the write, flush and close cases.
INSTANTIATE_TEST_SUITE_P(
    reason, TextTest,
    ::testing::Values(
        reasonCase(FileError{Kind::CannotOpen,
                             SystemError{SystemError::Kind::Failed, EACCES, "Permission denied"},
                             false,
                             {}},
                   "the file could not be opened: Permission denied"),
        reasonCase(FileError{Kind::CannotOpen,
                             SystemError{SystemError::Kind::Failed, ENOENT,
                                         "No such file or directory"},
                             false,
                             {}},
                   "the file could not be opened: No such file or directory"),
        reasonCase(FileError{Kind::TooShort, std::nullopt, false, ByteCount{40, 77}},
                   "the file is too short to hold a character (40 of 77 bytes)"),
        reasonCase(FileError{Kind::NotRegularFile, std::nullopt, false, {}},
                   "the path does not name a regular file"),
        reasonCase(FileError{Kind::ReadFailed,
                             SystemError{SystemError::Kind::Failed, EIO, "Input/output error"},
                             false,
                             {}},
                   "the file could not be read: Input/output error"),
        reasonCase(FileError{Kind::ReadFailed, std::nullopt, false, ByteCount{20, 75}},
                   "the file could not be read (it ended after 20 of 75 bytes)"),
        reasonCase(FileError{Kind::WriteFailed,
                             SystemError{SystemError::Kind::Failed, ENOSPC,
                                         "No space left on device"},
                             true,
                             {}},
                   "the file could not be written: No space left on device"),
        reasonCase(FileError{Kind::WriteFailed,
                             SystemError{SystemError::Kind::Failed, EIO, "Input/output error"},
                             true, ByteCount{10, 77}},
                   "the file could not be written (after 10 of 77 bytes): Input/output error"),
        reasonCase(FileError{Kind::WriteFailed, std::nullopt, true, ByteCount{10, 77}},
                   "the file could not be written (the system stopped after 10 of 77 bytes)"),
        reasonCase(FileError{Kind::FlushFailed,
                             SystemError{SystemError::Kind::Failed, EIO, "Input/output error"},
                             true,
                             {}},
                   "the changes could not be flushed to storage: Input/output error"),
        reasonCase(FileError{Kind::CloseFailed,
                             SystemError{SystemError::Kind::Failed, EIO, "Input/output error"},
                             true,
                             {}},
                   "the file could not be closed: Input/output error"),
        // The page's words in place of the system's.
        reasonCase(FileError{Kind::CannotOpen,
                             SystemError{SystemError::Kind::Failed, EACCES,
                                         texts::kBrowserRefusedWriting.toStdString()},
                             false,
                             {}},
                   "the file could not be opened: the browser was not given leave to write to it"),
        reasonCase(FileError{Kind::ReadFailed,
                             SystemError{SystemError::Kind::Failed, EIO,
                                         texts::kFileChangedSinceChosen.toStdString()},
                             false,
                             {}},
                   "the file could not be read: the file was changed or taken away since it was "
                   "chosen"),
        reasonCase(CharacterProblem{NameProblem{Name::NoByteFor, 0, U'\0'}},
                   "the character cannot be saved: the name contains a 0 byte"),
        reasonCase(CharacterProblem{NameProblem{Name::TooLong, 15}},
                   "the character cannot be saved: the name is 15 bytes long, at most 14 fit"),
        reasonCase(CharacterProblem{ItemCodeProblem{8, 128}},
                   "the character cannot be saved: item slot 8 holds code 128, codes go up to "
                   "127")),
    caseName);

// ---- A field that cannot be saved: its caption and what is wrong -------------------------

using Wrong = FieldProblem;

// Only the clause that names the field and its fault varies, so the fixed frame is written once
// here. Each made message must open with "The character was not saved: ", end that clause with a
// period, then add a blank line and "The file was not changed."
TextCase fieldCase(const FieldProblem& problem, const std::string& what) {
    // The made text comes from texts::fieldNotSaved alone, so the frame is checked as part of
    // every case.
    return {texts::fieldNotSaved(problem),
            "The character was not saved: " + what + ".\n\nThe file was not changed."};
}

// Bounds come from each problem's own value, so -32768, 255 and the 32-bit limits show as given.
// The LL suffix makes -2147483648 a long long literal whatever the width of int or long. A name
// that is too long reads "longer than 14 characters" without its length, unlike the reason text,
// which gives both 15 and 14.
INSTANTIATE_TEST_SUITE_P(
    fieldNotSaved, TextTest,
    ::testing::Values(
        fieldCase({QStringLiteral("Gold"), Wrong::NotANumber{}}, "Gold is not a number"),
        fieldCase({QStringLiteral("Hit Points (Max)"), Wrong::BelowSmallest{-32768}},
                  "Hit Points (Max) is below the smallest value it can hold (-32768)"),
        fieldCase({QStringLiteral("Experience"), Wrong::BelowSmallest{-2147483648LL}},
                  "Experience is below the smallest value it can hold (-2147483648)"),
        fieldCase({QStringLiteral("Uses"), Wrong::AboveLargest{255}},
                  "Uses is above the largest value it can hold (255)"),
        fieldCase({QStringLiteral("Gold"), Wrong::AboveLargest{2147483647}},
                  "Gold is above the largest value it can hold (2147483647)"),
        fieldCase({QStringLiteral("Name"), Wrong::BadName{{Name::NoByteFor, 0, U'\u4e2d'}}},
                  "Name holds the character \"\u4e2d\", which a character file cannot store"),
        fieldCase({QStringLiteral("Name"), Wrong::BadName{{Name::TooLong, 15}}},
                  "Name is longer than 14 characters"),
        fieldCase({QStringLiteral("Item #5"), Wrong::NamesNoItem{QStringLiteral("Excalibur")}},
                  "Item #5 names no item (\"Excalibur\")")),
    caseName);

}  // namespace
}  // namespace dunmarrow::testing
