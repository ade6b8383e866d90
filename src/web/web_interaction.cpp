#include "web_interaction.h"

#include "browser_files.h"

namespace dunmarrow::web {

QString WebInteraction::chooseCharacterFile() {
    return pickCharacterFile();
}

}  // namespace dunmarrow::web
