#pragma once
// The share dialog's state and actions: preset, template, the dialog's own copies of the
// reading and code toggles, the status line and the copy confirmation. The inputs are
// fixed while the dialog is open; changing a toggle here never touches the main screen.
// Every action changes the fields in one step and emits changed() once, only on a real
// change. Lives on the UI thread; timers run on the given clock.
#include "core/models/char_lexicon.h"
#include "core/models/locale_item.h"
#include "core/models/poem.h"
#include "core/share/share_poster_content.h"
#include "core/share/share_template.h"
#include "core/theme/app_themes.h"

#include <QObject>
#include <QString>
#include <optional>

namespace verso {

class Clock;

struct ShareCardInputs {
    Poem poem;
    LocaleItem locale;
    CharLexicon lexicon;
    VersoSkin skin = VersoSkin::ricePaper;
    bool showPhonetic = true;
    bool showCangjie = false;
    bool useQuick = false;
};

class ShareCardState : public QObject {
    Q_OBJECT
public:
    // `clock` must outlive the state; nullptr means the system clock.
    explicit ShareCardState(ShareCardInputs inputs, Clock *clock = nullptr,
                            QObject *parent = nullptr);

    const ShareCardInputs &inputs() const { return _inputs; }
    SharePlatformPreset preset() const { return _preset; }
    ShareCardTemplate shareTemplate() const { return _template; }
    bool showPhonetic() const { return _showPhonetic; }
    bool showCangjie() const { return _showCangjie; }
    const std::optional<QString> &status() const { return _status; }
    bool copied() const { return _copied; }

    // The poem's lines for the locale number more than 8 or hold more than 96 code units.
    bool _isLongPoem() const;
    QString _shareUrl() const;
    QString _displayShortUrl() const;
    // The PNG's file name for the current preset.
    QString fileName() const;
    // The text handed to the share facility with the file.
    QString shareText() const;
    // The poster for the current state, with the notes already in memory.
    SharePosterContent posterContent(bool compact) const;

    // Chooses a preset and clears the status line.
    void choosePreset(SharePlatformPreset preset);
    void chooseTemplate(ShareCardTemplate value);
    void setShowPhonetic(bool on);
    void setShowCangjie(bool on);
    // After the link is on the clipboard: the confirmation look and the "copied" status;
    // the look ends two seconds later (each copy schedules its own reset).
    void linkCopied();
    // The outcome of an export: the saved message or the error.
    void setStatus(const QString &status);

    static constexpr int kCopiedMilliseconds = 2000;

Q_SIGNALS:
    void changed();

private:
    ShareCardInputs _inputs;
    Clock *_clock;
    SharePlatformPreset _preset = SharePlatformPreset::xiaohongshuWechat;
    ShareCardTemplate _template;
    bool _showPhonetic;
    bool _showCangjie;
    std::optional<QString> _status;
    bool _copied = false;
};

} // namespace verso
