// The form on its own: what it reads back as a character is decided by the game it is asked
// for, the game of the file, and not by the game whose item names its lists show.

#include <QLineEdit>
#include <QTest>

#include "character_form.h"
#include "sample_character.h"
#include "test_support.h"
#include "window_texts.h"

namespace {

using dunmarrow::Character;
using dunmarrow::Game;
using dunmarrow::testing::characterOf;
using dunmarrow::testing::sampleContent;

}  // namespace

class CharacterFormTest : public QObject {
    Q_OBJECT

private slots:
    void usesCountsAreReadForGameTwoOnly_data();
    void usesCountsAreReadForGameTwoOnly();
};

void CharacterFormTest::usesCountsAreReadForGameTwoOnly_data() {
    QTest::addColumn<Game>("shown");  // the game whose item names the lists show
    QTest::addColumn<Game>("asked");  // the game the character is read for
    QTest::addColumn<QString>("uses3");
    QTest::addColumn<int>("stored3");      // what slot 3 then holds; -1 when refused
    QTest::addColumn<QString>("refusal");  // what the refusal says; empty when read

    QTest::newRow("game 1 leaves out a count that is no number")
        << Game::Two << Game::One << "many" << 0 << "";
    QTest::newRow("game 1 leaves out a count above a byte")
        << Game::Two << Game::One << "256" << 0 << "";
    QTest::newRow("game 2 reads the count") << Game::Two << Game::Two << "7" << 7 << "";
    QTest::newRow("game 2 refuses a count that is no number")
        << Game::Two << Game::Two << "many" << -1 << "Uses of Item #3 is not a number";
    QTest::newRow("game 2 refuses a count above a byte")
        << Game::Two << Game::Two << "256" << -1
        << "Uses of Item #3 is above the largest value it can hold (255)";
    // Lists of game 1 have cleared every uses count: reading for game 2 finds the first empty.
    QTest::newRow("game 2 read while the lists show game 1")
        << Game::One << Game::Two << "7" << -1 << "Uses of Item #1 is not a number";
}

void CharacterFormTest::usesCountsAreReadForGameTwoOnly() {
    QFETCH(Game, shown);
    QFETCH(Game, asked);
    QFETCH(QString, uses3);
    QFETCH(int, stored3);
    QFETCH(QString, refusal);

    dunmarrow::CharacterForm form;
    form.setGame(shown);
    form.setCharacter(characterOf(sampleContent()));
    usesOf(&form, 3)->setText(uses3);

    const dunmarrow::Result<Character, dunmarrow::FieldProblem> read = form.character(asked);
    if (!refusal.isEmpty()) {
        QVERIFY(!read.ok());
        QCOMPARE(dunmarrow::texts::fieldNotSaved(read.error()),
                 QStringLiteral("The character was not saved: %1.\n\nThe file was not changed.")
                     .arg(refusal));
        return;
    }
    QVERIFY(read.ok());
    Character expected = characterOf(sampleContent());
    if (asked == Game::One) {
        expected.uses = {};  // a file of game 1 has no uses counts
    }
    expected.uses[2] = static_cast<std::uint8_t>(stored3);
    QCOMPARE(read.value(), expected);
}

QTEST_MAIN(CharacterFormTest)
#include "character_form_test.moc"
