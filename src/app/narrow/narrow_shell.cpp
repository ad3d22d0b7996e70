/*
 * Builds the narrow layout and keeps it in step with HomeState: an app bar, a stack of four tab
 * views and the navigation bar, stacked in one column. refresh() rebuilds every part from the
 * state, but while the shell is hidden it only sets _stale, and showEvent() later runs the
 * deferred refresh. onFieldsChanged() turns a change set into the smallest update that covers it,
 * falling back to a full refresh when the shell is stale or hidden, or when the locale or corpus
 * changed. Tab choices flow one way: the navigation bar, the Ctrl shortcuts and the search button
 * only write the state's mobile tab, and showTab() reads it back to set both the stack and the
 * bar.
 */
#include "app/narrow/narrow_shell.h"

#include "app/kit/brand_mark.h"
#include "app/kit/material_icon.h"
#include "app/kit/plain_label.h"
#include "app/kit/round_icon_button.h"
#include "app/kit/theme_tokens.h"
#include "app/narrow/narrow_bookmarks_view.h"
#include "app/narrow/narrow_library_view.h"
#include "app/narrow/narrow_read_view.h"
#include "app/narrow/navigation_bar.h"
#include "app/settings/settings_body.h"
#include "core/services/i18n_extra.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace verso {

namespace {
// Side of the brand mark in pixels, used both for the label's fixed size and for the pixmap
// rendered in setTheme, so the two always match.
constexpr int kLogo = 26;
constexpr double kLogoRadius = 7;
constexpr double kAppNamePx = 16;
constexpr int kSearchPixels = 20;
constexpr int kSharePixels = 19;
constexpr int kBookmarkPixels = 20;
// Horizontal padding of the app bar row, chosen by updateRoominess on every resize: 12 below
// kRoomyWidth (600) and 20 from 600 up.
constexpr int kPaddingNarrow = 12;
constexpr int kPaddingRoomy = 20;

// The app bar's surface with a border line along its bottom edge.
class AppBar : public QWidget {
public:
    // Keeps a pointer to the shell's own _theme rather than a copy, so each paint uses whatever
    // theme setTheme stored last.
    AppBar(const Theme *theme, QWidget *parent) : QWidget(parent), _theme(theme) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), _theme->color(Theme::Role::surface));
        // A hairline-tall strip along the bottom edge; the bar layout's bottom margin of the same
        // height keeps the content off this line.
        painter.fillRect(QRect(0, height() - tokens::hairline, width(), tokens::hairline),
                         _theme->color(Theme::Role::border));
    }

private:
    const Theme *_theme;
};

} // namespace

// The language chip: a globe and the locale's flag on a surfaceAlt plate, opening the
// language picker. Named "Display Language: <native name>" for screen readers.
class NarrowLanguageChip : public QAbstractButton {
public:
    // StrongFocus lets the chip take keyboard focus, and the fixed size policy makes its width
    // follow sizeHint exactly.
    explicit NarrowLanguageChip(QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("narrowLanguageChip"));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // The theme is copied here, and updateGeometry is needed because sizeHint measures text in the
    // theme's font.
    void setTheme(const Theme &theme)
    {
        _theme = theme;
        updateGeometry();
        update();
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(flagFont());
        // Width is 8 padding, a 14-pixel globe, a 4-pixel gap, the flag text and 8 padding; a flag
        // 20 pixels wide gives 54. Height is the font height plus 8, but never below 26.
        return {8 + 14 + 4 + metrics.horizontalAdvance(text()) + 8, std::max(26, metrics.height() + 8)};
    }

protected:
    QFont flagFont() const { return _theme.font(11.5, QFont::Bold); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A half-pixel inset keeps the 1-pixel pen's stroke fully inside the widget rather than
        // clipped at its edges.
        const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(hasFocus() ? _theme.color(Theme::Role::accent) : _theme.color(Theme::Role::border),
                            hasFocus() ? 1.5 : 1));
        painter.setBrush(_theme.color(Theme::Role::surfaceAlt));
        painter.drawRoundedRect(plate, 8, 8);
        const QRect inner = rect().adjusted(8, 0, -8, 0);
        // visualRect mirrors the globe to the right edge in right-to-left layouts, so it stays on
        // the leading side.
        const QRect globe = QStyle::visualRect(layoutDirection(), inner,
                                               QRect(inner.left(), inner.center().y() - 7, 14, 14));
        paintMaterialIcon(painter, globe, QStringLiteral("language"), _theme.color(Theme::Role::accent));
        painter.setFont(flagFont());
        painter.setPen(_theme.color(Theme::Role::text));
        // The text starts 18 pixels past the inner edge (the 14-pixel globe plus a 4-pixel gap),
        // mirrored the same way as the globe.
        const QRect label = QStyle::visualRect(layoutDirection(), inner, inner.adjusted(18, 0, 0, 0));
        painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, text());
    }

private:
    Theme _theme;
};

NarrowShell::NarrowShell(HomeState *state, VersoAppState *appState, QWidget *parent)
    : QWidget(parent), _state(state), _appState(appState)
{
    setObjectName(QStringLiteral("narrowShell"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The bar is given a pointer to _theme, so it paints with whatever setTheme stores later.
    _appBar = new AppBar(&_theme, this);
    _appBar->setObjectName(QStringLiteral("narrowAppBar"));
    _appBar->setFixedHeight(kAppBarHeight);
    auto *barOuter = new QHBoxLayout(_appBar);
    // The bottom margin equals the hairline the bar paints, so no child covers that line.
    barOuter->setContentsMargins(0, 0, 0, tokens::hairline);
    auto *barContent = new QWidget(_appBar);
    // barContent never grows wider than kAppBarMaxWidth (720), however wide the shell is.
    barContent->setMaximumWidth(kAppBarMaxWidth);
    _appBarRow = new QHBoxLayout(barContent);
    _appBarRow->setContentsMargins(kPaddingNarrow, 0, kPaddingNarrow, 0);
    _appBarRow->setSpacing(tokens::narrowAppBarGap);
    _brandMark = new QLabel(barContent);
    _brandMark->setFixedSize(kLogo, kLogo);
    _appBarRow->addWidget(_brandMark);
    _appName = new PlainLabel(kAppNamePx, QFont::ExtraBold, barContent);
    _appName->setElided(true);
    // Stretch 1 gives the name all the width the buttons leave, and eliding shortens a long name
    // instead of pushing the buttons out.
    _appBarRow->addWidget(_appName, 1);
    _searchButton = new RoundIconButton(barContent, kSearchPixels);
    _searchButton->setObjectName(QStringLiteral("narrowSearchButton"));
    _appBarRow->addWidget(_searchButton);
    // The language chip sits 2 pixels from the share button.
    auto *languageAndShare = new QHBoxLayout;
    languageAndShare->setSpacing(tokens::narrowLanguageToShare);
    _languageChip = new NarrowLanguageChip(barContent);
    languageAndShare->addWidget(_languageChip);
    _shareButton = new RoundIconButton(barContent, kSharePixels);
    _shareButton->setObjectName(QStringLiteral("narrowShareButton"));
    languageAndShare->addWidget(_shareButton);
    _appBarRow->addLayout(languageAndShare);
    _bookmarkButton = new RoundIconButton(barContent, kBookmarkPixels);
    _bookmarkButton->setObjectName(QStringLiteral("narrowBookmarkButton"));
    // Checkable so the button can show whether the current poem is marked; refreshBookmark sets
    // that state from HomeState.
    _bookmarkButton->setCheckable(true);
    _appBarRow->addWidget(_bookmarkButton);
    barOuter->addWidget(barContent);
    column->addWidget(_appBar);

    // The tab view, centred at most 700 wide.
    auto *tabArea = new QWidget(this);
    auto *tabRow = new QHBoxLayout(tabArea);
    tabRow->setContentsMargins(0, 0, 0, 0);
    _tabs = new QStackedWidget(tabArea);
    _tabs->setMaximumWidth(kTabViewMaxWidth);
    tabRow->addWidget(_tabs);
    _read = new NarrowReadView(state, _tabs);
    _library = new NarrowLibraryView(state, _tabs);
    _bookmarks = new NarrowBookmarksView(state, _tabs);
    _settingsPage = new QScrollArea(_tabs);
    // _settingsPage is stored as a plain QWidget, so the scroll area's own setters are reached
    // through this cast.
    auto *settingsScroll = static_cast<QScrollArea *>(_settingsPage);
    settingsScroll->setObjectName(QStringLiteral("narrowSettings"));
    settingsScroll->setFrameShape(QFrame::NoFrame);
    settingsScroll->setWidgetResizable(true);
    settingsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport and the content do not fill their backgrounds, so the shell's background shows
    // behind the settings.
    settingsScroll->viewport()->setAutoFillBackground(false);
    auto *settingsContent = new QWidget(settingsScroll);
    settingsContent->setAutoFillBackground(false);
    auto *settingsColumn = new QVBoxLayout(settingsContent);
    settingsColumn->setContentsMargins(tokens::narrowSettingsPaddingH, tokens::narrowSettingsPaddingTop,
                                       tokens::narrowSettingsPaddingH, tokens::narrowSettingsPaddingBottom);
    // The body, unchanged from the settings dialog; a choice made here rebuilds the screen.
    _settings = new SettingsBody(state, appState, [this] { refresh(); }, settingsContent);
    settingsColumn->addWidget(_settings);
    settingsColumn->addStretch(1);
    settingsScroll->setWidget(settingsContent);
    // The first widget added is the one shown until showTab runs; showTab chooses the view by
    // pointer, so the stack's order does not map it to tab numbers.
    _tabs->addWidget(_read);
    _tabs->addWidget(_library);
    _tabs->addWidget(_bookmarks);
    _tabs->addWidget(_settingsPage);
    column->addWidget(tabArea, 1);

    _navigation = new NavigationBar(this);
    column->addWidget(_navigation);

    // The bar only reports a choice and the state is written here; the stack and the bar follow
    // the next time showTab runs, on a refresh or a Reading change.
    connect(_navigation, &NavigationBar::destinationChosen, this, [this](int tab) { _state->setMobileTab(tab); });
    for (int i = 0; i < NavigationBar::kDestinations; ++i) {
        // Qt::Key_1 + i gives Ctrl+1 to Ctrl+4 for i = 0..3, in the bar's order, and
        // WindowShortcut makes them work wherever focus is in the window.
        auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, i] { _state->setMobileTab(i); });
    }
    // Ctrl+F: the library's search field (the shortcut lives only while the shell is shown).
    auto *find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        // Tab 1 is the library, whose view owns the search field.
        _state->setMobileTab(1);
        _library->searchField()->setFocus(Qt::ShortcutFocusReason);
        // The old query is selected so that typing replaces it.
        _library->searchField()->selectAll();
    });
    connect(_searchButton, &QAbstractButton::clicked, this, [this] { _state->setMobileTab(1); });
    // The chip and the share button only forward signals; the host opens the picker and the share
    // dialog.
    connect(_languageChip, &QAbstractButton::clicked, this, &NarrowShell::languageRequested);
    connect(_shareButton, &QAbstractButton::clicked, this, &NarrowShell::shareRequested);
    // With no current poem the click changes nothing in the state.
    connect(_bookmarkButton, &QAbstractButton::clicked, this, [this] {
        if (const Poem *poem = _state->currentPoem())
            _state->toggleBookmark(poem->id);
    });
}

QWidget *NarrowShell::languageChip() const
{
    return _languageChip;
}

QWidget *NarrowShell::currentTabView() const
{
    return _tabs->currentWidget();
}

void NarrowShell::setTheme(const Theme &theme)
{
    _theme = theme;
    // The pixmap is rendered at the screen's device pixel ratio so it stays sharp on high-DPI
    // displays, and it is redrawn for each theme because it depends on the skin.
    _brandMark->setPixmap(brandMarkPixmap(theme.skin(), kLogo, kLogoRadius, devicePixelRatioF()));
    _appName->setFont(theme.font(kAppNamePx, QFont::ExtraBold));
    _appName->setColour(theme.color(Theme::Role::text));
    _searchButton->setIcon(QStringLiteral("search"), theme.color(Theme::Role::text));
    _shareButton->setIcon(QStringLiteral("share"), theme.color(Theme::Role::accent));
    _languageChip->setTheme(theme);
    _navigation->setTheme(theme);
    _library->setTheme(theme);
    _read->setTheme(theme);
    _bookmarks->setTheme(theme);
    // This must come after _theme is assigned, because the bookmark icon takes its colour from
    // _theme.
    refreshBookmark();
    // What the theme colours inside the tabs (cells, karaoke texts) follows the next
    // refresh, which every change of skin or locale brings.
    update();
}

void NarrowShell::refresh()
{
    // Nothing is rebuilt while loading or without an active locale; _stale keeps its value, so any
    // catch-up still pending stays pending.
    if (_state->loading() || !_state->hasActiveLocale())
        return;
    // A hidden shell only records that it is behind; showEvent runs the refresh once it is visible
    // again.
    if (!isVisible()) {
        _stale = true;
        return;
    }
    _stale = false;
    // Texts first, then each view, and showTab last, so the stack switches only after the views
    // hold current content.
    refreshTexts();
    refreshBookmark();
    _library->refresh();
    _read->refresh();
    _bookmarks->refresh();
    _settings->refresh();
    showTab();
}

void NarrowShell::onFieldsChanged(HomeChanges changes)
{
    // Changes that arrive while loading are dropped, with no stale mark set.
    if (_state->loading())
        return;
    // A pending catch-up, a hidden shell or a locale or corpus change all need the full rebuild;
    // for example Locale together with Filters takes this path, not refreshFilters.
    if (_stale || !isVisible() || (changes & (HomeChange::Locale | HomeChange::Corpus))) {
        refresh();
        return;
    }
    // When Filters and Selection arrive together, only refreshFilters runs for the library.
    if (changes & HomeChange::Filters)
        _library->refreshFilters();
    else if (changes & (HomeChange::Selection | HomeChange::Bookmarks))
        _library->refreshMarks();
    if (changes & (HomeChange::Selection | HomeChange::Bookmarks))
        refreshBookmark();
    if (changes & HomeChange::Bookmarks)
        _bookmarks->refresh();
    // The reading view gets every change set and picks out what concerns it.
    _read->onFieldsChanged(changes);
    if (changes & HomeChange::Reading)
        showTab();
}

void NarrowShell::refreshTexts()
{
    // Only called from refresh, after the hasActiveLocale check, so an active locale exists here.
    const LocaleItem &locale = _state->activeLocale();
    const QString &code = locale.code;
    _appName->setText(locale.appName);
    _brandMark->setAccessibleName(locale.appName);
    // locale.t takes a key and the text to use when the locale has none for it.
    _searchButton->setLabel(locale.t(QStringLiteral("searchHint"), QStringLiteral("搜索")));
    _shareButton->setLabel(locale.t(QStringLiteral("shareCard"), QStringLiteral("分享")));
    _bookmarkButton->setLabel(locale.t(QStringLiteral("navBookmarks"), QStringLiteral("收藏")));
    _languageChip->setText(locale.flag);
    // The chip's name reads as the localised "language setting" label, a colon and the locale's
    // native name, and the same text serves as its tooltip.
    _languageChip->setAccessibleName(I18nExtra::s(code, QStringLiteral("languageSetting")) + QStringLiteral(": ")
                                     + locale.nativeName);
    _languageChip->setToolTip(_languageChip->accessibleName());
    // The flag text sets the chip's width through sizeHint, so the layout has to measure it again.
    _languageChip->updateGeometry();
    // Four labels in the bar's order: reading, library, bookmarks, settings; the settings label
    // comes from I18nExtra, with no fallback text.
    _navigation->setLabels({locale.t(QStringLiteral("navDaily"), QStringLiteral("精读")),
                            locale.t(QStringLiteral("navLibrary"), QStringLiteral("文库")),
                            locale.t(QStringLiteral("navBookmarks"), QStringLiteral("收藏")),
                            I18nExtra::s(code, QStringLiteral("settings"))});
}

void NarrowShell::refreshBookmark()
{
    // While loading the button shows as unmarked, with no poem looked up.
    const Poem *poem = _state->loading() ? nullptr : _state->currentPoem();
    const bool marked = poem && _state->isBookmarked(poem->id);
    _bookmarkButton->setChecked(marked);
    // The filled icon when marked and the outlined one otherwise, both in the accent colour.
    _bookmarkButton->setIcon(marked ? QStringLiteral("bookmark") : QStringLiteral("bookmark_border"),
                             _theme.color(Theme::Role::accent));
}

void NarrowShell::showTab()
{
    const int tab = _state->mobileTab();
    // Any tab outside 0..2 shows settings: both 7 and -1 give 3, the same rule
    // NavigationBar::setCurrent applies.
    const int shown = tab >= 0 && tab <= 2 ? tab : 3;
    QWidget *view = shown == 0 ? static_cast<QWidget *>(_read)
        : shown == 1           ? static_cast<QWidget *>(_library)
        : shown == 2           ? static_cast<QWidget *>(_bookmarks)
                               : _settingsPage;
    _tabs->setCurrentWidget(view);
    _navigation->setCurrent(shown);
}

void NarrowShell::updateRoominess()
{
    // isRoomy is true from 600 pixels wide, so the padding switches from 12 to 20 at that width.
    const int padding = isRoomy() ? kPaddingRoomy : kPaddingNarrow;
    _appBarRow->setContentsMargins(padding, 0, padding, 0);
}

void NarrowShell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The one deferred rebuild for everything that changed while hidden.
    if (_stale)
        refresh();
}

void NarrowShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Runs after the base handler, when width() already holds the new size.
    updateRoominess();
}

} // namespace verso
