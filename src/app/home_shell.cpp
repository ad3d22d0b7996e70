/*
 * Top-level home screen that owns a HomeState, and a VersoAppState when none is passed in. It
 * shows one of four pages in a stacked widget: loading, wide, narrow or mini, chosen by
 * homeLayoutFor from the loading flag, mini mode and width. Only the loading page is built up
 * front; pageFor builds the others on first use, including from the const accessors. fieldsChanged
 * is routed either to a full refresh (skin, locale, corpus) or to narrower refreshes of whichever
 * pages exist, and a resize switches pages when the expected one is not current. View options from
 * the launch arguments are applied once, after loading finishes and the saved appearance has
 * arrived.
 */
#include "app/home_shell.h"

#include "app/desktop/inspector_card.h"
#include "app/desktop/library_sidebar.h"
#include "app/desktop/poem_card.h"
#include "app/desktop/poem_view.h"
#include "app/desktop/top_toolbar.h"
#include "app/kit/enter_activates.h"
#include "app/narrow/narrow_read_view.h"
#include "app/narrow/narrow_shell.h"
#include "app/kit/spinner.h"
#include "app/mini/mini_window.h"
#include "app/settings/language_picker.h"
#include "app/settings/settings_dialog.h"
#include "app/kit/theme_tokens.h"
#include "app/share/share_card_dialog.h"
#include "core/state/verso_app_state.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>

namespace verso {

HomeShell::HomeShell(const QStringList &arguments, Clock *clock, BinaryMessenger *messenger,
                     QWidget *parent, VersoAppState *appState)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("homeShell"));
    // The theme's palette reaches every child (and every dialog opened on the shell)
    // through the usual propagation; the style sheet only adds what its rules say.
    QCoreApplication::setAttribute(Qt::AA_UseStyleSheetPropagationInWidgetStyles, true);
    installEnterActivatesButtons();
    // A passed-in app state is used as is; otherwise one is created here.
    _appState = appState ? appState : new VersoAppState(nullptr, this);
    _state = new HomeState(clock, messenger, this);
    // The state starts with the app state's effective skin, so the first theme already uses it.
    _state->setSkin(_appState->_effectiveSkin());
    _state->setLaunchArguments(arguments);
    _viewOptions = ViewOptions::parse(arguments);
    // The data loads on workers while the widgets below are built; its result reaches
    // the state through the event loop, once the shell is in place.
    _state->_loadData();

    _pages = new QStackedWidget(this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(_pages);

    _loadingPage = new QWidget(_pages);
    auto *centre = new QVBoxLayout(_loadingPage);
    _spinner = new Spinner(_loadingPage);
    centre->addStretch(1);
    centre->addWidget(_spinner, 0, Qt::AlignCenter);
    // Empty until a start-up asset fails; then one sentence naming the file.
    _loadFailure = new QLabel(_loadingPage);
    _loadFailure->setObjectName(QStringLiteral("loadFailure"));
    _loadFailure->setTextFormat(Qt::PlainText);
    _loadFailure->setWordWrap(true);
    _loadFailure->setAlignment(Qt::AlignCenter);
    // Selectable, so the failure text can be copied from the screen.
    _loadFailure->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _loadFailure->hide();
    centre->addWidget(_loadFailure);
    centre->addStretch(1);
    _pages->addWidget(_loadingPage);

    connect(_state, &HomeState::fieldsChanged, this, &HomeShell::onFieldsChanged);
    // Skin changes in the app state reach the screen through the HomeState skin; the toolbar is
    // refreshed only if the wide page exists.
    connect(_appState, &VersoAppState::changed, this, [this] {
        _state->setSkin(_appState->_effectiveSkin());
        if (_toolbar)
            _toolbar->refreshAppearance();
    });
    if (_viewOptions.changesState()) {
        // Both signals are connected because applyViewOptions needs loading done and the saved
        // appearance applied. Whichever arrives last does the work, and its own flag makes later
        // calls return.
        connect(_state, &HomeState::loadingFinished, this, &HomeShell::applyViewOptions);
        connect(_appState, &VersoAppState::savedAppearanceApplied, this, &HomeShell::applyViewOptions);
    }
    // refresh calls applyTheme again; that call returns early because the theme has not changed.
    applyTheme();
    refresh();
    // The arrangement the screen will show once loaded is built on the next turn, once
    // whoever created the shell has sized it, while the data is still loading on workers;
    // the others are built the first time they are shown or asked for.
    QMetaObject::invokeMethod(this, [this] { pageFor(homeLayoutFor(false, _state->miniMode(), width())); },
                              Qt::QueuedConnection);
}

void HomeShell::buildWidePage()
{
    // Wide: the sidebar on the leading side, then the workspace (toolbar over the cards).
    _widePage = new QWidget(_pages);
    auto *row = new QHBoxLayout(_widePage);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _sidebar = new LibrarySidebar(_state, _widePage);
    row->addWidget(_sidebar);
    auto *workspace = new QWidget(_widePage);
    workspace->setObjectName(QStringLiteral("workspace"));
    auto *column = new QVBoxLayout(workspace);
    column->setContentsMargins(tokens::workspacePadding, tokens::workspacePadding, tokens::workspacePadding,
                               tokens::workspacePadding);
    column->setSpacing(tokens::toolbarGap);
    _toolbar = new TopToolbar(_state, _appState, workspace);
    column->addWidget(_toolbar);
    auto *cards = new QHBoxLayout;
    cards->setSpacing(tokens::cardGap);
    _poemCard = new PoemCard(_state, workspace);
    cards->addWidget(_poemCard, tokens::poemCardStretch);
    _inspectorCard = new InspectorCard(_state, workspace);
    cards->addWidget(_inspectorCard, tokens::panelStretch);
    column->addLayout(cards, 1);
    row->addWidget(workspace, 1);
    _pages->addWidget(_widePage);

    connect(_toolbar, &TopToolbar::languageRequested, this, &HomeShell::showLanguagePicker);
    connect(_toolbar, &TopToolbar::settingsRequested, this, &HomeShell::showSettings);
    connect(_toolbar, &TopToolbar::shareRequested, this, &HomeShell::showShareCard);
    // The new page takes the current theme at once. It is refreshed only when loading has
    // finished, because the sidebar and toolbar read the active locale and poem data.
    _sidebar->setTheme(_theme);
    _toolbar->setTheme(_theme);
    if (!_state->loading()) {
        _sidebar->refresh();
        _toolbar->refresh();
    }
}

void HomeShell::buildNarrowShell()
{
    // Hidden until shown; it catches up with the state then.
    _narrowShell = new NarrowShell(_state, _appState, _pages);
    _pages->addWidget(_narrowShell);
    connect(_narrowShell, &NarrowShell::languageRequested, this, &HomeShell::showLanguagePicker);
    connect(_narrowShell, &NarrowShell::shareRequested, this, &HomeShell::showShareCard);
    _narrowShell->setTheme(_theme);
}

void HomeShell::buildMiniWindow()
{
    _miniWindow = new MiniWindow(_state, _pages);
    _pages->addWidget(_miniWindow);
}

// Builds a page the first time it is needed; the loading page always exists. The return after the
// switch covers values outside the enum.
QWidget *HomeShell::pageFor(HomeLayout layout)
{
    switch (layout) {
    case HomeLayout::Loading: return _loadingPage;
    case HomeLayout::Mini:
        if (!_miniWindow)
            buildMiniWindow();
        return _miniWindow;
    case HomeLayout::Wide:
        if (!_widePage)
            buildWidePage();
        return _widePage;
    case HomeLayout::Narrow:
        if (!_narrowShell)
            buildNarrowShell();
        return _narrowShell;
    }
    return _loadingPage;
}

// Unlike pageFor, this never builds: it returns null for a page not built yet.
QWidget *HomeShell::builtPage(HomeLayout layout) const
{
    switch (layout) {
    case HomeLayout::Loading: return _loadingPage;
    case HomeLayout::Mini: return _miniWindow;
    case HomeLayout::Wide: return _widePage;
    case HomeLayout::Narrow: return _narrowShell;
    }
    return nullptr;
}

HomeShell *HomeShell::self() const
{
    // The accessors build a page on first use; building changes no state.
    return const_cast<HomeShell *>(this);
}

LibrarySidebar *HomeShell::sidebar() const
{
    // Building the wide page first guarantees the returned pointer is set.
    self()->pageFor(HomeLayout::Wide);
    return _sidebar;
}

TopToolbar *HomeShell::toolbar() const
{
    self()->pageFor(HomeLayout::Wide);
    return _toolbar;
}

PoemCard *HomeShell::poemCard() const
{
    self()->pageFor(HomeLayout::Wide);
    return _poemCard;
}

InspectorCard *HomeShell::inspectorCard() const
{
    self()->pageFor(HomeLayout::Wide);
    return _inspectorCard;
}

NarrowShell *HomeShell::narrowShell() const
{
    self()->pageFor(HomeLayout::Narrow);
    return _narrowShell;
}

MiniWindow *HomeShell::miniWindow() const
{
    self()->pageFor(HomeLayout::Mini);
    return _miniWindow;
}

HomeShell::~HomeShell() = default;

PoemView *HomeShell::poemView() const
{
    // The poem view comes from the page the current layout shows, building that page if needed.
    // The mini and loading pages have none.
    switch (homeLayoutFor(_state->loading(), _state->miniMode(), width())) {
    case HomeLayout::Mini: return nullptr;
    case HomeLayout::Wide: return poemCard()->poemView();
    case HomeLayout::Narrow: return narrowShell()->readView()->poemView();
    case HomeLayout::Loading: break;
    }
    return nullptr;
}

QString HomeShell::arrangement() const
{
    switch (homeLayoutFor(_state->loading(), _state->miniMode(), width())) {
    case HomeLayout::Loading: return QStringLiteral("loading");
    case HomeLayout::Mini: return QStringLiteral("mini");
    case HomeLayout::Wide: return QStringLiteral("wide");
    case HomeLayout::Narrow: return QStringLiteral("narrow");
    }
    return {};
}

void HomeShell::applyTheme()
{
    // Until a locale is active, for example during loading, the theme is built for zh-CN.
    const Theme theme(_state->skin(), _state->hasActiveLocale() ? _state->activeLocale().code
                                                                : QStringLiteral("zh-CN"));
    // The first call always applies the theme; later calls skip an unchanged one so children are
    // not re-polished.
    if (_themeApplied && theme == _theme)
        return;
    _themeApplied = true;
    _theme = theme;
    // One palette and one style sheet for the whole screen, set once per change. The
    // style sheet first: applying it re-polishes the children, and the palette set after
    // it is the one they keep.
    setStyleSheet(theme.styleSheet());
    setFont(theme.font(tokens::bodyPx));
    setPalette(theme.palette());
    // The sidebar and toolbar are created with the wide page, so checking _widePage is enough
    // before using them.
    if (_widePage) {
        _sidebar->setTheme(theme);
        _toolbar->setTheme(theme);
    }
    if (_narrowShell)
        _narrowShell->setTheme(theme);
    update();
}

void HomeShell::onFieldsChanged(HomeChanges changes)
{
    // Skin, locale or corpus changes go through the full refresh and skip the targeted updates
    // below.
    if (changes & (HomeChange::Skin | HomeChange::Locale | HomeChange::Corpus)) {
        refresh();
        return;
    }
    // Mini mode switches pages even while loading; the targeted updates below need loaded data.
    if (changes & HomeChange::MiniMode)
        showArrangement();
    if (_state->loading())
        return;
    if (_widePage) {
        // When Filters is set, only refreshFilters runs, even if Selection or Bookmarks also
        // changed.
        if (changes & HomeChange::Filters)
            _sidebar->refreshFilters();
        else if (changes & (HomeChange::Selection | HomeChange::Bookmarks))
            _sidebar->refreshMarks();
        if (changes & HomeChange::Annotations)
            _toolbar->refreshToggles();
        if (changes & (HomeChange::Selection | HomeChange::Bookmarks))
            _toolbar->refreshBookmark();
    }
    if (_narrowShell)
        _narrowShell->onFieldsChanged(changes);
    if (changes & (HomeChange::Selection | HomeChange::Notes))
        setWindowTitle(_state->pageTitle());
    // A new selection, or entering or leaving mini mode, asks for the shown poem's notes.
    if (changes & (HomeChange::Selection | HomeChange::MiniMode))
        showPoem();
}

void HomeShell::refresh()
{
    applyTheme();
    // While loading only the failure label changes, and it stays hidden while the text is empty.
    if (_state->loading()) {
        const QString failure = _state->loadFailureText();
        _loadFailure->setText(failure);
        _loadFailure->setAccessibleName(failure);
        _loadFailure->setVisible(!failure.isEmpty());
    } else {
        // The whole screen mirrors for right-to-left locales.
        setLayoutDirection(_state->activeLocale().rtl ? Qt::RightToLeft : Qt::LeftToRight);
        setWindowTitle(_state->pageTitle());
        if (_widePage) {
            _sidebar->refresh();
            _toolbar->refresh();
        }
        if (_narrowShell)
            _narrowShell->refresh();
    }
    showArrangement();
    showPoem();
}

void HomeShell::showArrangement()
{
    QWidget *before = _pages->currentWidget();
    // The page follows the current loading flag, mini mode and width, and is built if it does not
    // exist yet.
    _pages->setCurrentWidget(pageFor(homeLayoutFor(_state->loading(), _state->miniMode(), width())));
    // Keyboard focus left behind on the page that went goes to the one now shown.
    QWidget *focus = QApplication::focusWidget();
    QWidget *page = _pages->currentWidget();
    // Focus moves only when the page really changed and the focused widget was inside the page
    // that went.
    if (page == before || !focus || !before || !before->isAncestorOf(focus))
        return;
    // Walks the focus chain from the new page and gives focus to its first visible, enabled
    // descendant that accepts Tab. If there is none, focus stays where it was.
    for (QWidget *w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && w->isVisibleTo(page) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void HomeShell::showPoem()
{
    if (_state->loading())
        return;
    const LocaleItem &locale = _state->activeLocale();
    const Poem *poem = _state->currentPoem();
    // Every arrangement asks for the shown poem's notes; repeated asks cost nothing.
    if (poem)
        _state->_ensureNotesLoaded(*poem, locale);
}

void HomeShell::applyViewOptions()
{
    // Runs once, and only after loading has finished and the saved appearance is loaded; earlier
    // calls return without setting the flag.
    if (_viewOptionsApplied || _state->loading() || !_appState->savedAppearanceLoaded())
        return;
    _viewOptionsApplied = true;
    const ViewOptions &o = _viewOptions;
    if (o.locale) {
        // The first locale whose code or slug matches, ignoring case, is chosen; with no match the
        // locale stays as it is.
        for (const LocaleItem &item : _state->locales()) {
            if (item.code.compare(*o.locale, Qt::CaseInsensitive) == 0
                || item.slug.compare(*o.locale, Qt::CaseInsensitive) == 0) {
                _state->_switchLocale(item, false);
                break;
            }
        }
    }
    // The skin and appearance from the options are applied after the saved appearance, so they win
    // over it.
    if (o.skin)
        _appState->_handleSkinChanged(*o.skin);
    if (o.appearance)
        _appState->_handleAppearanceChanged(*o.appearance);
    if (o.poem)
        _state->_openPoemBySlug(*o.poem);
    if (o.phonetic)
        _state->setShowPhonetic(*o.phonetic);
    if (o.cangjie)
        _state->setShowCangjie(*o.cangjie);
    if (o.quick)
        _state->setUseQuick(*o.quick);
    if (o.vertical)
        _state->setVertical(*o.vertical);
    if (o.recite)
        _state->setReciteMode(*o.recite);
    if (o.search)
        _state->_onSearchChanged(*o.search);
    // After the poem, which opens the reading tab.
    if (o.tab)
        _state->setMobileTab(*o.tab);
    if (o.segment)
        _state->setMobileReadSegment(*o.segment);
    if (o.open) {
        // On the next turn, once the rebuilds of the options above are through.
        QMetaObject::invokeMethod(this, [this, screen = *o.open] {
            switch (screen) {
            case OpenedScreen::settings: showSettings(); break;
            case OpenedScreen::languagePicker: showLanguagePicker(); break;
            case OpenedScreen::shareCard: showShareCard(); break;
            case OpenedScreen::miniWindow: _state->_toggleMiniWindowMode(true); break;
            }
        }, Qt::QueuedConnection);
    }
}

void HomeShell::showLanguagePicker()
{
    // The screen refreshes once the picker reports back.
    LanguagePicker::open(this, _state, [this] { refresh(); });
}

void HomeShell::showSettings()
{
    SettingsDialog::open(this, _state, _appState);
}

void HomeShell::showShareCard()
{
    const Poem *poem = _state->currentPoem();
    // A share card needs both a current poem and an active locale; without either nothing opens.
    if (!poem || !_state->hasActiveLocale())
        return;
    // The dialog keeps its own copies of the toggles; the screen's stay as they are.
    auto *dialog = new ShareCardDialog({*poem, _state->activeLocale(), _state->lexicon(), _state->skin(),
                                        _state->showPhonetic(), _state->showCangjie(), _state->useQuick()},
                                       this);
    // The dialog is freed when closed; open() shows it window-modal and returns at once.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void HomeShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // builtPage never builds, so a resize does nothing while the expected page is already current.
    // It switches, building if needed, when a width change crosses into another arrangement.
    const QWidget *expected = builtPage(homeLayoutFor(_state->loading(), _state->miniMode(), width()));
    if (!expected || _pages->currentWidget() != expected) {
        showArrangement();
        showPoem();
    }
}

void HomeShell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The theme paints the shell's whole background, behind every page.
    _theme.paintBackground(painter, rect());
}

} // namespace verso
