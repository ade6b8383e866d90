// The window's work next to the least that work can cost, each pair measured in the same run
// (bench/run divides one by the other):
// - switching the eight item lists to the other game's names (CharacterForm::setGame), against
//   filling one QComboBox with 128 names;
// - opening a character, from the chosen path to the filled fields, against the codec's load
//   plus setting the same fields of a bare form directly;
// - saving, from the command to the flushed file, against reading the bare form's fields
//   directly plus the codec's save.
// Open and Save run in turns with their baselines (see inTurns).
// The window is not shown, so no painting is measured on either side.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <array>
#include <chrono>
#include <memory>

#include <benchmark/benchmark.h>

#include "catalogue.h"
#include "character_form.h"
#include "charset.h"
#include "codec.h"
#include "main_window.h"
#include "window_bench_support.h"

namespace {

using dunmarrow::Game;
using Clock = std::chrono::steady_clock;

QStringList itemNames(Game game) {
    QStringList names;
    for (int code = 0; code < dunmarrow::kItemCodes; ++code) {
        const std::string_view name = dunmarrow::itemName(code, game);
        names << QString::fromLatin1(name.data(), static_cast<int>(name.size()));
    }
    return names;
}

// The window with a stand-in for the open dialog, commanded through its menu.
struct EditorWindow {
    PathInteraction* dialog;
    std::unique_ptr<dunmarrow::MainWindow> window;
    dunmarrow::CharacterForm* form;
    QAction* openAction;
    QAction* saveAction;

    EditorWindow() {
        window = std::make_unique<dunmarrow::MainWindow>([this](QWidget*) {
            auto answers = std::make_unique<PathInteraction>();
            dialog = answers.get();
            return answers;
        });
        form = window->findChild<dunmarrow::CharacterForm*>();
        openAction = window->findChild<QAction*>(QStringLiteral("mnuOpen"));
        saveAction = window->findChild<QAction*>(QStringLiteral("mnuSave"));
    }

    void open(const QString& path) {
        dialog->path = path;
        openAction->trigger();
    }
    void save() { saveAction->trigger(); }
};

// The character's fields with nothing behind them: plain line edits and editable lists sharing
// one model of item names, as the window's are.
struct BareForm {
    QWidget form;
    QStandardItemModel names;
    QLineEdit* name = new QLineEdit(&form);
    std::array<QLineEdit*, 6> numbers{};
    std::array<QComboBox*, dunmarrow::kItemSlots> items{};
    std::array<QLineEdit*, dunmarrow::kItemSlots> uses{};

    explicit BareForm(Game game) {
        for (const QString& item : itemNames(game)) {
            names.appendRow(new QStandardItem(item));
        }
        for (QLineEdit*& field : numbers) {
            field = new QLineEdit(&form);
        }
        for (int slot = 0; slot < dunmarrow::kItemSlots; ++slot) {
            items[slot] = new QComboBox(&form);
            items[slot]->setEditable(true);
            items[slot]->setModel(&names);
            uses[slot] = new QLineEdit(&form);
        }
    }

    void setCharacter(const dunmarrow::Character& hero) {
        name->setText(QString::fromStdU32String(dunmarrow::decodeName(hero.name)));
        numbers[0]->setText(QString::number(hero.experience));
        numbers[1]->setText(QString::number(hero.gold));
        numbers[2]->setText(QString::number(hero.hitPointsMax));
        numbers[3]->setText(QString::number(hero.hitPointsCurrent));
        numbers[4]->setText(QString::number(hero.spellPointsMax));
        numbers[5]->setText(QString::number(hero.spellPointsCurrent));
        for (int slot = 0; slot < dunmarrow::kItemSlots; ++slot) {
            items[slot]->setCurrentIndex(hero.items[slot]);
            uses[slot]->setText(QString::number(hero.uses[slot]));
        }
    }

    dunmarrow::Character character() const {
        dunmarrow::Character hero;
        hero.name = dunmarrow::encodeName(name->text().toStdU32String()).value_or(std::string());
        hero.experience = numbers[0]->text().toInt();
        hero.gold = numbers[1]->text().toInt();
        hero.hitPointsMax = static_cast<std::int16_t>(numbers[2]->text().toInt());
        hero.hitPointsCurrent = static_cast<std::int16_t>(numbers[3]->text().toInt());
        hero.spellPointsMax = static_cast<std::int16_t>(numbers[4]->text().toInt());
        hero.spellPointsCurrent = static_cast<std::int16_t>(numbers[5]->text().toInt());
        for (int slot = 0; slot < dunmarrow::kItemSlots; ++slot) {
            hero.items[slot] = static_cast<std::uint8_t>(items[slot]->currentIndex());
            hero.uses[slot] = static_cast<std::uint8_t>(uses[slot]->text().toInt());
        }
        return hero;
    }
};

void BM_LoadItemsSwitch(benchmark::State& state) {
    EditorWindow editor;
    bool second = false;
    for (auto _ : state) {
        second = !second;
        editor.form->setGame(second ? Game::Two : Game::One);
    }
}

void BM_FillOneList(benchmark::State& state) {
    const QStringList names = itemNames(Game::One);
    QComboBox list;
    list.setEditable(true);
    for (auto _ : state) {
        list.clear();
        list.addItems(names);
    }
}

// Which side of a pair a benchmark times.
enum class Side { Editor, Baseline };

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Runs a step of the editor and a step of its baseline in turns, one of each per iteration and
// each first every other iteration, so that both meet the same conditions of the machine (a
// flush to disk above all costs whatever else the disk is busy with); times one side only.
template <typename EditorStep, typename BaselineStep>
void inTurns(benchmark::State& state, Side timed, EditorStep editorStep,
             BaselineStep baselineStep) {
    bool editorFirst = true;
    for (auto _ : state) {
        double seconds[2] = {};  // the editor's, the baseline's
        for (int turn = 0; turn < 2; ++turn) {
            const bool editorTurn = (turn == 0) == editorFirst;
            const auto start = Clock::now();
            if (!(editorTurn ? editorStep() : baselineStep())) {
                state.SkipWithError("a step failed");
                return;
            }
            seconds[editorTurn ? 0 : 1] = secondsBetween(start, Clock::now());
        }
        editorFirst = !editorFirst;
        state.SetIterationTime(seconds[timed == Side::Editor ? 0 : 1]);
    }
}

// Two characters of game 2 opened in turn, so that every field changes each time.
void openInTurns(benchmark::State& state, Side timed) {
    CharacterFiles files;
    const std::array paths{files.write("first.tw", Game::Two, 0),
                           files.write("second.tw", Game::Two, 1)};
    EditorWindow editor;
    BareForm form(Game::Two);
    std::size_t editorNext = 0;
    std::size_t bareNext = 0;
    inTurns(
        state, timed,
        [&] {
            editor.open(paths[editorNext]);
            editorNext ^= 1;
            return editor.form->game() == Game::Two;
        },
        [&] {
            const dunmarrow::Result<dunmarrow::Character, dunmarrow::Failure> loaded =
                dunmarrow::loadCharacter(dunmarrow::systemPath(paths[bareNext]), Game::Two);
            bareNext ^= 1;
            if (loaded.ok()) {
                form.setCharacter(loaded.value());
            }
            return loaded.ok();
        });
}

void saveInTurns(benchmark::State& state, Side timed) {
    CharacterFiles files;
    EditorWindow editor;
    editor.open(files.write("hero.tw", Game::Two, 0));
    const std::filesystem::path path = dunmarrow::systemPath(files.write("bare.tw", Game::Two, 0));
    BareForm form(Game::Two);
    form.setCharacter(sampleCharacter(0));
    inTurns(
        state, timed,
        [&] {
            editor.save();  // a failure ends the run (PathInteraction)
            return true;
        },
        [&] { return dunmarrow::saveCharacter(path, Game::Two, form.character()).ok(); });
}

void BM_Open(benchmark::State& state) {
    openInTurns(state, Side::Editor);
}
void BM_OpenBaseline(benchmark::State& state) {
    openInTurns(state, Side::Baseline);
}
void BM_Save(benchmark::State& state) {
    saveInTurns(state, Side::Editor);
}
void BM_SaveBaseline(benchmark::State& state) {
    saveInTurns(state, Side::Baseline);
}

BENCHMARK(BM_LoadItemsSwitch);
BENCHMARK(BM_FillOneList);
BENCHMARK(BM_Open)->UseManualTime();
BENCHMARK(BM_OpenBaseline)->UseManualTime();
BENCHMARK(BM_Save)->UseManualTime();
BENCHMARK(BM_SaveBaseline)->UseManualTime();

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
