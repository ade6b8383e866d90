// Draws the window with a game-2 character opened into a PNG file, for the README.
// Usage: dunmarrow-screenshot OUTPUT.png (needs a display, e.g. under xvfb-run).

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include "codec.h"
#include "main_window.h"
#include "system_path.h"

namespace {

// Opens the prepared file and shows nothing else.
class PreparedFile : public dunmarrow::UserInteraction {
public:
    explicit PreparedFile(QString path) : path_(std::move(path)) {}
    void chooseCharacterFile(Chosen chosen) override {
        chosen(dunmarrow::CharacterFile{path_, dunmarrow::systemPath(path_)});
    }
    void showMessage(QMessageBox::Icon, const QString& text, const QString&,
                     Closed closed) override {
        qWarning("%s", qPrintable(text));
        if (closed) {
            closed();
        }
    }
    QDate today() const override { return QDate::currentDate(); }

private:
    QString path_;
};

dunmarrow::Character sampleCharacter() {
    dunmarrow::Character hero;
    hero.name = "Aldric";
    hero.experience = 48213;
    hero.gold = 1250;
    hero.hitPointsMax = 92;
    hero.hitPointsCurrent = 86;
    hero.spellPointsMax = 40;
    hero.spellPointsCurrent = 35;
    hero.items = {3, 11, 13, 17, 1, 8, 22, 76};
    hero.uses = {255, 255, 255, 255, 12, 255, 40, 255};
    return hero;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2) {
        qCritical("usage: dunmarrow-screenshot OUTPUT.png");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("aldric.tw"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(
            QByteArray(static_cast<int>(dunmarrow::recordSize(dunmarrow::Game::Two)), '\0')) < 0) {
        return 1;
    }
    file.close();
    if (!dunmarrow::saveCharacter(dunmarrow::systemPath(path), dunmarrow::Game::Two,
                                  sampleCharacter())
             .ok()) {
        return 1;
    }

    dunmarrow::MainWindow window(
        [&path](QWidget*) { return std::make_unique<PreparedFile>(path); });
    window.findChild<QAction*>(QStringLiteral("mnuOpen"))->trigger();
    window.show();
    int status = 1;
    QTimer::singleShot(500, [&] {
#ifdef Q_OS_WIN
        // Qt's modern Windows style leaves the item lists' frames and arrows out of a widget's
        // grab; the screen shows them: read back what it shows.
        const QPixmap shot = window.screen()->grabWindow(window.winId());
#else
        const QPixmap shot = window.grab();
#endif
        status = shot.save(output) ? 0 : 1;
        QApplication::quit();
    });
    QApplication::exec();
    return status;
}
