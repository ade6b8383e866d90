// The window on a screen of device pixel ratio 2 (run with QT_SCALE_FACTOR=2): the pictures are
// drawn from their large versions, pixel for pixel.

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QTest>

#include "main_window.h"
#include "product.h"
#include "test_support.h"

// The large pictures as scripts/make-art drew them.
#include "art/banner@2x.xpm"
#include "art/icon@2x.xpm"

class HighDpiTest : public WindowTestCase {
    Q_OBJECT

private slots:
    void initTestCase();

    void bannerIsDrawnFromTheLargePicture_data();
    void bannerIsDrawnFromTheLargePicture();
    void iconHasTheLargeSize();
};

void HighDpiTest::initTestCase() {
    QCOMPARE(qApp->devicePixelRatio(), 2.0);  // set by the test's environment
}

void HighDpiTest::bannerIsDrawnFromTheLargePicture_data() {
    QTest::addColumn<bool>("shown");
    QTest::newRow("before the window shows") << false;
    QTest::newRow("shown") << true;
}

void HighDpiTest::bannerIsDrawnFromTheLargePicture() {
    QFETCH(bool, shown);
    if (shown) {
        editor_->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor_->window.get()));
    }
    QLabel* banner = child<QLabel>(editor_->window.get(), kBanner);
    const QPixmap picture = banner->pixmap();
    QCOMPARE(picture.devicePixelRatio(), 2.0);
    QCOMPARE(picture.size(), QSize(2 * DUNMARROW_BANNER_WIDTH, 2 * DUNMARROW_BANNER_HEIGHT));

    // Drawn on the screen: the large picture exactly, centred in the label, nothing cut off.
    QImage large = QImage(banner_2x_xpm).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(large.size(), QSize(2 * DUNMARROW_BANNER_WIDTH, 2 * DUNMARROW_BANNER_HEIGHT));
    large.setDevicePixelRatio(2.0);
    const QRect place = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter,
                                            QSize(DUNMARROW_BANNER_WIDTH, DUNMARROW_BANNER_HEIGHT),
                                            banner->contentsRect());
    QVERIFY(banner->contentsRect().contains(place));
    const QImage drawn = banner->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(drawn.copy(QRect(place.topLeft() * 2, place.size() * 2)), large);
}

void HighDpiTest::iconHasTheLargeSize() {
    const QPixmap icon = editor_->window->windowIcon().pixmap(QSize(32, 32), 2.0);
    QCOMPARE(icon.size(), QSize(64, 64));
    QImage large = QImage(icon_2x_xpm).convertToFormat(QImage::Format_ARGB32);
    large.setDevicePixelRatio(2.0);
    QCOMPARE(icon.toImage().convertToFormat(QImage::Format_ARGB32), large);
}

QTEST_MAIN(HighDpiTest)
#include "high_dpi_test.moc"
