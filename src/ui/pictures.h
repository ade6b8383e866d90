#pragma once

#include <QIcon>
#include <QPixmap>

// The program's pictures, drawn by scripts/make-art and compiled in. Each comes in two sizes, so
// that it stays sharp on a screen of device pixel ratio 2.
namespace dunmarrow::pictures {

// The title banner for a screen of the given device pixel ratio: the picture at ratio 1 or below,
// the one drawn twice as large at ratio 2, scaled from that one at any other ratio.
QPixmap banner(qreal devicePixelRatio);

// The program's icon, 32x32 and 64x64.
QIcon applicationIcon();

}  // namespace dunmarrow::pictures
