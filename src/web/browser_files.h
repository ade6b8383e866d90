#pragma once

#include <QString>

#include "file_access.h"

namespace dunmarrow::web {

// Whether Open keeps a handle of the chosen file that Save writes through (the File System
// Access API); otherwise Save hands the edited file to the browser as a download.
bool browserKeepsFileHandles();

// Shows the browser's own file picker, filtered to the character files' suffixes where the
// browser can filter, and returns the chosen file's name; an empty text when it was cancelled.
// The name is the path that the file calls below take.
QString pickCharacterFile();

// The file calls on the files chosen in the picker. A name chosen last is read from the file
// chosen; once a load has read it through it is the file of that name that Save writes into, and
// a choice that fails to load leaves that as it was.
FileAccess& browserFileAccess();

}  // namespace dunmarrow::web
