// The words of the failure messages, made from the facts that the codec and the form report.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "character_form.h"
#include "window_texts.h"

namespace dunmarrow::testing {
namespace {

// ---- Why an open or a save failed ------------------------------------------------------

struct ReasonCase {
    Failure failure;
    std::string text;
};

void PrintTo(const ReasonCase& c, std::ostream* out) {
    *out << c.text;
}

class ReasonTest : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(ReasonTest, IsOneLowerCaseSentenceWithTheSystemReason) {
    EXPECT_EQ(texts::reason(GetParam().failure).toStdString(), GetParam().text);
}

using Kind = FileErrorKind;
using Problem = CharacterProblem::Kind;

INSTANTIATE_TEST_SUITE_P(
    ui, ReasonTest,
    ::testing::Values(
        ReasonCase{FileError{Kind::CannotOpen, EACCES, "Permission denied", false, {}},
                   "the file could not be opened: Permission denied"},
        ReasonCase{FileError{Kind::CannotOpen, ENOENT, "No such file or directory", false, {}},
                   "the file could not be opened: No such file or directory"},
        ReasonCase{FileError{Kind::TooShort, 0, "", false, ByteCount{40, 77}},
                   "the file is too short to hold a character (40 of 77 bytes)"},
        ReasonCase{FileError{Kind::NotRegularFile, 0, "", false, {}},
                   "the path does not name a regular file"},
        ReasonCase{FileError{Kind::ReadFailed, EIO, "Input/output error", false, {}},
                   "the file could not be read: Input/output error"},
        ReasonCase{FileError{Kind::ReadFailed, 0, "", false, ByteCount{20, 75}},
                   "the file could not be read (it ended after 20 of 75 bytes)"},
        ReasonCase{FileError{Kind::WriteFailed, ENOSPC, "No space left on device", true, {}},
                   "the file could not be written: No space left on device"},
        ReasonCase{FileError{Kind::WriteFailed, EIO, "Input/output error", true, ByteCount{10, 77}},
                   "the file could not be written (after 10 of 77 bytes): Input/output error"},
        ReasonCase{FileError{Kind::WriteFailed, 0, "", true, ByteCount{10, 77}},
                   "the file could not be written (the system stopped after 10 of 77 bytes)"},
        ReasonCase{FileError{Kind::FlushFailed, EIO, "Input/output error", true, {}},
                   "the changes could not be flushed to storage: Input/output error"},
        ReasonCase{FileError{Kind::CloseFailed, EIO, "Input/output error", true, {}},
                   "the file could not be closed: Input/output error"},
        ReasonCase{CharacterProblem{Problem::NameHasZeroByte},
                   "the character cannot be saved: the name contains a 0 byte"},
        ReasonCase{CharacterProblem{Problem::NameTooLong, 0, 15},
                   "the character cannot be saved: the name is 15 bytes long, at most 14 fit"},
        ReasonCase{CharacterProblem{Problem::ItemCodeTooHigh, 8, 128},
                   "the character cannot be saved: item slot 8 holds code 128, codes go up to "
                   "127"}),
    [](const auto& info) { return std::to_string(info.index); });

// ---- A field that cannot be saved -------------------------------------------------------

struct FieldCase {
    FieldProblem problem;
    std::string text;
};

void PrintTo(const FieldCase& c, std::ostream* out) {
    *out << c.text;
}

class FieldNotSavedTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldNotSavedTest, NamesTheFieldAndWhatIsWrong) {
    EXPECT_EQ(texts::fieldNotSaved(GetParam().problem).toStdString(), GetParam().text);
}

using Wrong = FieldProblem::Kind;
const std::string kNotChanged = ".\n\nThe file was not changed.";

INSTANTIATE_TEST_SUITE_P(
    ui, FieldNotSavedTest,
    ::testing::Values(
        FieldCase{{QStringLiteral("Gold"), Wrong::NotANumber},
                  "The character was not saved: Gold is not a number" + kNotChanged},
        FieldCase{{QStringLiteral("Hit Points (Max)"), Wrong::BelowSmallest, -32768},
                  "The character was not saved: Hit Points (Max) is below the smallest value it "
                  "can hold (-32768)" +
                      kNotChanged},
        FieldCase{{QStringLiteral("Uses"), Wrong::AboveLargest, 255},
                  "The character was not saved: Uses is above the largest value it can hold "
                  "(255)" +
                      kNotChanged},
        FieldCase{{QStringLiteral("Name"), Wrong::NoByteFor, 0, QStringLiteral("\u4e2d")},
                  "The character was not saved: Name holds the character \"\u4e2d\", which a "
                  "character file cannot store" +
                      kNotChanged},
        FieldCase{{QStringLiteral("Name"), Wrong::NameTooLong, 14},
                  "The character was not saved: Name is longer than 14 characters" + kNotChanged},
        FieldCase{
            {QStringLiteral("Item #5"), Wrong::NamesNoItem, 0, QStringLiteral("Excalibur")},
            "The character was not saved: Item #5 names no item (\"Excalibur\")" + kNotChanged}),
    [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace dunmarrow::testing
