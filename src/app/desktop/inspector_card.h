#pragma once
// The second card of the desktop workspace: the character inspector (the character last
// tapped, its three readings, codes and gloss, chips that speak it) and the translation
// panel (translation, appreciation and notes in the interface language, the A-/A+ size
// buttons, the section recitation controls, the spinner while notes load). Scrolls when
// taller than the workspace. All texts are plain text; the notes can be selected.
//
// Follows the HomeState it is given (which must outlive it) and rebuilds nothing on a
// highlight tick: the karaoke blocks and the section controls follow the recitation
// service themselves.
#include "app/kit/workspace_card.h"

#include <QList>

class QAbstractButton;
class QLabel;
class QScrollArea;

namespace verso {

class HomeState;
class KaraokeText;
class SectionAudioControls;
class Spinner;

class InspectorCard : public WorkspaceCard {
    Q_OBJECT
public:
    explicit InspectorCard(HomeState *state, QWidget *parent = nullptr);

    void refresh();

    // ---- What is shown (tests and screen readers) ----
    QWidget *inspectorBox() const { return _inspector; }
    QAbstractButton *characterTile() const { return _tile; }
    QString readingsText() const;
    QString codesText() const;
    QString glossText() const;
    QAbstractButton *readCharChip() const { return _readChar; }
    QAbstractButton *readWordChip() const { return _readWord; }
    QWidget *translationPanel() const { return _panel; }
    QString translationTitle() const;
    // The spinner after the title while notes load for a poem without cached notes.
    bool notesSpinnerShown() const;
    QAbstractButton *smallerButton() const { return _smaller; }
    QAbstractButton *largerButton() const { return _larger; }
    KaraokeText *translationText() const { return _translation; }
    KaraokeText *appreciationText() const { return _appreciation; }
    KaraokeText *notesText() const { return _notes; }
    SectionAudioControls *translationControls() const { return _translationControls; }
    SectionAudioControls *appreciationControls() const { return _appreciationControls; }
    bool appreciationShown() const;
    bool notesShown() const;
    // Where the translation panel's accent bar is, in the panel's coordinates.
    QRect accentBarRect() const;

private:
    void applyColours();
    void applyType();

    HomeState *_state;
    QScrollArea *_scroll;
    QWidget *_inspector;
    QLabel *_hint;
    QAbstractButton *_tile;
    QLabel *_readings;
    QLabel *_codes;
    QLabel *_gloss;
    QAbstractButton *_readChar;
    QAbstractButton *_readWord;
    QWidget *_panel;
    QLabel *_bookIcon;
    QLabel *_title;
    Spinner *_spinner;
    QAbstractButton *_smaller;
    QAbstractButton *_larger;
    SectionAudioControls *_translationControls;
    KaraokeText *_translation;
    QWidget *_appreciationDivider;
    QWidget *_appreciationHeading;
    QLabel *_sparkleIcon;
    QLabel *_appreciationTitle;
    SectionAudioControls *_appreciationControls;
    KaraokeText *_appreciation;
    QWidget *_notesDivider;
    QWidget *_notesHeading;
    QLabel *_notesIcon;
    QLabel *_notesTitle;
    KaraokeText *_notes;
    QString _colourKey;
};

} // namespace verso
