// Linked into the editor's own main() to show that the window draws the text of its fields where
// it runs, with no option given: once the window is first shown, a character file made here is
// dropped onto it, as a player drops one from the file manager; when it has loaded, the window is
// drawn and read back from the screen, and the dark pixels inside the name field are counted,
// against the same field before the file was loaded. Prints one line and ends the program:
//   name-drawn: <the name>, <the counts>     status 0
//   FAIL: <what went wrong>                  status 1
// DUNMARROW_TEXT_GRAB=FILE.png also keeps the window as it was read back.

#include <QApplication>
#include <QCoreApplication>
#include <QDropEvent>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>
#include <cstdio>

#include "field_facts.h"
#include "format_facts.h"
#include "record_builder.h"

namespace {

using dunmarrow::testing::Field;
using dunmarrow::testing::fieldFact;
using dunmarrow::testing::kGameTwo;
using dunmarrow::testing::kNameFieldBytes;

// A name with plenty of ink, shorter than the field's 14 characters.
constexpr char kName[] = "WMWMWMWM";
// Fewer dark pixels than this more than the empty field had means the name was not drawn: a
// name of eight wide capitals in any legible font leaves several hundred.
constexpr int kLeastInk = 40;

void finish(int status, const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
    QCoreApplication::exit(status);
}

// A file of the second game holding a character named kName and nothing else.
bool writeCharacter(const QString& path) {
    QByteArray bytes(static_cast<int>(kGameTwo.recordSize), '\0');
    static_assert(sizeof kName <= kNameFieldBytes);
    dunmarrow::testing::putName(bytes, kName);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The window as the screen shows it: drawn now, then read back from the screen.
QImage readBack(QMainWindow* window) {
    window->repaint();
    return window->screen()->grabWindow(window->winId()).toImage();
}

// Dark pixels, and light ones, inside the name field's frame (a few pixels in from its edge, so
// that no style's border counts), in a picture of the whole window.
struct Ink {
    int dark = 0;
    int light = 0;
};

Ink inkInField(const QImage& shot, const QMainWindow* window, const QLineEdit* field) {
    const qreal ratio = shot.devicePixelRatio();
    const QRect inside =
        QRect(field->mapTo(window, QPoint(0, 0)), field->size()).adjusted(3, 3, -3, -3);
    const QRect pixels(QPoint(qRound(inside.left() * ratio), qRound(inside.top() * ratio)),
                       QPoint(qRound(inside.right() * ratio), qRound(inside.bottom() * ratio)));
    Ink ink;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            if (!shot.valid(x, y)) {
                continue;
            }
            const int grey = qGray(shot.pixel(x, y));
            ink.dark += grey < 96 ? 1 : 0;
            ink.light += grey > 192 ? 1 : 0;
        }
    }
    return ink;
}

class TextDrawnProbe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWindow*>(watched);
        if (!started_ && event->type() == QEvent::Expose && window != nullptr &&
            window->isTopLevel() && window->isExposed()) {
            started_ = true;
            // Queued, so that the window has handled its first expose and shows itself drawn.
            QMetaObject::invokeMethod(this, &TextDrawnProbe::dropCharacter, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void dropCharacter() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* main = qobject_cast<QMainWindow*>(widget)) {
                window_ = main;
            }
        }
        const QString name = QString::fromStdString(fieldFact(Field::Name).widget);
        field_ = window_ != nullptr ? window_->findChild<QLineEdit*>(name) : nullptr;
        if (field_ == nullptr) {
            finish(1, QStringLiteral("FAIL: no window with a name field"));
            return;
        }
        const QString path = folder_.filePath(QStringLiteral("ink.tw"));
        if (!folder_.isValid() || !writeCharacter(path)) {
            finish(1, QStringLiteral("FAIL: could not write the character file"));
            return;
        }
        empty_ = inkInField(readBack(window_), window_, field_);

        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        // Entering makes the field the drag's target, which the move and the drop then go to.
        const QPoint target = field_->rect().center();
        QDragEnterEvent enter(target, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(field_, &enter);
        QDragMoveEvent move(target, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(field_, &move);
        QDropEvent drop(target, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(field_, &drop);
        if (!drop.isAccepted()) {
            finish(1, QStringLiteral("FAIL: the window refused the dropped character file"));
            return;
        }
        // The window opens a dropped file once the drop is over: after that, look.
        QMetaObject::invokeMethod(this, &TextDrawnProbe::look, Qt::QueuedConnection);
    }

    void look() {
        if (field_->text() != QLatin1String(kName)) {
            finish(1,
                   QStringLiteral("FAIL: the dropped character was not loaded (name field: \"%1\")")
                       .arg(field_->text()));
            return;
        }
        const QImage shot = readBack(window_);
        const QString grab = qEnvironmentVariable("DUNMARROW_TEXT_GRAB");
        if (!grab.isEmpty() && !shot.save(grab)) {
            finish(1, QStringLiteral("FAIL: could not save the grab to %1").arg(grab));
            return;
        }
        const Ink loaded = inkInField(shot, window_, field_);
        const QString counts = QStringLiteral(
                                   "%1 dark pixels in the name field, %2 before loading, "
                                   "%3 light ones")
                                   .arg(loaded.dark)
                                   .arg(empty_.dark)
                                   .arg(loaded.light);
        // A field read back as mostly dark is no field at all: the screen could not be read.
        if (empty_.light <= empty_.dark) {
            finish(1, QStringLiteral("FAIL: the empty name field is not light (%1)").arg(counts));
        } else if (loaded.dark - empty_.dark < kLeastInk) {
            finish(1, QStringLiteral("FAIL: the name \"%1\" is not drawn: %2").arg(kName, counts));
        } else {
            finish(0, QStringLiteral("name-drawn: \"%1\", %2").arg(kName, counts));
        }
    }

    bool started_ = false;
    QTemporaryDir folder_;
    QMainWindow* window_ = nullptr;
    QLineEdit* field_ = nullptr;
    Ink empty_;
};

// Runs as the application object is made, before the program's own code shows anything.
void installProbe() {
    qApp->installEventFilter(new TextDrawnProbe(qApp));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
