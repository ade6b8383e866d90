#include <QApplication>

#include <memory>

#include "desktop_interaction.h"
#include "main_window.h"
#include "pictures.h"
#include "window_texts.h"

int main(int argc, char* argv[]) {
    // Qt's own options (-style, -platform...) are honoured; no argument names a file to open.
    QApplication app(argc, argv);
    QApplication::setApplicationName(dunmarrow::texts::kProgramTitle);
    // The menu entry the desktop shows the window under: the product's id (product.h).
    QGuiApplication::setDesktopFileName(QStringLiteral(DUNMARROW_APP_ID));
    QApplication::setWindowIcon(dunmarrow::pictures::applicationIcon());
    dunmarrow::MainWindow window(
        [](QWidget* parent) { return std::make_unique<dunmarrow::DesktopInteraction>(parent); });
    window.show();
    return QApplication::exec();
}
