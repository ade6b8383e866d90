// The editor's form with nothing behind it: the same window, menu and controls made from
// main_window.ui and character_form.ui (see bare_character_form.h), without item names,
// completers, colours or scaling. The start-up of the editor
// is measured against it to tell the cost of the controls from the cost of the editor's own work
// (bench/run).
// Usage: startup_form WIDTHxHEIGHT

#include <QApplication>
#include <QMainWindow>

#include "ui_bare_main_window.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList size = QApplication::arguments().value(1).split('x');
    QMainWindow window;
    Ui::MainWindow form;
    form.setupUi(&window);
    window.setFixedSize(size.value(0).toInt(), size.value(1).toInt());
    window.show();
    return QApplication::exec();
}
