// The least a Qt Widgets program does to show a window: one empty window of a given size, or
// with one line of text in it. The start-up of the editor is measured against both (bench/run).
// Usage: startup_minimal WIDTHxHEIGHT [TEXT]

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const QStringList size = arguments.value(1).split('x');
    QWidget window;
    window.resize(size.value(0).toInt(), size.value(1).toInt());
    if (arguments.size() > 2) {
        // Text costs the font system's start and the drawing of glyphs, which an empty window
        // is spared.
        new QLabel(arguments.value(2), &window);
    }
    window.show();
    return QApplication::exec();
}
