#pragma once

#include <QString>

#include "async_file_access.h"

namespace dunmarrow {

// A character file the player chose or dropped: what the window calls it (on the desktop its
// path, in a web page the file's own name, whose end also tells the game), and where the file
// calls find it (the path, or the page's number for the file).
struct CharacterFile {
    QString name;
    FileKey key;
};

}  // namespace dunmarrow
