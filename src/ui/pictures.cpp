#include "pictures.h"

// The pictures as scripts/make-art writes them. Compiled in, they are read without looking for
// an image format plugin, which would cost start-up time and memory.
#include "art/banner.xpm"
#include "art/banner@2x.xpm"
#include "art/icon.xpm"
#include "art/icon@2x.xpm"

namespace dunmarrow::pictures {

QPixmap banner(qreal devicePixelRatio) {
    // Only the picture needed is read.
    if (devicePixelRatio <= 1.0) {
        return QPixmap(banner_xpm);
    }
    QPixmap large(banner_2x_xpm);
    if (!qFuzzyCompare(devicePixelRatio, 2.0)) {
        // The large picture is drawn at twice the banner's size in the window.
        large = large.scaled((QSizeF(large.size()) * (devicePixelRatio / 2.0)).toSize(),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    large.setDevicePixelRatio(devicePixelRatio);
    return large;
}

QIcon applicationIcon() {
    QIcon icon(QPixmap{icon_xpm});
    icon.addPixmap(QPixmap(icon_2x_xpm));
    return icon;
}

}  // namespace dunmarrow::pictures
