#pragma once

#include "async_file_access.h"
#include "user_interaction.h"

namespace dunmarrow {
class MainWindow;
}

namespace dunmarrow::web {

// Shows the browser's own file picker, filtered to the character files' suffixes where the
// browser can filter; `chosen` gets the file chosen, as the page's number for it and its name,
// or nothing when the choice was cancelled.
void pickCharacterFile(UserInteraction::Chosen chosen);

// The file calls on the files the page was given (chosen in the picker or dropped), by the
// page's number for them; each answers once the browser's promise has settled.
AsyncFileAccess& browserFileAccess();

// A file dragged from the player's desktop and dropped onto the page's window is opened by the
// window as if it had been chosen in the picker. The window must live as long as the page.
void passDroppedFilesTo(MainWindow& window);

// The window's element in the page says whether the editor waits for the browser (aria-busy).
void showBusy(bool busy);

}  // namespace dunmarrow::web
