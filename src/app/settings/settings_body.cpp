/*
 * Assembles the settings page as a column of group cards for appearance, language, voice and the
 * poem corpus. Each card's widgets are built once by its build method, and afterwards refresh
 * rewrites every text, colour and checked state from HomeState and VersoAppState, running again on
 * either one's changed signal. User choices are written to the state objects, and afterChoice then
 * refreshes and calls the host's onChanged callback. Texts come from I18nExtra, keyed by the
 * active locale code, and some strings are chosen between Chinese and English by whether that code
 * starts with "zh". The body also filters events from the skin swatches and the strip's viewport
 * to keep the relevant swatch scrolled into view.
 */
#include "app/settings/settings_body.h"

#include "app/kit/colour.h"
#include "app/kit/plain_label.h"
#include "app/kit/theme_tokens.h"
#include "app/kit/tonal_button.h"
#include "app/settings/group_card.h"
#include "app/settings/language_picker.h"
#include "app/settings/language_row.h"
#include "app/settings/segmented_control.h"
#include "app/settings/skin_swatch.h"
#include "app/settings/voice_directory.h"
#include "core/services/i18n_extra.h"
#include "core/services/tts/verso_tts_service.h"
#include "core/state/home_state.h"
#include "core/state/screen_texts.h"
#include "core/state/verso_app_state.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace verso {

namespace {

// The voices of the segmented control, in order, with their region words.
struct DialectSegment {
    const char16_t *code;
    const char16_t *name;
    const char16_t *regionZh;
    const char16_t *regionEn;
};
// The array order is the segment order: the index from chosen is used directly as an index into
// this array, so its three entries must match the three voice segments.
constexpr DialectSegment kDialects[] = {
    {u"zh-CN", u"晓晓", u"普通话", u"Mandarin"},
    {u"zh-TW", u"晓臻", u"台湾", u"Taiwan"},
    {u"zh-HK", u"晓曼", u"粤语", u"Cantonese"},
};

// Turns the UTF-16 literals of kDialects into QStrings.
QString text(const char16_t *literal)
{
    return QString::fromUtf16(literal);
}

// A rounded box on surfaceAlt with a border outline (the voice preview).
class OutlinedBox : public QWidget {
public:
    using QWidget::QWidget;
    void setColours(const VersoPalette &palette)
    {
        // The colours are resolved once here, so paintEvent only reads the stored values.
        _fill = roleColour(palette.surfaceAlt);
        _border = roleColour(palette.border);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(_border, 1));
        painter.setBrush(_fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    QColor _fill, _border;
};

TonalButton::Colours buttonColours(const VersoPalette &palette)
{
    // Passes accent, surface and muted text in the order TonalButton::Colours takes them, so both
    // tonal buttons share one colour scheme.
    return {roleColour(palette.accent), roleColour(palette.surface), roleColour(palette.mutedText)};
}

} // namespace

SettingsBody::SettingsBody(HomeState *state, VersoAppState *appState, std::function<void()> onChanged,
                           QWidget *parent)
    : QWidget(parent), _state(state), _appState(appState), _onChanged(std::move(onChanged))
{
    auto *column = new QVBoxLayout(this);
    // The cards carry room for their shadows; 14 pixels between cards after it.
    column->setContentsMargins(0, 0, 0, 0);
    // The margins are zero because the cards carry their own shadow room, and only the card gap
    // separates them.
    column->setSpacing(tokens::settingsCardGap);
    buildAppearance();
    buildLanguage();
    buildVoice();
    buildCorpus();
    // Cards are added only after all four build methods have created them.
    for (GroupCard *card : cards())
        column->addWidget(card);
    column->addStretch(1);

    connect(_state, &HomeState::changed, this, &SettingsBody::refresh);
    connect(_appState, &VersoAppState::changed, this, &SettingsBody::refresh);
    // The first refresh fills in every text and colour before the page is shown. After that, the
    // two changed connections keep it current.
    refresh();
}

QString SettingsBody::skinLabel(VersoSkin skin, const QString &code)
{
    return I18nExtra::t(code, skinLabelKey(skin));
}

void SettingsBody::buildAppearance()
{
    _appearanceCard = new GroupCard(QStringLiteral("palette"), this);
    _appearance = new SegmentedControl(3, SegmentButton::Emphasis::textBold, _appearanceCard);
    connect(_appearance, &SegmentedControl::chosen, this, [this](int index) {
        // The segment index selects the mode at the same position in kAllAppearanceModes, and
        // refresh maps it back with appearanceModeIndex.
        _appState->_handleAppearanceChanged(kAllAppearanceModes.at(size_t(index)));
        afterChoice();
    });
    _skinCaption = new PlainLabel(11.5, QFont::DemiBold, _appearanceCard);

    // A horizontally scrolling strip of the five swatches, 10 pixels apart.
    _skinStrip = new QScrollArea(_appearanceCard);
    _skinStrip->setFrameShape(QFrame::NoFrame);
    _skinStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _skinStrip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // With resizing off, the inner strip keeps its natural width and scrolls horizontally instead
    // of being squeezed into the viewport.
    _skinStrip->setWidgetResizable(false);
    // Tab goes to the swatches themselves; the strip follows the focused one.
    _skinStrip->setFocusPolicy(Qt::NoFocus);
    _skinStrip->viewport()->setAutoFillBackground(false);
    // The strip has no parent until setWidget reparents it into the scroll area.
    auto *strip = new QWidget;
    strip->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(tokens::swatchGap);
    for (VersoSkin skin : kAllSkins) {
        auto *swatch = new SkinSwatch(skin, strip);
        connect(swatch, &QAbstractButton::clicked, this, [this, skin] {
            _appState->_handleSkinChanged(skin);
            afterChoice();
        });
        // A swatch reached with Tab scrolls into view.
        swatch->installEventFilter(this);
        row->addWidget(swatch);
        // Swatches are stored by skinIndex, so refresh and eventFilter can find one by its skin
        // whatever the order of kAllSkins.
        _swatches.at(skinIndex(skin)) = swatch;
    }
    // Sizes the strip to its swatches before handing it over, because a scroll area that does not
    // resize its widget uses the widget's own size.
    strip->adjustSize();
    _skinStrip->setWidget(strip);
    // Once the strip has its width, the current skin is scrolled into view.
    _skinStrip->viewport()->installEventFilter(this);
    // Swatch height plus scroll bar height, so an as-needed scroll bar appears below the swatches
    // instead of covering them.
    _skinStrip->setFixedHeight(SkinSwatch::kHeight + _skinStrip->horizontalScrollBar()->sizeHint().height());

    QVBoxLayout *content = _appearanceCard->content();
    content->addWidget(_appearance);
    content->addWidget(_skinCaption);
    content->addWidget(_skinStrip);
}

void SettingsBody::buildLanguage()
{
    _languageCard = new GroupCard(QStringLiteral("translate"), this);
    _languageRow = new LanguageRow(_languageCard);
    connect(_languageRow, &QAbstractButton::clicked, this, &SettingsBody::openLanguagePicker);
    _languageCard->content()->addWidget(_languageRow);
}

void SettingsBody::buildVoice()
{
    _voiceCard = new GroupCard(QStringLiteral("record_voice_over"), this);
    _voices = new SegmentedControl(3, SegmentButton::Emphasis::accentExtraBold, _voiceCard);
    connect(_voices, &SegmentedControl::chosen, this, [this](int index) {
        // Saves the voice; a recitation under way goes on, the next one uses it.
        _state->setTtsDialect(text(kDialects[index].code));
        afterChoice();
    });

    auto *box = new OutlinedBox(_voiceCard);
    _previewBox = box;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(tokens::voiceBoxPaddingStart, tokens::voiceBoxPadding, tokens::voiceBoxPadding,
                            tokens::voiceBoxPadding);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(tokens::stackedTextGap);
    _previewName = new PlainLabel(13, QFont::Bold, box);
    _previewName->setElided(true);
    _previewVoiceId = new PlainLabel(11, QFont::Normal, box);
    _previewVoiceId->setElided(true);
    texts->addWidget(_previewName);
    texts->addWidget(_previewVoiceId);
    row->addLayout(texts, 1);
    _preview = new TonalButton(TonalButton::Kind::tonal, box);
    _preview->setIconName(QStringLiteral("play_arrow"));
    connect(_preview, &QAbstractButton::clicked, this, [this] {
        const QString code = _state->activeLocale().code;
        // Speaks the active locale's sample text in the active locale.
        _state->tts()->speak(I18nExtra::voiceInfoFor(code).sample, QStringLiteral("char"), code);
    });
    row->addWidget(_preview);

    // The directory passes in whichever locale code a row asks for, and that locale's sample is
    // spoken.
    _directory = new VoiceDirectory(
        [this](const QString &code) {
            _state->tts()->speak(I18nExtra::voiceInfoFor(code).sample, QStringLiteral("char"), code);
        },
        _voiceCard);

    QVBoxLayout *content = _voiceCard->content();
    content->addWidget(_voices);
    content->addWidget(_previewBox);
    content->addWidget(_directory);
}

void SettingsBody::buildCorpus()
{
    _corpusCard = new GroupCard(QStringLiteral("cloud_done"), this);
    auto *row = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(tokens::stackedTextGap);
    _corpusLoaded = new PlainLabel(13, QFont::Bold, _corpusCard);
    _corpusLoaded->setWordWrap(true);
    _corpusVersion = new PlainLabel(11, QFont::Normal, _corpusCard);
    _corpusVersion->setWordWrap(true);
    texts->addWidget(_corpusLoaded);
    texts->addWidget(_corpusVersion);
    row->addLayout(texts, 1);
    _checkUpdates = new TonalButton(TonalButton::Kind::tonal, _corpusCard);
    _checkUpdates->setIconName(QStringLiteral("sync"));
    connect(_checkUpdates, &QAbstractButton::clicked, this, &SettingsBody::checkForUpdates);
    row->addWidget(_checkUpdates, 0, Qt::AlignVCenter);
    _corpusMessage = new PlainLabel(11.5, QFont::DemiBold, _corpusCard);
    _corpusMessage->setWordWrap(true);

    QVBoxLayout *content = _corpusCard->content();
    content->addLayout(row);
    content->addWidget(_corpusMessage);
}

bool SettingsBody::eventFilter(QObject *watched, QEvent *event)
{
    // A swatch reached by focus is scrolled into view.
    if (event->type() == QEvent::FocusIn)
        if (auto *swatch = qobject_cast<SkinSwatch *>(watched))
            _skinStrip->ensureWidgetVisible(swatch, 0, 0);
    // A resize of the viewport means the strip's geometry changed, so the current skin's swatch is
    // brought back into view.
    if (event->type() == QEvent::Resize && watched == _skinStrip->viewport())
        _skinStrip->ensureWidgetVisible(_swatches.at(skinIndex(_state->skin())), 0, 0);
    // Always passes the event on, so the swatches and the viewport still handle their own events.
    return QWidget::eventFilter(watched, event);
}

QString SettingsBody::corpusMessage() const
{
    // A hidden message counts as no message and gives an empty string.
    return _corpusMessage->isHidden() ? QString() : _corpusMessage->text();
}

void SettingsBody::afterChoice()
{
    refresh();
    if (_onChanged)
        _onChanged();
}

void SettingsBody::checkForUpdates()
{
    // A check already in progress is not started again.
    if (_state->corpusSyncing())
        return;
    _state->_checkCorpusOta(false);
    // If the check is not syncing right after the call, the host is told at once.
    if (!_state->corpusSyncing()) {
        afterChoice();
        return;
    }
    refresh();
    // The host hears of it once the check has ended.
    disconnect(_awaitingCheck);
    _awaitingCheck = connect(_state, &HomeState::changed, this, [this] {
        if (_state->corpusSyncing())
            return;
        disconnect(_awaitingCheck);
        afterChoice();
    });
}

void SettingsBody::openLanguagePicker()
{
    // The picker calls back after it has switched the locale, so the page refreshes in the new
    // language and the host is notified.
    LanguagePicker::open(this, _state, [this] { afterChoice(); });
}

void SettingsBody::refresh()
{
    const VersoPalette &palette = paletteFor(_state->skin());
    const LocaleItem &locale = _state->activeLocale();
    const QString &code = locale.code;
    // Picks Chinese or English for the texts below that have no I18nExtra key.
    const bool chinese = code.startsWith(QLatin1String("zh"));
    // Looks up a string key in the active locale.
    auto s = [&code](const char *key) { return I18nExtra::s(code, QString::fromLatin1(key)); };

    for (GroupCard *card : cards())
        card->setColours(palette);

    // Appearance and skin.
    _appearanceCard->setTexts(s("appearanceSetting"), skinLabel(_state->skin(), code));
    // Icon and text key for each appearance segment, in segment order.
    const std::array<std::pair<const char *, const char *>, 3> modes = {
        std::pair{"brightness_auto", "modeAuto"}, std::pair{"light_mode", "modeLight"},
        std::pair{"dark_mode", "modeDark"}};
    for (int i = 0; i < 3; ++i)
        _appearance->segment(i)->setLook({QString::fromLatin1(modes[size_t(i)].first), s(modes[size_t(i)].second), {}});
    _appearance->setColours(palette);
    _appearance->setCheckedIndex(appearanceModeIndex(_appState->appearanceMode()));
    _skinCaption->setText(s("skinSetting"));
    _skinCaption->setColour(roleColour(palette.mutedText));
    // A swatch that is becoming current gets a queued scroll, so it runs after the layout settles.
    // Refreshes that do not move the check leave the user's scroll position alone.
    for (SkinSwatch *swatch : _swatches) {
        swatch->setLabel(skinLabel(swatch->skin(), code));
        swatch->setScreenPalette(palette);
        const bool current = swatch->skin() == _state->skin();
        // The current skin's check is in view, wherever the strip was scrolled.
        if (current && !swatch->isChecked())
            QMetaObject::invokeMethod(_skinStrip, [strip = _skinStrip, swatch] { strip->ensureWidgetVisible(swatch, 0, 0); },
                                      Qt::QueuedConnection);
        swatch->setChecked(current);
    }

    // Interface language.
    _languageCard->setTexts(s("languageSetting"), QStringLiteral("30"));
    _languageRow->setColours(palette);
    // The detail line reads "follow system" while the locale follows the system, and the app name
    // and code otherwise.
    _languageRow->setTexts(locale.flag, locale.nativeName,
                           _state->followSystemLocale()
                               ? s("followSystem")
                               : screen_texts::localeDetail(locale));

    // Recitation voice.
    _voiceCard->setTexts(s("ttsVoiceSetting"), QStringLiteral("Neural"));
    // Stays -1 when the saved dialect matches no entry, and setCheckedIndex(-1) then leaves every
    // voice segment unchecked.
    int dialect = -1;
    for (int i = 0; i < 3; ++i) {
        const DialectSegment &segment = kDialects[i];
        _voices->segment(i)->setLook({{}, text(segment.name), text(chinese ? segment.regionZh : segment.regionEn)});
        if (_state->ttsDialect() == text(segment.code))
            dialect = i;
    }
    _voices->setColours(palette);
    _voices->setCheckedIndex(dialect);
    // The cast holds because buildVoice created _previewBox as an OutlinedBox.
    static_cast<OutlinedBox *>(_previewBox)->setColours(palette);
    const VoiceInfo voice = I18nExtra::voiceInfoFor(code);
    _previewName->setText(voice.name);
    _previewName->setColour(roleColour(palette.text));
    _previewVoiceId->setText(voice.voiceId);
    _previewVoiceId->setColour(roleColour(palette.mutedText));
    const QString previewText = chinese ? QStringLiteral("试听") : QStringLiteral("Preview");
    _preview->setText(previewText);
    // The accessible name adds the voice name to the button's word, so screen readers can tell
    // this button apart from other preview buttons.
    _preview->setAccessibleName(previewText + QLatin1Char(' ') + voice.name);
    _preview->setColours(buttonColours(palette));
    _directory->setTexts(chinese ? QStringLiteral("全部 30 语种 Neural 女声音色")
                                 : QStringLiteral("All 30 Neural Voices Directory"),
                         previewText, code);
    _directory->setColours(palette);

    // Cloud corpus.
    const QString count = QString::number(_state->poems().size());
    _corpusCard->setTexts(chinese ? QStringLiteral("云端诗词库（热更新）") : QStringLiteral("Cloud Poetry Corpus (OTA)"),
                          count);
    _corpusLoaded->setText(chinese ? QString(QStringLiteral("当前已加载 ") + count + QStringLiteral(" 篇典藏诗词"))
                                   : QString(count + QStringLiteral(" classical poems loaded")));
    _corpusLoaded->setColour(roleColour(palette.text));
    _corpusVersion->setText(chinese ? QString(QStringLiteral("版本: ") + _state->corpusVersion()
                                              + QStringLiteral(" · 新增诗词自动同步，无需更新客户端"))
                                    : QString(QStringLiteral("Version: ") + _state->corpusVersion()
                                              + QStringLiteral(" · New poems sync automatically")));
    _corpusVersion->setColour(roleColour(palette.mutedText));
    _checkUpdates->setText(chinese ? QStringLiteral("检查新诗词") : QStringLiteral("Check Updates"));
    _checkUpdates->setColours(buttonColours(palette));
    // The button shows as busy and is disabled while syncing, the same condition that makes
    // checkForUpdates return early.
    _checkUpdates->setBusy(_state->corpusSyncing());
    _checkUpdates->setEnabled(!_state->corpusSyncing());
    const std::optional<QString> &message = _state->corpusSyncMessage();
    // The message label is shown only while the state holds a sync message, and it is emptied
    // otherwise.
    _corpusMessage->setVisible(message.has_value());
    _corpusMessage->setText(message.value_or(QString()));
    _corpusMessage->setColour(roleColour(palette.accent));
}

} // namespace verso
