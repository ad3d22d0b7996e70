#pragma once
// A modal layer inside a window: a scrim over the whole host widget holding one panel,
// either centred (a dialog) or rising from the bottom edge (a sheet). While a layer is
// open, mouse, wheel and key input meant for anything of the same window outside the
// topmost layer is dropped and focus is kept inside it; a press on the scrim or Escape
// closes it. Layers stack: a sheet opened from a dialog sits above it.
//
// The overlay owns the panel and deletes itself (and the panel) after closing.
// GUI thread only.
#include <QPointer>
#include <QWidget>

class QPropertyAnimation;

namespace verso {

class ModalOverlay : public QWidget {
    Q_OBJECT
public:
    enum class Placement { centre, bottomSheet };

    // Covers the screen of `opener` (its ancestor right below the window, which fills
    // the window), with the opener's font, palette and direction;
    // `panel` is reparented into the overlay.
    ModalOverlay(QWidget *opener, QWidget *panel, Placement placement);
    ~ModalOverlay() override;

    // Shows the layer and moves the focus to `focus`, or else to the panel itself.
    void open(QWidget *focus = nullptr);
    // Hides and schedules deletion; emits closed() once.
    void dismiss();

    QWidget *panel() const { return _panel; }
    // The sheet's share of the host's height.
    static constexpr double kSheetHeightShare = 0.72;
    static constexpr int kSheetMaxWidth = 640;

    // The layer now receiving input, if any.
    static ModalOverlay *topmost();

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Tab and Backtab from the panel's controls go round them and never leave the layer.
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRect panelGeometry() const;
    // Keyboard focus to the panel's first focusable control (Tab wraps around to it).
    void focusFirst();
    void layoutPanel();
    bool blocks(QObject *receiver, QEvent *event) const;

    QPointer<QWidget> _host;
    QWidget *_panel;
    Placement _placement;
    bool _closing = false;
    QPropertyAnimation *_rise = nullptr;
};

} // namespace verso
