#pragma once

// What the measurements of the window share: character files in a temporary folder and a
// stand-in for the open dialog that answers with a given path at once.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdlib>

#include "codec.h"
#include "system_path.h"
#include "user_interaction.h"

// Answers every open with the path it holds; shows nothing.
class PathInteraction : public dunmarrow::UserInteraction {
public:
    QString path;

    void chooseCharacterFile(Chosen chosen) override {
        chosen(dunmarrow::CharacterFile{path, dunmarrow::systemPath(path)});
    }
    void showMessage(QMessageBox::Icon, const QString& text, const QString&, Closed) override {
        qFatal("unexpected message: %s", qPrintable(text));
    }
    QDate today() const override { return QDate(2026, 1, 1); }
};

// A character of each game whose every field holds something, slightly different per variant.
inline dunmarrow::Character sampleCharacter(int variant) {
    dunmarrow::Character hero;
    hero.name = variant == 0 ? "Aldric" : "Brannoc Vell";
    hero.experience = 48213 + variant;
    hero.gold = 1250 + variant;
    hero.hitPointsMax = static_cast<std::int16_t>(92 + variant);
    hero.hitPointsCurrent = static_cast<std::int16_t>(86 + variant);
    hero.spellPointsMax = static_cast<std::int16_t>(40 + variant);
    hero.spellPointsCurrent = static_cast<std::int16_t>(35 + variant);
    for (int slot = 0; slot < dunmarrow::kItemSlots; ++slot) {
        hero.items[slot] = static_cast<std::uint8_t>(3 + 11 * slot + variant);
        hero.uses[slot] = static_cast<std::uint8_t>(10 * slot + variant);
    }
    return hero;
}

// Character files in a temporary folder, removed with it.
class CharacterFiles {
public:
    // Writes a file of the game holding sampleCharacter(variant), with a tail the editor does not
    // own, and returns its path.
    QString write(const QString& name, dunmarrow::Game game, int variant) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        const QByteArray bytes(static_cast<int>(dunmarrow::recordSize(game)) + 64, '\0');
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            qFatal("cannot write %s", qPrintable(path));
        }
        file.close();
        if (!dunmarrow::saveCharacter(dunmarrow::systemPath(path), game, sampleCharacter(variant))
                 .ok()) {
            qFatal("cannot save into %s", qPrintable(path));
        }
        return path;
    }

private:
    QTemporaryDir dir_;
};
