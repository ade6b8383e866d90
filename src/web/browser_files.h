#pragma once

#include <QString>

#include "file_access.h"

class QWidget;

namespace dunmarrow::web {

// Shows the browser's own file picker, filtered to the character files' suffixes where the
// browser can filter, and returns the chosen file's name; an empty text when it was cancelled.
// The name is the path that the file calls below take.
QString pickCharacterFile();

// The file calls on the files chosen in the picker. A name chosen last is read from the file
// chosen; once a load has read it through it is the file of that name that Save writes into, and
// a choice that fails to load leaves that as it was.
FileAccess& browserFileAccess();

// A file dragged from the player's desktop and dropped onto the page's window reaches `window`
// as a drop of its name, as if it had been chosen in the picker; the window takes it or refuses
// it as the desktop's does. The window must live as long as the page.
void passDroppedFilesTo(QWidget& window);

}  // namespace dunmarrow::web
