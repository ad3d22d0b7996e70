#pragma once
// The settings dialog: a modal card over the window on the palette's background (radius
// 20) with a title row (tune icon, "Settings"), the settings body in a vertically
// scrolling area 470 pixels wide, and one filled "Done" button. Done, Escape or a press
// outside the card closes it; nothing needs saving then. The card's colours follow the
// screen's skin whenever its content is rebuilt, so a skin chosen inside it shows at once.
#include <QWidget>

class QScrollArea;

namespace verso {

class HomeState;
class ModalOverlay;
class PlainLabel;
class SettingsBody;
class TonalButton;
class VersoAppState;

class SettingsDialog : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("accessibleRole", "dialog")
public:
    static constexpr int kBodyWidth = 470;

    // Opens the dialog over the window of `opener`.
    static SettingsDialog *open(QWidget *opener, HomeState *state, VersoAppState *appState);

    SettingsBody *body() const { return _body; }
    TonalButton *doneButton() const { return _done; }
    void close();
    // Rebuilds the content from the states (the body's change callback).
    void rebuild();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SettingsDialog(HomeState *state, VersoAppState *appState);

    HomeState *_state;
    ModalOverlay *_overlay = nullptr;
    QWidget *_titleIcon;
    PlainLabel *_title;
    QScrollArea *_scroll;
    SettingsBody *_body;
    TonalButton *_done;
};

} // namespace verso
