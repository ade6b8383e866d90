#include "pictures.h"

namespace pictures {

QPixmap banner(qreal devicePixelRatio) {
    QIcon sizes;
    sizes.addFile(QStringLiteral(":/art/banner.xpm"), kBannerSize);
    sizes.addFile(QStringLiteral(":/art/banner@2x.xpm"), kBannerSize * 2);
    return sizes.pixmap(kBannerSize, devicePixelRatio);
}

QIcon applicationIcon() {
    QIcon icon;
    icon.addFile(QStringLiteral(":/art/icon.xpm"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/art/icon@2x.xpm"), QSize(64, 64));
    return icon;
}

}  // namespace pictures
