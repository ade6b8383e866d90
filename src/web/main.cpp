// The editor in a web page: the desktop's window, with the browser's file picker and file
// calls (browser_files.h). The page (src/web/page) shows it and says when it has ended.

#include <QApplication>
#include <memory>

#include "browser_files.h"
#include "main_window.h"
#include "pictures.h"
#include "web_interaction.h"
#include "window_texts.h"

extern "C" void dunmarrow_closed();

int main(int argc, char* argv[]) {
    // The page's program lives until the page goes: nothing on this stack may be destroyed.
    auto* app = new QApplication(argc, argv);
    QApplication::setApplicationName(dunmarrow::texts::kProgramTitle);
    QApplication::setWindowIcon(dunmarrow::pictures::applicationIcon());
    // The message boxes are the page's, centred on it as the window is.
    auto* window = new dunmarrow::MainWindow(
        [](QWidget*) { return std::make_unique<dunmarrow::web::WebInteraction>(); });
    window->setFileAccess(dunmarrow::web::browserFileAccess());
    QObject::connect(window, &dunmarrow::MainWindow::busyChanged, &dunmarrow::web::showBusy);
    dunmarrow::web::passDroppedFilesTo(*window);
    // Exit and the window's close control end the program as a page can: the window goes and the
    // page says so.
    QObject::connect(app, &QGuiApplication::lastWindowClosed, [] { dunmarrow_closed(); });
    // Qt for WebAssembly activates the window while it is being shown, before its fields count
    // as visible, and so passes the focus on from the field the form chose: give it back.
    QWidget* chosen = window->focusWidget();
    // Shown at its own fixed size, centred in the page: a page's main window would otherwise
    // fill the whole page (Qt's default window state in a browser is maximized).
    window->showNormal();
    if (chosen != nullptr) {
        chosen->setFocus(Qt::ActiveWindowFocusReason);
    }
    return QApplication::exec();
}
