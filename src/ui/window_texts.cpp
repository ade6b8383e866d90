/*
 * Turns the codec's failure facts and the form's field problems into the lower-case clauses and
 * whole messages the window shows. The public reason() and fieldNotSaved() pick an overload here
 * with std::visit, so each alternative of Failure, CharacterProblem and FieldProblem's `why` needs
 * a matching reason() or whatIsWrong(). A file reason is built in three parts: what failed, how
 * far it got in parentheses, then the system's own words after a colon.
 */
#include "window_texts.h"

#include "field_problem.h"

namespace dunmarrow::texts {

namespace {

QString bytes(const ByteCount& count) {
    return QStringLiteral("%1 of %2 bytes").arg(count.done).arg(count.total);
}

QString whatFailed(FileErrorKind kind) {
    switch (kind) {
        case FileErrorKind::CannotOpen:
            return QStringLiteral("the file could not be opened");
        case FileErrorKind::NotRegularFile:
            return QStringLiteral("the path does not name a regular file");
        case FileErrorKind::TooShort:
            return QStringLiteral("the file is too short to hold a character");
        case FileErrorKind::ReadFailed:
            return QStringLiteral("the file could not be read");
        case FileErrorKind::WriteFailed:
            return QStringLiteral("the file could not be written");
        case FileErrorKind::FlushFailed:
            return QStringLiteral("the changes could not be flushed to storage");
        case FileErrorKind::CloseFailed:
            return QStringLiteral("the file could not be closed");
    }
    // Reached only for a kind outside the listed cases, so every value still gets a clause.
    return QStringLiteral("the file could not be used");
}

// How far the record got, in words; empty when the error gives no count.
QString whereItStopped(const FileError& error) {
    // Without a count the clause is empty, and reason() then adds no parentheses at all.
    if (!error.progress) {
        return {};
    }
    // For a failed write of 10 of 20 bytes, this gives "the system stopped after 10 of 20 bytes"
    // when no system error came with it, and "after 10 of 20 bytes" when one did.
    const bool systemSaidNothing = !error.system;
    switch (error.kind) {
        case FileErrorKind::TooShort:
            return bytes(*error.progress);
        case FileErrorKind::ReadFailed:
            return QStringLiteral("it ended after ") + bytes(*error.progress);
        case FileErrorKind::WriteFailed:
            return (systemSaidNothing ? QStringLiteral("the system stopped after ")
                                      : QStringLiteral("after ")) +
                   bytes(*error.progress);
        default:
            return {};
    }
}

QString reason(const FileError& error) {
    QString text = whatFailed(error.kind);
    // With a count and system words, a failed write reads "the file could not be written (after 10
    // of 20 bytes): No space left on device".
    if (const QString where = whereItStopped(error); !where.isEmpty()) {
        text += QStringLiteral(" (%1)").arg(where);
    }
    if (error.system && !error.system->message.empty()) {
        text += QStringLiteral(": ") + QString::fromStdString(error.system->message);
    }
    return text;
}

// What is wrong with a name typed into the name field, said after its caption.
QString whatIsWrong(const NameProblem& problem) {
    switch (problem.kind) {
        case NameProblem::Kind::TooLong:
            return QStringLiteral("is longer than %1 characters").arg(kMaxNameBytes);
        case NameProblem::Kind::NoByteFor:
            // The offending letter is one code point, so it is made from exactly one UCS-4 value.
            return QStringLiteral("holds the character \"%1\", which a character file cannot store")
                .arg(QString::fromUcs4(&problem.letter, 1));
    }
    return QStringLiteral("cannot be stored");
}

QString reason(const NameProblem& problem) {
    switch (problem.kind) {
        case NameProblem::Kind::TooLong:
            return QStringLiteral("the name is %1 bytes long, at most %2 fit")
                .arg(problem.length)
                .arg(kMaxNameBytes);
        case NameProblem::Kind::NoByteFor:
            // A letter of 0 is worded as a byte and not quoted, because the quoted text would show
            // nothing.
            if (problem.letter == 0) {
                return QStringLiteral("the name contains a 0 byte");
            }
            return QStringLiteral("the name ") + whatIsWrong(problem);
    }
    return QStringLiteral("the name cannot be stored");
}

QString reason(const ItemCodeProblem& problem) {
    return QStringLiteral("item slot %1 holds code %2, codes go up to %3")
        .arg(problem.slot)
        .arg(problem.code)
        .arg(int{kHighestItemCode});
}

QString reason(const CharacterProblem& problem) {
    // The visit picks the NameProblem or ItemCodeProblem overload by the problem's alternative,
    // and the prefix is put before either one.
    return QStringLiteral("the character cannot be saved: ") +
           std::visit([](const auto& facts) { return reason(facts); }, problem);
}

// What is wrong with a field's text, said after its caption.
QString whatIsWrong(const FieldProblem::NotANumber&) {
    return QStringLiteral("is not a number");
}

QString whatIsWrong(const FieldProblem::BelowSmallest& below) {
    return QStringLiteral("is below the smallest value it can hold (%1)").arg(below.limit);
}

QString whatIsWrong(const FieldProblem::AboveLargest& above) {
    return QStringLiteral("is above the largest value it can hold (%1)").arg(above.limit);
}

QString whatIsWrong(const FieldProblem::BadName& name) {
    return whatIsWrong(name.problem);
}

QString whatIsWrong(const FieldProblem::NamesNoItem& list) {
    return QStringLiteral("names no item (\"%1\")").arg(list.text);
}

}  // namespace

QStringList characterFileFilters() {
    QStringList filters;
    // The game is printed as its number, and the suffix is a string_view, so its size is given
    // rather than relying on a terminating null.
    for (const auto& [game, suffix] : kCharacterFileSuffixes) {
        filters << QStringLiteral("Dunmarrow %1 (*.%2)")
                       .arg(static_cast<int>(game))
                       .arg(QString::fromLatin1(suffix.data(),
                                                static_cast<qsizetype>(suffix.size())));
    }
    return filters;
}

QString reason(const Failure& failure) {
    return std::visit([](const auto& facts) { return reason(facts); }, failure);
}

QString fieldNotSaved(const FieldProblem& problem) {
    // Both arguments go into one arg() call, which fills %1 and %2 in a single pass, so a '%' in
    // the caption is not substituted again; e.g. caption "Gold" with NotANumber gives "...not
    // saved: Gold is not a number."
    return QStringLiteral("The character was not saved: %1 %2.\n\nThe file was not changed.")
        .arg(problem.field,
             std::visit([](const auto& why) { return whatIsWrong(why); }, problem.why));
}

}  // namespace dunmarrow::texts
