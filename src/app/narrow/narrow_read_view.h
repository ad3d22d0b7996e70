#pragma once
// The narrow arrangement's reading tab: a vertically scrolling page of three cards for the
// current poem. The poem card (title, byline, the poem's recitation controls and the
// phonetic / Cangjie / vertical / recite chips, the poem as narrow glyph cells in clause
// rows or right-to-left columns, the meta tags that open the library filtered, the
// source), the character inspector card, and the translation card switching between the
// translation (with A- / A+) and the appreciation with the notes; the two texts carry
// their section controls and karaoke highlight. Reads HomeState and calls its actions.
#include "app/kit/theme.h"
#include "core/state/home_state.h"

#include <QScrollArea>

class QAbstractButton;

namespace verso {

class Chip;
class FlowLayout;
class KaraokeText;
class NarrowInspectorBody;
class PlainLabel;
class PoemView;
class RoundIconButton;
class SectionAudioControls;
class TonalButton;

class NarrowReadView : public QScrollArea {
    Q_OBJECT
public:
    explicit NarrowReadView(HomeState *state, QWidget *parent = nullptr);

    void setTheme(const Theme &theme);
    void refresh();
    void onFieldsChanged(HomeChanges changes);

    // ---- What is shown (tests and screen readers) ----
    QString titleText() const;
    QString bylineText() const;
    QString sourceText() const;
    // The orientation on screen.
    PoemView *poemView() const;
    PoemView *horizontalView() const { return _horizontal; }
    PoemView *verticalView() const { return _vertical; }
    QScrollArea *columnStrip() const { return _strip; }
    Chip *phoneticChip() const { return _phonetic; }
    Chip *cangjieChip() const { return _cangjie; }
    Chip *verticalChip() const { return _verticalChip; }
    Chip *reciteChip() const { return _recite; }
    // "read", "loading", "playing" or "paused".
    QString recitationMode() const { return _mode; }
    // The poem's main recitation button on screen: tonal to read (and while loading),
    // filled to pause or resume.
    TonalButton *recitationButton() const;
    RoundIconButton *stopButton() const { return _stop; }
    QList<QAbstractButton *> metaTags() const { return _tags; }
    NarrowInspectorBody *inspector() const { return _inspector; }
    QAbstractButton *segment(int index) const;
    QAbstractButton *smallerButton() const { return _smaller; }
    QAbstractButton *largerButton() const { return _larger; }
    KaraokeText *translationText() const { return _translation; }
    KaraokeText *appreciationText() const { return _appreciation; }
    KaraokeText *notesText() const { return _notes; }
    SectionAudioControls *translationControls() const { return _translationControls; }
    SectionAudioControls *appreciationControls() const { return _appreciationControls; }
    bool notesShown() const;

private:
    void refreshPoem();
    void refreshTexts();
    void refreshRecitation();
    void refreshToggles();
    void rebuildTags();
    void applyColours();

    HomeState *_state;
    Theme _theme;
    QWidget *_content;
    PlainLabel *_title;
    PlainLabel *_byline;
    TonalButton *_recitation;
    TonalButton *_recitationFilled;
    RoundIconButton *_stop;
    Chip *_phonetic;
    Chip *_cangjie;
    Chip *_verticalChip;
    Chip *_recite;
    QList<QWidget *> _hairlines;
    PoemView *_horizontal;
    QScrollArea *_strip;
    PoemView *_vertical;
    QWidget *_tagRow;
    FlowLayout *_tagLayout;
    QList<QAbstractButton *> _tags;
    QString _tagKey;
    PlainLabel *_source;
    PlainLabel *_inspectorHeading;
    NarrowInspectorBody *_inspector;
    QList<QAbstractButton *> _segments;
    QWidget *_translationHalf;
    QWidget *_appreciationHalf;
    QAbstractButton *_smaller;
    QAbstractButton *_larger;
    SectionAudioControls *_translationControls;
    KaraokeText *_translation;
    SectionAudioControls *_appreciationControls;
    KaraokeText *_appreciation;
    QWidget *_notesBlock;
    PlainLabel *_notesHeading;
    KaraokeText *_notes;
    QString _mode;
    bool _stripAtEnd = false;
};

} // namespace verso
