#pragma once

#include <QDate>
#include <QDir>
#include <QString>
#include <QStringList>

#include "codec.h"
#include "field_problem.h"
#include "product.h"

// The exact texts the window shows, made of the facts of the product, the codec and the form.
namespace dunmarrow::texts {

inline const QString kProgramTitle = QStringLiteral(DUNMARROW_NAME);
inline const QString kOpenDialogTitle = QStringLiteral("Open a Character");
inline const QString kSupportAddress = QStringLiteral(DUNMARROW_SUPPORT_ADDRESS);
inline const QString kAuthorLine =
    QStringLiteral("%1, by the %1 team <" DUNMARROW_CONTACT_ADDRESS ">").arg(kProgramTitle);

// The day the editor for the third game's characters was promised for.
inline const QDate kPromisedDate{1999, 5, 5};

// The open dialog's kinds of file, one for each game's suffix, e.g. "Dunmarrow 1 (*.tpw)".
QStringList characterFileFilters();

inline QString loadFailure() {
    return QStringLiteral(
               "There was an error loading this character.  If you'd like it fixed, E-Mail your "
               "character file to %1, and we'll fix it right away.")
        .arg(kSupportAddress);
}

// The details under the load failure: which file, and why. Paths are shown as the system
// writes them (back slashes on Windows).
inline QString loadFailureDetails(const QString& path, const QString& reason) {
    return QStringLiteral("The character in \"%1\" could not be loaded: %2.")
        .arg(QDir::toNativeSeparators(path), reason);
}

inline QString about(QDate today) {
    return kAuthorLine + QStringLiteral(
                             "\n\nBeta Version.  This version does not yet edit Dunmarrow III "
                             "characters.  That'll be coming in %1 days.")
                             .arg(today.daysTo(kPromisedDate));
}

// In the page, what stands in for the system's words where the browser refused to write to a
// file, and where a file was changed or taken away after it was chosen.
inline const QString kBrowserRefusedWriting =
    QStringLiteral("the browser was not given leave to write to it");
inline const QString kFileChangedSinceChosen =
    QStringLiteral("the file was changed or taken away since it was chosen");

// Why an open or a save failed, as one lower-case clause with the system's own words at the
// end, e.g. "the file could not be opened: No such file or directory".
QString reason(const Failure& failure);

// Save refused because a field cannot be stored.
QString fieldNotSaved(const FieldProblem& problem);

// Save failed while the file was opened, read or written.
inline QString saveFailed(const QString& path, const QString& reason, bool fileMayBeChanged) {
    return QStringLiteral("The character could not be saved to \"%1\": %2.\n\n%3")
        .arg(QDir::toNativeSeparators(path), reason,
             fileMayBeChanged ? QStringLiteral("The file may be damaged: keep a copy of it.")
                              : QStringLiteral("The file was not changed."));
}

}  // namespace dunmarrow::texts
