#include <QApplication>
#include <QIcon>

#include "main_window.h"

int main(int argc, char* argv[]) {
    // Qt's own options (-style, -platform...) are honoured; no argument names a file to open.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dunmarrow Editor"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/art/icon.xpm")));
    MainWindow window;
    window.show();
    return QApplication::exec();
}
