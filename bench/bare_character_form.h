#pragma once

// The character's form with nothing behind it, for bench/startup_form.cpp: the widgets of
// character_form.ui and nothing more, under the class name main_window.ui gives the window's
// central widget. That program's copy of main_window.ui names this header for it
// (bench/CMakeLists.txt).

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
