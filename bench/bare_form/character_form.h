#pragma once

// The character's form with nothing behind it, for bench/startup_form.cpp: the widgets of
// character_form.ui and nothing more, under the name main_window.ui gives the window's central
// widget. Only that program's include path finds this header instead of the editor's own.

#include <QWidget>

#include "ui_character_form.h"

namespace dunmarrow {

class CharacterForm : public QWidget {
public:
    explicit CharacterForm(QWidget* parent = nullptr) : QWidget(parent) { widgets_.setupUi(this); }

private:
    Ui::CharacterForm widgets_;
};

}  // namespace dunmarrow
