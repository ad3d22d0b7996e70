#pragma once
// The recitation controls of one text section ("translation", "appreciation"): play when
// the section is not being recited; else a spinner with the progress while loading, pause
// (with the progress between 1 and 99 %) while playing, resume while paused, and always a
// stop button after it. Follows the recitation service's state, section and progress;
// pressing play while something else is recited moves the recitation here.
//
// The service must outlive the widget. Colour, locale and text come from the screen that
// places it (setup), which the wide and the narrow layouts share.
#include <QColor>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QToolButton;

namespace verso {

class Spinner;
class VersoTtsService;

class SectionAudioControls : public QWidget {
    Q_OBJECT
public:
    SectionAudioControls(VersoTtsService *tts, const QString &section, QWidget *parent = nullptr);

    // The section's colour, the interface locale (strings and speech language) and the
    // exact text the section shows.
    void setup(const QColor &colour, const QString &localeCode, const QString &text);

    // "play", "loading", "playing" or "paused".
    QString mode() const { return _mode; }
    // The visible label of the main control ("Play", "Pause · 40%", "Resume", or the
    // progress while loading).
    QString label() const;
    QAbstractButton *mainButton() const;
    QAbstractButton *stopButton() const;

private:
    void refresh();

    VersoTtsService *_tts;
    QString _section;
    QColor _colour;
    QString _localeCode;
    QString _text;
    QString _mode;
    QToolButton *_main;
    QWidget *_busy;
    Spinner *_spinner;
    QLabel *_progress;
    QToolButton *_stop;
    QString _iconKey;
};

} // namespace verso
