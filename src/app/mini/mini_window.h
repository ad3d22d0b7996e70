#pragma once
// The mini poetry window: the whole screen while mini mode is on. A card inset 10 pixels
// (surface, a thin accent outline, radius 14) with a header (the skin's mark, the app
// name, pin and expand buttons), the current poem's title, era and author and its first
// four lines (each on one line, scaled down to fit), and a control row: previous, the
// play/pause button, stop (while playing or paused) and next. The control row follows the
// recitation state alone.
//
// Keys while the window has focus: Space plays or pauses, the arrow keys step to the
// previous or next poem. It reads HomeState and calls its actions; the state must
// outlive it. GUI thread only.
#include <QWidget>

namespace verso {

class HomeState;
class RoundIconButton;
class PlainLabel;
class TonalButton;

class MiniWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 4;

    explicit MiniWindow(HomeState *state, QWidget *parent = nullptr);

    void refresh();

    QString titleText() const;
    QString bylineText() const;
    QStringList lineTexts() const;
    RoundIconButton *pinButton() const { return _pin; }
    RoundIconButton *expandButton() const { return _expand; }
    RoundIconButton *previousButton() const { return _previous; }
    TonalButton *mainButton() const { return _main; }
    RoundIconButton *stopButton() const { return _stop; }
    RoundIconButton *nextButton() const { return _next; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refreshControls();

    HomeState *_state;
    QWidget *_mark;
    PlainLabel *_appName;
    RoundIconButton *_pin;
    RoundIconButton *_expand;
    PlainLabel *_title;
    PlainLabel *_byline;
    QList<QWidget *> _lines;
    RoundIconButton *_previous;
    TonalButton *_main;
    RoundIconButton *_stop;
    RoundIconButton *_next;
};

} // namespace verso
