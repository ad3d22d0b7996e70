#pragma once
// The desktop poem card: title, byline, the poem's recitation row and four meta chips,
// a divider, the lines as glyph cells (horizontal or vertical) and the source line, on a
// rounded surface that scrolls when taller than the workspace. Texts are plain text.
//
// Follows the HomeState it is given (which must outlive it): rebuilt on every change,
// its recitation row also on the recitation service's state, section and progress, its
// cells on the highlight (inside the poem views). Holds no state of its own.
#include "app/kit/workspace_card.h"

#include <QList>

class QAbstractButton;
class QLabel;
class QScrollArea;

namespace verso {

class FlowLayout;
class HomeState;
class PoemTakeAway;
class PoemView;
struct Poem;
struct LocaleItem;

class PoemCard : public WorkspaceCard {
    Q_OBJECT
public:
    explicit PoemCard(HomeState *state, QWidget *parent = nullptr);

    void refresh();

    // The orientation on screen.
    PoemView *poemView() const;
    PoemView *horizontalView() const { return _horizontal; }
    PoemView *verticalView() const { return _vertical; }
    QScrollArea *scrollArea() const { return _scroll; }
    QString titleText() const;
    QString bylineText() const;
    QString sourceText() const;
    // The row's controls in order: recitation buttons, then the four meta chips.
    QList<QAbstractButton *> recitationButtons() const;
    QList<QAbstractButton *> metaChips() const { return _chips; }
    // What the recitation row shows: "read", "loading", "playing" or "paused".
    QString recitationMode() const { return _mode; }
    // Copy, print, export and learn (the "More" button and Ctrl+C, Ctrl+P).
    PoemTakeAway *takeAway() const { return _takeAway; }

    // The displayed title of a poem in a locale (the cached notes' title rule).
    static QString displayTitle(const Poem &poem, const LocaleItem &locale);

private:
    void refreshRecitation();
    void rebuildRecitation(const QString &mode);
    void applyColours();

    HomeState *_state;
    QScrollArea *_scroll;
    QLabel *_title;
    QLabel *_byline;
    QWidget *_row;
    FlowLayout *_rowLayout;
    QList<QWidget *> _recitation;
    QList<QAbstractButton *> _chips;
    Hairline *_divider;
    PoemView *_horizontal;
    QScrollArea *_strip;
    PoemView *_vertical;
    QLabel *_source;
    PoemTakeAway *_takeAway;
    QString _mode;
    QString _rowKey;
    QString _colourKey;
};

} // namespace verso
