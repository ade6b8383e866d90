#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

// The window's colours: yellow captions on black, and the grey of an inactive uses column.
namespace dunmarrow::colours {

inline const QColor kCaption{255, 255, 0};
inline const QColor kInactiveColumn{192, 192, 192};

inline void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

}  // namespace dunmarrow::colours
