#pragma once

#include "user_interaction.h"

namespace dunmarrow::web {

// The window's questions in a web page: the browser's own file picker for Open, and message
// boxes that are the page's, centred on it as the window is and modal to the whole program.
class WebInteraction final : public UserInteraction {
public:
    void chooseCharacterFile(Chosen chosen) override;
    void showMessage(QMessageBox::Icon icon, const QString& text, const QString& details,
                     Closed closed) override;
    QDate today() const override;
};

}  // namespace dunmarrow::web
