/*
 * Shows the recitation controls of one section and keeps them in step with a shared speech
 * service. The constructor builds one row of a main tool button, a busy plate (spinner plus
 * percentage label) and a stop button. It then routes the service's state, section and progress
 * signals to refresh(). refresh() derives a mode from the service, rewrites texts, icons and
 * visibility, and caches that mode for the main button's click handler. setup() supplies the
 * colour, locale and text, recolours every child and forces the icons to be rebuilt.
 */
#include "app/kit/section_audio_controls.h"

#include "app/kit/chips.h"
#include "app/kit/spinner.h"
#include "app/kit/theme_tokens.h"
#include "core/services/i18n_extra.h"
#include "core/services/tts/verso_tts_service.h"
#include "core/state/screen_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace verso {

namespace {
constexpr int kIconPixels = 17;
constexpr int kTextPixels = 12;

// The section's colour: a rule of the widget's own (the screen's style sheet would
// otherwise colour labels and buttons by its rules), and the palette for the spinner.
void setTextColour(QWidget *widget, const QColor &colour)
{
    // Highlight is set as well because the Spinner paints its arc in the palette's Highlight
    // colour, so the spinner takes the section colour from here.
    QPalette p = widget->palette();
    p.setColor(QPalette::ButtonText, colour);
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Highlight, colour);
    widget->setPalette(p);
    // Only labels and tool buttons get a style sheet; the plain busy plate and the spinner rely on
    // the palette alone.
    if (qobject_cast<QLabel *>(widget) || qobject_cast<QToolButton *>(widget))
        widget->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
                                  .arg(colour.name(QColor::HexArgb)));
}
} // namespace

SectionAudioControls::SectionAudioControls(VersoTtsService *tts, const QString &section, QWidget *parent)
    : QWidget(parent), _tts(tts), _section(section)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(tokens::sectionControlGap);
    QFont font = this->font();
    font.setPixelSize(kTextPixels);

    _main = new QToolButton(this);
    _main->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    _main->setAutoRaise(true);
    _main->setIconSize(QSize(kIconPixels, kIconPixels));
    _main->setFont(font);
    _main->setCursor(Qt::PointingHandCursor);
    row->addWidget(_main);

    _busy = new QWidget(this);
    auto *busy = new QHBoxLayout(_busy);
    busy->setContentsMargins(tokens::busyPaddingH, 0, tokens::busyPaddingH, 0);
    busy->setSpacing(tokens::busyGap);
    _spinner = new Spinner(13, 2, _busy);
    busy->addWidget(_spinner);
    _progress = new QLabel(_busy);
    _progress->setTextFormat(Qt::PlainText);
    QFont bold = font;
    bold.setBold(true);
    _progress->setFont(bold);
    busy->addWidget(_progress);
    row->addWidget(_busy);

    _stop = new QToolButton(this);
    _stop->setAutoRaise(true);
    _stop->setIconSize(QSize(kIconPixels, kIconPixels));
    _stop->setCursor(Qt::PointingHandCursor);
    row->addWidget(_stop);

    // The click acts on the mode cached by the last refresh(): play starts speaking this section's
    // text, playing pauses, paused resumes. In loading nothing happens, and the button is hidden
    // then anyway.
    connect(_main, &QToolButton::clicked, this, [this] {
        if (_mode == QLatin1String("play"))
            _tts->speak(_text, _section, _localeCode);
        else if (_mode == QLatin1String("playing"))
            _tts->pause();
        else if (_mode == QLatin1String("paused"))
            _tts->resume();
    });
    // Stop goes straight to the service; the widget updates afterwards through the stateChanged
    // connection.
    connect(_stop, &QToolButton::clicked, _tts, &VersoTtsService::stop);
    connect(_tts, &VersoTtsService::stateChanged, this, &SectionAudioControls::refresh);
    connect(_tts, &VersoTtsService::sectionChanged, this, &SectionAudioControls::refresh);
    connect(_tts, &VersoTtsService::progressChanged, this, &SectionAudioControls::refresh);
    // Brings the controls into line with the service at once, before setup() has supplied colour
    // and locale.
    refresh();
}

void SectionAudioControls::setup(const QColor &colour, const QString &localeCode, const QString &text)
{
    // Unchanged arguments return early, so repeated calls from both layouts do not re-style the
    // children.
    if (colour == _colour && localeCode == _localeCode && text == _text)
        return;
    _colour = colour;
    _localeCode = localeCode;
    _text = text;
    for (QWidget *w : {static_cast<QWidget *>(_main), _busy, static_cast<QWidget *>(_spinner),
                       static_cast<QWidget *>(_progress), static_cast<QWidget *>(_stop)})
        setTextColour(w, colour);
    // Clearing the cached key makes the next refresh() rebuild both icons whatever the key would
    // be.
    _iconKey.clear();
    refresh();
}

QString SectionAudioControls::label() const
{
    // While loading, the main button is hidden, so the visible label is the percentage on the busy
    // plate.
    return _mode == QLatin1String("loading") ? _progress->text() : _main->accessibleName();
}

QAbstractButton *SectionAudioControls::mainButton() const
{
    return _main;
}

QAbstractButton *SectionAudioControls::stopButton() const
{
    return _stop;
}

void SectionAudioControls::refresh()
{
    // Active only when the service is busy with this very section; a recitation of another section
    // leaves this one in play mode.
    const bool active = _tts->section() == _section && _tts->state() != PoemPlaybackState::idle;
    QString mode = QStringLiteral("play");
    if (active) {
        switch (_tts->state()) {
        case PoemPlaybackState::loading: mode = QStringLiteral("loading"); break;
        case PoemPlaybackState::playing: mode = QStringLiteral("playing"); break;
        // Any non-idle state other than loading and playing is shown as paused.
        default: mode = QStringLiteral("paused"); break;
        }
    }
    const QString code = _localeCode;
    const int progress = _tts->progress();
    QString text;
    QString icon = QStringLiteral("play_arrow");
    if (mode == QLatin1String("play")) {
        text = I18nExtra::t(code, QStringLiteral("play"));
    } else if (mode == QLatin1String("playing")) {
        icon = QStringLiteral("pause");
        text = I18nExtra::t(code, QStringLiteral("pause"));
        // The percentage is appended only from 1 to 99, so 0 and 100 show a bare "Pause".
        if (progress >= 1 && progress <= 99)
            text += screen_texts::kDot + screen_texts::progressPercent(progress);
    } else if (mode == QLatin1String("paused")) {
        text = I18nExtra::t(code, QStringLiteral("resume"));
    }
    // Icons are keyed by name and ARGB colour, so they are rebuilt only when either changes. The
    // stop icon depends on colour alone but is rebuilt with the main icon.
    const QString iconKey = icon + _colour.name(QColor::HexArgb);
    if (iconKey != _iconKey) {
        _iconKey = iconKey;
        _main->setIcon(ligatureIcon(icon, _colour, kIconPixels));
        _stop->setIcon(ligatureIcon(QStringLiteral("stop"), _colour, kIconPixels));
    }
    _mode = mode;
    // The visible text has its mnemonic escaped; the accessible name keeps the plain text.
    _main->setText(escapeMnemonic(text));
    _main->setAccessibleName(text);
    // The main button and the busy plate are mutually exclusive: exactly one shows, depending on
    // whether the mode is loading.
    _main->setVisible(mode != QLatin1String("loading"));
    // The percentage is written on every refresh, even while the plate is hidden, so it is current
    // when loading begins.
    _progress->setText(screen_texts::progressPercent(progress));
    _busy->setAccessibleName(_progress->text());
    _busy->setVisible(mode == QLatin1String("loading"));
    const QString stop = I18nExtra::t(code, QStringLiteral("stop"));
    _stop->setToolTip(stop);
    _stop->setAccessibleName(stop);
    // Stop shows in every active mode, loading included.
    _stop->setVisible(active);
}

} // namespace verso
