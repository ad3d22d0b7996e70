#pragma once
// The narrow reading tab's character inspector: for an annotated inspected character, a
// 46-pixel tile that speaks it, the three readings, the full and quick codes, the gloss
// and the chips that speak the character and the word it begins; otherwise the hint
// text. Follows HomeState's inspected character and word; speaks through its recitation
// service with section "char" and the recitation dialect.
#include "app/kit/theme.h"

#include <QWidget>

class QAbstractButton;
class QPushButton;

namespace verso {

class Chip;
class HomeState;
class PlainLabel;

class NarrowInspectorBody : public QWidget {
    Q_OBJECT
public:
    explicit NarrowInspectorBody(HomeState *state, QWidget *parent = nullptr);

    void setTheme(const Theme &theme);
    void refresh();

    // Whether the character is shown (else the hint).
    bool showsCharacter() const;
    QAbstractButton *characterTile() const;
    QString readingsText() const;
    QString codesText() const;
    QString glossText() const;
    QAbstractButton *readCharChip() const;
    QAbstractButton *readWordChip() const;
    QString hintText() const;

private:
    HomeState *_state;
    Theme _theme;
    QWidget *_character;
    QPushButton *_tile;
    PlainLabel *_readings;
    PlainLabel *_codes;
    PlainLabel *_gloss;
    Chip *_readChar;
    Chip *_readWord;
    PlainLabel *_hint;
};

} // namespace verso
