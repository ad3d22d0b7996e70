/*
 * Builds the wide arrangement's toolbar and keeps it in step with HomeState and VersoAppState. The
 * constructor creates every control once and wires each click directly to a state action, or to a
 * signal the shell answers. The refresh methods then pull texts, checked states, visibility and
 * icons from the state: refresh runs all four, and refreshTexts also rebuilds the recitation menu
 * and re-syncs the toggles. chooseRecitation turns a menu entry's value into a speech action.
 */
#include "app/desktop/top_toolbar.h"

#include "app/kit/chips.h"
#include "app/kit/flow_layout.h"
#include "app/kit/theme_tokens.h"
#include "core/services/i18n_extra.h"
#include "core/services/tts/poem_spoken_text.h"
#include "core/services/tts/verso_tts_service.h"
#include "core/state/home_state.h"
#include "core/state/screen_texts.h"
#include "core/state/verso_app_state.h"

#include <QMenu>

namespace verso {

TopToolbar::TopToolbar(HomeState *state, VersoAppState *appState, QWidget *parent)
    : QWidget(parent), _state(state), _appState(appState)
{
    setObjectName(QStringLiteral("topToolbar"));
    // Two groups at opposite ends of one row, each on a row of its own when they do not
    // fit side by side, and each wrapping within itself when narrower still.
    auto *row = new FlowLayout(this, tokens::chipGap);
    row->setSpaceBetween(true);
    auto *leading = new QWidget(this);
    auto *leadingFlow = new FlowLayout(leading, tokens::chipGap);
    auto *trailing = new QWidget(this);
    auto *trailingFlow = new FlowLayout(trailing, tokens::chipGap);
    // Leading is added first, so it takes the starting end of the row and trailing the far end.
    row->addWidget(leading);
    row->addWidget(trailing);

    _language = new QToolButton(leading);
    _language->setObjectName(QStringLiteral("languageChip"));
    _language->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    _language->setFocusPolicy(Qt::StrongFocus);
    _language->setCursor(Qt::PointingHandCursor);
    // The chip only emits a signal; opening the language picker is left to whoever listens.
    connect(_language, &QToolButton::clicked, this, &TopToolbar::languageRequested);
    leadingFlow->addWidget(_language);

    _appearance = new IconButton(QString(), leading);
    _appearance->setObjectName(QStringLiteral("appearanceButton"));
    connect(_appearance, &QToolButton::clicked, this, [this] {
        // Each click moves to the next appearance mode in screen_texts' cycle.
        _appState->_handleAppearanceChanged(screen_texts::nextAppearanceMode(_appState->appearanceMode()));
    });
    leadingFlow->addWidget(_appearance);

    for (VersoSkin skin : kAllSkins) {
        auto *chip = new Chip(ChipKind::choice, leading);
        // The skin's index is stored on the chip so that refreshTexts and refreshAppearance can
        // map each chip back to its skin.
        chip->setProperty("skin", skinIndex(skin));
        connect(chip, &QToolButton::clicked, this, [this, skin] {
            _appState->_handleSkinChanged(skin);
            // A chosen chip stays chosen even when the skin drawn differs (dark mode).
            refreshAppearance();
        });
        leadingFlow->addWidget(chip);
        _skinChips.append(chip);
    }

    // One row per filter chip: its object name, the member that receives it, and the HomeState
    // setter its click calls. This lets a single loop build all five chips alike.
    struct Toggle {
        const char *name;
        Chip **chip;
        void (HomeState::*set)(bool);
    };
    const Toggle toggles[] = {
        {"phoneticChip", &_phonetic, &HomeState::setShowPhonetic},
        {"cangjieChip", &_cangjie, &HomeState::setShowCangjie},
        {"quickChip", &_quick, &HomeState::setUseQuick},
        {"verticalChip", &_vertical, &HomeState::setVertical},
        {"reciteChip", &_recite, &HomeState::setReciteMode},
    };
    for (const Toggle &toggle : toggles) {
        auto *chip = new Chip(ChipKind::filter, trailing);
        chip->setObjectName(QString::fromLatin1(toggle.name));
        connect(chip, &QToolButton::clicked, this,
                [state = _state, set = toggle.set](bool checked) { (state->*set)(checked); });
        trailingFlow->addWidget(chip);
        *toggle.chip = chip;
    }

    _recitation = new IconButton(QStringLiteral("record_voice_over"), trailing);
    _recitation->setObjectName(QStringLiteral("recitationButton"));
    _menu = new QMenu(_recitation);
    _recitation->setMenu(_menu);
    // InstantPopup makes a click open the menu at once instead of firing the button.
    _recitation->setPopupMode(QToolButton::InstantPopup);
    trailingFlow->addWidget(_recitation);

    _mini = new IconButton(QStringLiteral("picture_in_picture_alt"), trailing);
    _mini->setObjectName(QStringLiteral("miniButton"));
    // Always asks for mini mode on; leaving it is handled elsewhere.
    connect(_mini, &QToolButton::clicked, this, [this] { _state->_toggleMiniWindowMode(true); });
    trailingFlow->addWidget(_mini);

    _bookmark = new IconButton(QStringLiteral("bookmark_border"), trailing);
    _bookmark->setObjectName(QStringLiteral("bookmarkButton"));
    _bookmark->setCheckable(true);
    connect(_bookmark, &QToolButton::clicked, this, [this] {
        // Nothing happens with no current poem; refreshBookmark also disables the button in that
        // case.
        if (const Poem *poem = _state->currentPoem())
            _state->toggleBookmark(poem->id);
    });
    trailingFlow->addWidget(_bookmark);

    _share = new QToolButton(trailing);
    _share->setObjectName(QStringLiteral("shareButton"));
    _share->setProperty("filled", true);
    _share->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    _share->setFocusPolicy(Qt::StrongFocus);
    _share->setCursor(Qt::PointingHandCursor);
    connect(_share, &QToolButton::clicked, this, &TopToolbar::shareRequested);
    trailingFlow->addWidget(_share);

    _settings = new IconButton(QStringLiteral("settings"), trailing);
    _settings->setObjectName(QStringLiteral("settingsButton"));
    _settings->setNeutral(true);
    connect(_settings, &QToolButton::clicked, this, &TopToolbar::settingsRequested);
    trailingFlow->addWidget(_settings);

    // Run with the default theme, so the icons exist before the shell passes a real one. This also
    // shows the current appearance mode and skin through refreshAppearance.
    setTheme(_theme);
}

void TopToolbar::setTheme(const Theme &theme)
{
    _theme = theme;
    // The icon is sized to the language chip's text size plus the chip's vertical padding, so both
    // icons match that chip.
    const int size = theme.px(tokens::languageChipPx) + tokens::chipPaddingV;
    _language->setIcon(ligatureIcon(QStringLiteral("language"), theme.color(Theme::Role::accent), size));
    _share->setIcon(ligatureIcon(QStringLiteral("share"), theme.color(Theme::Role::surface), size));
    refreshAppearance();
}

void TopToolbar::refresh()
{
    refreshTexts();
    refreshToggles();
    refreshAppearance();
    refreshBookmark();
}

void TopToolbar::refreshTexts()
{
    const LocaleItem &locale = _state->activeLocale();
    const QString &code = locale.code;
    // The arrow belongs to the chip's look; the name says what the chip is.
    _language->setText(locale.flag % QLatin1Char(' ') % escapeMnemonic(locale.nativeName) % QStringLiteral("  ▾"));
    _language->setAccessibleName(I18nExtra::s(code, QStringLiteral("languageSetting")) % QStringLiteral(": ")
                                 % locale.nativeName);
    _language->setToolTip(_language->accessibleName());
    for (Chip *chip : std::as_const(_skinChips)) {
        const std::optional<VersoSkin> skin = skinFromIndex(chip->property("skin").toInt());
        // A stored index that no longer maps to a skin falls back to the ricePaper label.
        chip->setLabel(screen_texts::skinLabel(skin.value_or(VersoSkin::ricePaper), code));
    }
    _phonetic->setLabel(locale.t(QStringLiteral("togglePhonetic"), QStringLiteral("读音")));
    _cangjie->setLabel(locale.t(QStringLiteral("toggleCangjie"), QStringLiteral("仓颉")));
    _quick->setLabel(locale.t(QStringLiteral("toggleQuick"), QStringLiteral("速成码")));
    _vertical->setLabel(I18nExtra::t(code, QStringLiteral("vertical")));
    _recite->setLabel(I18nExtra::t(code, QStringLiteral("recite")));
    _recitation->setLabel(I18nExtra::t(code, QStringLiteral("readPoem")));
    _mini->setLabel(screen_texts::miniWindowTooltip(code));
    _bookmark->setLabel(locale.t(QStringLiteral("navBookmarks"), QStringLiteral("收藏")));
    // The unescaped text is kept for the accessible name, while the button text goes through
    // escapeMnemonic.
    const QString share = locale.t(QStringLiteral("shareCard"), QStringLiteral("生成分享图"));
    _share->setText(escapeMnemonic(share));
    _share->setAccessibleName(share);
    _settings->setLabel(I18nExtra::s(code, QStringLiteral("settings")));
    // rebuildMenu returns at once unless the locale changed, so it can be called on every text
    // refresh.
    rebuildMenu();
    refreshToggles();
}

void TopToolbar::refreshToggles()
{
    _phonetic->setChecked(_state->showPhonetic());
    _cangjie->setChecked(_state->showCangjie());
    _quick->setChecked(_state->useQuick());
    // The quick-code chip shows only for zh-HK with Cangjie on; its checked state is still kept
    // while it is hidden.
    _quick->setVisible(_state->activeLocale().code == u"zh-HK" && _state->showCangjie());
    _vertical->setChecked(_state->vertical());
    _recite->setChecked(_state->reciteMode());
}

void TopToolbar::refreshAppearance()
{
    const VersoAppearanceMode mode = _appState->appearanceMode();
    _appearance->setLigature(screen_texts::appearanceIcon(mode));
    _appearance->setLabel(screen_texts::appearanceTooltip(mode));
    // The effective skin can differ from the chosen one, and the chips show the skin actually
    // drawn.
    const VersoSkin shown = _appState->_effectiveSkin();
    for (Chip *chip : std::as_const(_skinChips))
        chip->setChecked(chip->property("skin").toInt() == skinIndex(shown));
}

void TopToolbar::refreshBookmark()
{
    const Poem *poem = _state->currentPoem();
    // With no poem the button is unchecked, shows the outline icon and is disabled.
    const bool marked = poem && _state->isBookmarked(poem->id);
    _bookmark->setChecked(marked);
    _bookmark->setLigature(marked ? QStringLiteral("bookmark") : QStringLiteral("bookmark_border"));
    _bookmark->setEnabled(poem != nullptr);
}

void TopToolbar::rebuildMenu()
{
    const LocaleItem &locale = _state->activeLocale();
    // The locale's code, native name and flag together form the key, and the menu is rebuilt only
    // when any of them differs from the last build.
    const QString key = locale.code + locale.nativeName + locale.flag;
    if (key == _menuLocale)
        return;
    _menuLocale = key;
    _menu->clear();
    for (const screen_texts::RecitationMenuEntry &entry : screen_texts::recitationMenu(locale)) {
        // An entry with an empty value becomes a separator rather than an action.
        if (entry.value.isEmpty()) {
            _menu->addSeparator();
            continue;
        }
        QAction *action = _menu->addAction(escapeMnemonic(entry.label));
        action->setData(entry.value);
        // The value is captured by copy, so the action still runs the right entry after the
        // entries list is gone.
        connect(action, &QAction::triggered, this, [this, value = entry.value] { chooseRecitation(value); });
    }
}

void TopToolbar::chooseRecitation(const QString &value)
{
    VersoTtsService *tts = _state->tts();
    // Stop works even when no poem is shown, so it is handled before the poem check.
    if (value == u"stop") {
        tts->stop();
        return;
    }
    const Poem *poem = _state->currentPoem();
    if (!poem)
        return;
    const LocaleItem &locale = _state->activeLocale();
    static const QLatin1String dialectPrefix("dialect:");
    if (value.startsWith(dialectPrefix)) {
        // The part after the prefix is the dialect: "dialect:zh-TW" gives "zh-TW" (mid(8)). It is
        // stored in the state before the poem's spoken text is played in it.
        const QString dialect = value.mid(dialectPrefix.size());
        _state->setTtsDialect(dialect);
        tts->playPoem(dialect, PoemSpokenText::_buildPoemSpokenData(*poem, locale).text);
    } else if (value == u"trans") {
        // Speaking the translation is left to the state; any other value does nothing.
        _state->speakTranslation();
    }
}

} // namespace verso
