#include "app/home_shell.h"

#include "app/desktop/library_sidebar.h"
#include "app/desktop/inspector_card.h"
#include "app/desktop/poem_card.h"
#include "app/kit/poem_text_view.h"
#include "app/kit/spinner.h"
#include "core/state/home_state.h"
#include "core/state/verso_app_state.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>

namespace verso {

namespace {
QColor colour(Argb argb)
{
    return QColor::fromRgba(argb);
}

QScrollArea *scrolling(QWidget *content, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setWidget(content);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return area;
}
} // namespace

HomeShell::HomeShell(const QStringList &arguments, Clock *clock, BinaryMessenger *messenger,
                     QWidget *parent)
    : QWidget(parent)
{
    _appState = new VersoAppState(nullptr, this);
    _state = new HomeState(clock, messenger, this);
    _state->setSkin(_appState->_effectiveSkin());
    _state->setLaunchArguments(arguments);
    setAutoFillBackground(true);

    _pages = new QStackedWidget(this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(_pages);

    _loadingPage = new QWidget(_pages);
    auto *centre = new QVBoxLayout(_loadingPage);
    _spinner = new Spinner(_loadingPage);
    centre->addWidget(_spinner, 0, Qt::AlignCenter);
    _pages->addWidget(_loadingPage);

    _widePage = new QWidget(_pages);
    auto *row = new QHBoxLayout(_widePage);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _sidebar = new LibrarySidebar(_state, _widePage);
    row->addWidget(_sidebar);
    auto *workspace = new QWidget(_widePage);
    auto *cards = new QHBoxLayout(workspace);
    cards->setContentsMargins(24, 24, 24, 24);
    cards->setSpacing(18);
    _poemCard = new PoemCard(_state, workspace);
    cards->addWidget(_poemCard, 14);
    _inspectorCard = new InspectorCard(_state, workspace);
    cards->addWidget(_inspectorCard, 10);
    row->addWidget(workspace, 1);
    _pages->addWidget(_widePage);

    _narrowView = new PoemTextView({22, 12, 19, -1}, nullptr);
    _narrowView->setObjectName(QStringLiteral("narrowPoem"));
    _narrowPage = scrolling(_narrowView, _pages);
    _pages->addWidget(_narrowPage);

    _miniView = new PoemTextView({15, 10, 13, 4}, nullptr);
    _miniView->setObjectName(QStringLiteral("miniPoem"));
    _miniPage = _miniView;
    _pages->addWidget(_miniPage);

    connect(_state, &HomeState::changed, this, &HomeShell::refresh);
    connect(_appState, &VersoAppState::changed, this, [this] {
        _state->setSkin(_appState->_effectiveSkin());
        refresh();
    });
    applyTheme();
    refresh();
    // Loading starts after the first frame, which shows the progress indicator.
    QMetaObject::invokeMethod(_state, &HomeState::_loadData, Qt::QueuedConnection);
}

HomeShell::~HomeShell() = default;

PoemTextView *HomeShell::poemView() const
{
    switch (homeLayoutFor(_state->loading(), _state->miniMode(), width())) {
    case HomeLayout::Mini: return _miniView;
    case HomeLayout::Wide: break;
    case HomeLayout::Narrow: return _narrowView;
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
    const VersoSkin skin = _state->skin();
    const QString code = _state->activeLocale().code;
    const QString key = QString::number(int(skin)) + code;
    if (key == _themeKey)
        return;
    _themeKey = key;
    const VersoThemeData theme = buildVersoThemeData(skin, code);
    const VersoPalette &p = theme.palette;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colour(p.background));
    palette.setColor(QPalette::Base, colour(p.surface));
    palette.setColor(QPalette::AlternateBase, colour(p.surfaceAlt));
    palette.setColor(QPalette::Button, colour(p.surfaceAlt));
    palette.setColor(QPalette::WindowText, colour(p.text));
    palette.setColor(QPalette::Text, colour(p.text));
    palette.setColor(QPalette::ButtonText, colour(p.text));
    palette.setColor(QPalette::PlaceholderText, colour(p.mutedText));
    palette.setColor(QPalette::Highlight, colour(p.accent));
    palette.setColor(QPalette::HighlightedText, colour(p.surface));
    palette.setColor(QPalette::Mid, colour(p.border));
    setPalette(palette);
    QFont font = this->font();
    font.setFamilies(QStringList{theme.fontFamily} + theme.fontFallback);
    setFont(font);
}

void HomeShell::refresh()
{
    applyTheme();
    const HomeLayout layout = homeLayoutFor(_state->loading(), _state->miniMode(), width());
    if (layout == HomeLayout::Loading) {
        _pages->setCurrentWidget(_loadingPage);
        return;
    }
    const LocaleItem &locale = _state->activeLocale();
    setLayoutDirection(locale.rtl ? Qt::RightToLeft : Qt::LeftToRight);
    setWindowTitle(_state->pageTitle());
    const Poem *poem = _state->currentPoem();
    if (poem)
        _state->_ensureNotesLoaded(*poem, locale);
    switch (layout) {
    case HomeLayout::Mini:
        _miniView->setPoem(poem, locale);
        _pages->setCurrentWidget(_miniPage);
        break;
    case HomeLayout::Wide:
        _sidebar->refresh();
        _pages->setCurrentWidget(_widePage);
        break;
    case HomeLayout::Narrow:
        _narrowView->setPoem(poem, locale);
        _pages->setCurrentWidget(_narrowPage);
        break;
    case HomeLayout::Loading:
        break;
    }
}

void HomeShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QString shown = arrangement();
    const QWidget *expected = shown == u"wide" ? _widePage
        : shown == u"narrow"                   ? _narrowPage
        : shown == u"mini"                     ? _miniPage
                                               : _loadingPage;
    if (_pages->currentWidget() != expected)
        refresh();
}

} // namespace verso
