// Opens and saves characters over and over in the shown window, alternating between a file of
// each game, and reports the resident memory before the first cycle, after the first 100 and
// after the last: memory that the cycles keep would show as growth between the last two.
// Usage: open_save_cycles [CYCLES]   (10000 when not given)
// Prints: rss-kB start <kB> warm <kB> end <kB> cycles <n>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <cstdio>

#include "field_facts.h"
#include "main_window.h"
#include "resident_memory.h"
#include "window_bench_support.h"

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int cycles = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    constexpr int kWarmCycles = 100;
    if (cycles <= kWarmCycles) {
        qCritical("give more than %d cycles", kWarmCycles);
        return 2;
    }

    CharacterFiles files;
    const QString paths[] = {files.write("hero.tpw", dunmarrow::Game::One, 0),
                             files.write("hero.tw", dunmarrow::Game::Two, 1)};
    PathInteraction* dialog = nullptr;
    dunmarrow::MainWindow window([&dialog](QWidget*) {
        auto answers = std::make_unique<PathInteraction>();
        dialog = answers.get();
        return answers;
    });
    QAction* open = window.findChild<QAction*>(QStringLiteral("mnuOpen"));
    QAction* save = window.findChild<QAction*>(QStringLiteral("mnuSave"));
    window.show();
    QApplication::processEvents();
    auto* gold = window.findChild<QLineEdit*>(QString::fromStdString(
        dunmarrow::testing::fieldFact(dunmarrow::testing::Field::Gold).widget));

    const long long start = residentKilobytes();
    long long warm = 0;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        dialog->path = paths[cycle % 2];
        open->trigger();
        gold->setText(QString::number(cycle));
        save->trigger();
        QApplication::processEvents();  // draws the window, as between two commands
        if (cycle == kWarmCycles) {
            warm = residentKilobytes();
        }
    }
    std::printf("rss-kB start %lld warm %lld end %lld cycles %d\n", start, warm,
                residentKilobytes(), cycles);
    return 0;
}
