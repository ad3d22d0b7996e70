#pragma once
// ShareCardDialog: the modal dialog that turns the current poem into a shareable poster.
// It shows a live preview (SharePosterView), lets the reader choose the proportion, the
// template and whether readings and codes are printed, shows and copies the poem's link,
// and saves the poster as a PNG in Documents/Verso_Shares before handing it to the share
// facility. The state and its rules live in ShareCardState (core); this widget paints it
// and calls its actions. The dialog's toggles never change the main screen.
#include "core/share/share_card_state.h"

#include <QDialog>
#include <memory>

class QAbstractButton;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace verso {

class Clock;
class SharePosterView;

class ShareCardDialog : public QDialog {
    Q_OBJECT
public:
    // `windowSize` is the size of the window the dialog opens over (it decides compact and
    // the dialog's size); empty means the parent's window, else the primary screen.
    // `clock` must outlive the dialog; nullptr means the system clock.
    explicit ShareCardDialog(ShareCardInputs inputs, QWidget *parent = nullptr, QSizeF windowSize = {},
                             Clock *clock = nullptr);
    ~ShareCardDialog() override;

    ShareCardState *state() const { return _state; }
    bool isCompact() const { return _compact; }
    SharePosterView *posterView() const { return _poster; }
    QPushButton *copyButton() const { return _copy; }
    QPushButton *saveButton() const { return _save; }
    QLabel *statusLabel() const { return _status; }

    // Puts the link on the clipboard and confirms it.
    void _copyLink();
    // Renders the poster, saves it and hands it to the share facility; the outcome goes
    // to the status line. Runs on after the dialog has closed.
    void _exportPngPreview();

Q_SIGNALS:
    // An export has ended and its status is set (tests, the runner's end-to-end checks).
    void exportFinished(const QString &status);

private:
    void build();
    void refresh();
    void applyPalette();

    ShareCardState *_state;
    bool _compact = false;
    QSizeF _windowSize;
    QLabel *_header = nullptr;
    QToolButton *_close = nullptr;
    QWidget *_options = nullptr;
    QLabel *_badge = nullptr;
    QList<QPushButton *> _presetChips;
    QPushButton *_phoneticChip = nullptr;
    QPushButton *_cangjieChip = nullptr;
    QList<QAbstractButton *> _templateChips;
    QScrollArea *_posterScroll = nullptr;
    SharePosterView *_poster = nullptr;
    QLabel *_link = nullptr;
    QLabel *_status = nullptr;
    QPushButton *_copy = nullptr;
    QPushButton *_save = nullptr;
};

} // namespace verso
