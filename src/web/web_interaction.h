#pragma once

#include "user_interaction.h"

namespace dunmarrow::web {

// The window's questions in a web page: the browser's own file picker for Open; the message
// boxes and the date as on the desktop (their exec() waits through Asyncify).
class WebInteraction : public DesktopInteraction {
public:
    using DesktopInteraction::DesktopInteraction;

    QString chooseCharacterFile() override;
};

}  // namespace dunmarrow::web
