#pragma once
// The poem card's ways to take the poem along, on a "More" menu button and on keys:
// Ctrl+C copies the poem as plain text; "Copy with readings" copies HTML with <ruby> and
// the plain text beside it; Ctrl+P prints it as the screen shows it; "Export PDF…" writes
// the same pages; "Print worksheet…" prints the masked form with blank boxes; "Learn by
// heart" adds the poem to the recitation course (due today).
//
// Texts and pages come from PoemExport (verso_core); this object only reaches the
// clipboard, the printer and the file dialog. Follows the HomeState it is given.
#include "core/state/poem_export.h"

#include <QObject>

class QToolButton;
class QWidget;
class QMenu;

namespace verso {

class HomeState;

class PoemTakeAway : public QObject {
    Q_OBJECT
public:
    // Installs the keys on `card` (and its children) and makes the menu button.
    PoemTakeAway(HomeState *state, QWidget *card);

    QToolButton *button() const { return _button; }
    QMenu *menu() const { return _menu; }
    // The speech rate entries (checkable, one checked).
    QMenu *speedMenu() const { return _speedMenu; }

    void copyPlain();
    void copyWithReadings();
    void print();
    // Writes the PDF to `path`, or asks for one when empty. False when nothing was written.
    bool exportPdf(const QString &path = QString());
    void printWorksheet();
    // Adds the current poem to the course; false when it is learnt already or on failure.
    bool learnByHeart();

    // The page content of the current poem as the card shows it (worksheet: masked).
    PoemExport::PageContent pageContent(MaskLevel mask = MaskLevel::None) const;

private:
    void retitle();
    void syncSpeed();

    HomeState *_state;
    QWidget *_card;
    QToolButton *_button;
    QMenu *_menu;
    QMenu *_speedMenu = nullptr;
};

} // namespace verso
