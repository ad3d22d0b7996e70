/*
 * The desktop library sidebar: a brand header, a search field with scope chips, era chips,
 * removable chips for the active category filters, the filtered poem list and a footer line.
 * Widget signals go straight to HomeState (setters, _onSearchChanged, chooseFilteredPoem). The
 * widgets only change when refresh, refreshTexts, refreshFilters or refreshMarks reads the state
 * back into them. These calls nest: refreshTexts ends in refreshFilters, which ends in
 * refreshMarks. An event filter on the search field and the list adds Escape, Down and Enter
 * handling, and setTheme keeps the current theme in _theme for icons, the brand mark and painting.
 */
#include "app/desktop/library_sidebar.h"

#include "app/desktop/poem_list_model.h"
#include "app/kit/chips.h"
#include "app/kit/flow_layout.h"
#include "app/kit/theme_tokens.h"
#include "core/platform/asset_bundle.h"
#include "core/services/i18n_extra.h"
#include "core/services/service_endpoints.h"
#include "core/state/home_state.h"
#include "core/state/screen_texts.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QVBoxLayout>

namespace verso {

using screen_texts::FilterKind;

namespace {

// Builds a label that never interprets rich text. It is tagged with a "type" property and, when
// muted, a "textRole" of "muted", for whatever styling reads those properties.
QLabel *plainLabel(const char *type, bool muted, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setProperty("type", QString::fromLatin1(type));
    if (muted)
        label->setProperty("textRole", QStringLiteral("muted"));
    return label;
}

// The brand image cropped to cover a square with rounded corners.
QPixmap brandPixmap(VersoSkin skin, int size, qreal ratio)
{
    QImage image(AssetBundle::filePath(skinBrandAsset(skin)));
    // The buffer is sized in device pixels and then given the ratio, so it paints at size logical
    // pixels. For example, size 40 at ratio 2 gives an 80x80 buffer.
    QPixmap result(QSize(size, size) * ratio);
    result.setDevicePixelRatio(ratio);
    result.fill(Qt::transparent);
    // A missing or unreadable asset yields a fully transparent square rather than no pixmap.
    if (image.isNull())
        return result;
    const QSize target = QSize(size, size) * ratio;
    // Expanding scales the short side to the target, so the long side overflows. A 160x100 image
    // with an 80x80 target becomes 128x80, and the crop below starts at x = (128-80)/2 = 24, which
    // keeps the centre.
    image = image.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect crop(QPoint((image.width() - target.width()) / 2, (image.height() - target.height()) / 2), target);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    // The clip and the destination rect use logical coordinates, because the pixmap already
    // carries the device pixel ratio.
    clip.addRoundedRect(QRectF(0, 0, size, size), tokens::brandMarkRadius, tokens::brandMarkRadius);
    painter.setClipPath(clip);
    painter.drawImage(QRectF(0, 0, size, size), image, crop);
    return result;
}

} // namespace

// Children are stacked top to bottom in one column. Only the list gets stretch 1, so it takes all
// the spare height.
LibrarySidebar::LibrarySidebar(HomeState *state, QWidget *parent) : QWidget(parent), _state(state)
{
    setObjectName(QStringLiteral("librarySidebar"));
    setFixedWidth(tokens::sidebarWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(tokens::sidebarPaddingH, tokens::sidebarPaddingTop, tokens::sidebarPaddingH,
                               tokens::sidebarPaddingBottom);
    column->setSpacing(tokens::sidebarSectionGap);

    // Brand header: the mark beside the app name over the count line.
    auto *header = new QHBoxLayout;
    header->setSpacing(tokens::brandGap);
    _brandMark = new QLabel(this);
    _brandMark->setFixedSize(tokens::brandMark, tokens::brandMark);
    header->addWidget(_brandMark, 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(tokens::listLineGap);
    _appName = plainLabel("appName", false, this);
    _count = plainLabel("caption", true, this);
    names->addWidget(_appName);
    names->addWidget(_count);
    header->addLayout(names, 1);
    column->addLayout(header);

    _search = new QLineEdit(this);
    _search->setObjectName(QStringLiteral("searchField"));
    _searchIcon = _search->addAction(QIcon(), QLineEdit::LeadingPosition);
    _clearAction = _search->addAction(QIcon(), QLineEdit::TrailingPosition);
    // Stays hidden until refreshFilters sees a committed search query.
    _clearAction->setVisible(false);
    connect(_clearAction, &QAction::triggered, this, &LibrarySidebar::clearSearch);
    // textEdited fires only for user edits, so the programmatic setText in refreshFilters does not
    // feed back into the state.
    connect(_search, &QLineEdit::textEdited, this, [this](const QString &text) { _state->_onSearchChanged(text); });
    // Emptied without an edit (clear(), undo): the search ends too.
    connect(_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty() && !_state->searchText().isEmpty())
            _state->_onSearchChanged(QString());
    });
    // Lets eventFilter see Escape and Down before the line edit handles them.
    _search->installEventFilter(this);
    column->addWidget(_search);

    _scopeChips = new QWidget(this);
    auto *scopeFlow = new FlowLayout(_scopeChips, tokens::chipGap);
    // Only each choice's value is used here. refreshTexts sets the chip labels for the active
    // locale.
    for (const screen_texts::SearchScopeChoice &scope : screen_texts::searchScopes(QString())) {
        auto *chip = new Chip(ChipKind::choice, _scopeChips, true);
        chip->setProperty("scope", scope.value);
        scopeFlow->addWidget(chip);
        _scopeChipList.append(chip);
        // The scope value is captured by copy, because the loop's choice object does not outlive
        // the loop.
        connect(chip, &QToolButton::clicked, this, [this, value = scope.value] { _state->setSearchScope(value); });
    }
    column->addWidget(_scopeChips);

    _eraChips = new QWidget(this);
    auto *eraFlow = new FlowLayout(_eraChips, tokens::chipGap);
    for (const QString &era : HomeState::eraNames()) {
        auto *chip = new Chip(ChipKind::choice, _eraChips, true);
        chip->setProperty("era", era);
        chip->setProperty("type", QStringLiteral("eraChip"));
        eraFlow->addWidget(chip);
        _eraChipList.append(chip);
        connect(chip, &QToolButton::clicked, this, [this, era] { _state->setEraFilter(era); });
    }
    column->addWidget(_eraChips);

    _filterChips = new QWidget(this);
    _filterChips->setObjectName(QStringLiteral("filterChips"));
    // The layout starts empty; rebuildFilterChips reaches it through _filterChips->layout().
    new FlowLayout(_filterChips, tokens::chipGap);
    column->addWidget(_filterChips);

    _model = new PoemListModel(_state, this);
    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("resultList"));
    _list->setModel(_model);
    _delegate = new PoemListDelegate(_model, _list);
    _list->setItemDelegate(_delegate);
    // Uniform sizes and batched layout keep long poem lists cheap to lay out and scroll.
    _list->setUniformItemSizes(true);
    _list->setLayoutMode(QListView::Batched);
    _list->setFrameShape(QFrame::NoFrame);
    // The open poem is shown through the current index set in refreshMarks, not through a
    // selection.
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->installEventFilter(this);
    // The model row is the poem's position in the filtered list, which is what chooseFilteredPoem
    // expects.
    connect(_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        _state->chooseFilteredPoem(index.row());
    });
    column->addWidget(_list, 1);

    _divider = new QFrame(this);
    _divider->setObjectName(QStringLiteral("divider"));
    _divider->setFixedHeight(tokens::hairline);
    column->addWidget(_divider);
    _footer = plainLabel("caption", true, this);
    _footer->setObjectName(QStringLiteral("footer"));
    column->addWidget(_footer);

    // Find works anywhere in the window; it moves focus to the search field and selects its text
    // so typing replaces it.
    auto *find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        _search->setFocus(Qt::ShortcutFocusReason);
        _search->selectAll();
    });

    // Applies the initial theme so the search icons and brand mark exist before the first paint.
    setTheme(_theme);
}

void LibrarySidebar::setTheme(const Theme &theme)
{
    _theme = theme;
    // The list is repainted because its delegate draws with the theme it was just given.
    _delegate->setTheme(theme);
    _searchIcon->setIcon(ligatureIcon(QStringLiteral("search"), theme.color(Theme::Role::mutedText), tokens::searchIcon));
    _clearAction->setIcon(ligatureIcon(QStringLiteral("close"), theme.color(Theme::Role::mutedText), tokens::searchIcon));
    updateBrandMark();
    _list->viewport()->update();
}

void LibrarySidebar::updateBrandMark()
{
    // Uses the widget's current device pixel ratio, so the mark is redrawn at the right resolution
    // on each theme change.
    _brandMark->setPixmap(brandPixmap(_theme.skin(), tokens::brandMark, devicePixelRatioF()));
}

void LibrarySidebar::refresh()
{
    refreshTexts();
    refreshFilters();
    refreshMarks();
}

void LibrarySidebar::refreshTexts()
{
    const LocaleItem &locale = _state->activeLocale();
    const QString &code = locale.code;
    _appName->setText(locale.appName);
    _brandMark->setAccessibleName(locale.appName);
    _count->setText(screen_texts::libraryCountLine(_state->poems().size(), locale));
    const QString hint = locale.t(QStringLiteral("searchHint"), QStringLiteral("搜索诗词..."));
    _search->setPlaceholderText(hint);
    _search->setAccessibleName(hint);
    _clearAction->setText(screen_texts::clearSearchLabel(code));
    _clearAction->setToolTip(_clearAction->text());
    // Also gives the leading search action the hint as its text.
    _searchIcon->setText(hint);
    for (Chip *chip : std::as_const(_eraChipList))
        chip->setLabel(I18nExtra::era(code, chip->property("era").toString()));
    const QList<screen_texts::SearchScopeChoice> scopes = screen_texts::searchScopes(code);
    // Chips are matched to scope choices by value; a chip whose value is absent keeps its old
    // label.
    for (Chip *chip : std::as_const(_scopeChipList)) {
        for (const screen_texts::SearchScopeChoice &scope : scopes)
            if (scope.value == chip->property("scope").toString())
                chip->setLabel(scope.label);
    }
    // Clearing the cached key forces rebuildFilterChips to rebuild every chip, even if the same
    // filters are active.
    _shownFilterChips.clear(); // the captions follow the locale
    refreshFilters();
}

void LibrarySidebar::refreshFilters()
{
    // Compared first so the field is not rewritten while it already matches, which leaves the
    // cursor and undo history alone. setText emits textChanged but not textEdited.
    if (_search->text() != _state->searchText())
        _search->setText(_state->searchText());
    // The clear button appears once the search is committed, not while typing.
    _clearAction->setVisible(!_state->searchQuery().isEmpty());
    for (Chip *chip : std::as_const(_eraChipList))
        chip->setChecked(chip->property("era").toString() == _state->eraFilter());
    for (Chip *chip : std::as_const(_scopeChipList))
        chip->setChecked(chip->property("scope").toString() == _state->searchScope());
    // Scope chips matter only for a committed, non-blank query.
    _scopeChips->setVisible(!_state->searchQuery().trimmed().isEmpty());
    rebuildFilterChips();
    // The model is refreshed before refreshMarks, so the current position indexes the new rows.
    _model->refresh();
    refreshMarks();
    _footer->setText(screen_texts::libraryFooter(ServiceEndpoints::hostName(), _state->_filteredPoems().size(),
                                                 _state->poems().size()));
}

void LibrarySidebar::refreshMarks()
{
    _model->refreshMarks();
    // A negative position means the current poem is not among the filtered rows, so the list is
    // left as it is.
    const int position = _state->currentFilteredPosition();
    if (position >= 0) {
        const QModelIndex index = _model->index(position);
        // While the list has focus, the user's own current row is not overridden, but the open
        // poem is still scrolled into view.
        if (!_list->hasFocus())
            _list->setCurrentIndex(index);
        _list->scrollTo(index, QAbstractItemView::EnsureVisible);
    }
}

void LibrarySidebar::rebuildFilterChips()
{
    const QString &code = _state->activeLocale().code;
    struct Active {
        FilterKind kind;
        QString value;
    };
    QList<Active> active;
    if (const auto &v = _state->dynastyFilter())
        active.append({FilterKind::dynasty, *v});
    if (const auto &v = _state->authorFilter())
        active.append({FilterKind::author, *v});
    if (const auto &v = _state->themeFilter())
        active.append({FilterKind::theme, *v});
    if (const auto &v = _state->emotionFilter())
        active.append({FilterKind::emotion, *v});

    // The cache key is the locale code followed by one line per active filter: the kind's integer,
    // then the value. An identical key means the chips already on screen are correct.
    QString shown = code;
    for (const Active &a : std::as_const(active))
        shown += QLatin1Char('\n') + QString::number(int(a.kind)) + a.value;
    // Visibility is updated on every call, even when the rebuild is skipped.
    _filterChips->setVisible(!active.isEmpty());
    if (shown == _shownFilterChips)
        return;
    _shownFilterChips = shown;
    // Keyboard focus on a chip that goes moves to the list rather than to nowhere.
    const bool hadFocus = _filterChips->isAncestorOf(focusWidget());
    // Only direct children are removed. Each is hidden at once and deleted later, so a chip whose
    // click handler is still running is not destroyed under it.
    for (QAbstractButton *old : _filterChips->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly)) {
        _filterChips->layout()->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    const QIcon close = ligatureIcon(QStringLiteral("close"), _theme.color(Theme::Role::text), tokens::smallIcon);
    for (const Active &a : std::as_const(active)) {
        auto *chip = new Chip(ChipKind::input, _filterChips, true);
        chip->setProperty("filterKind", int(a.kind));
        chip->setLabel(screen_texts::filterChipLabel(a.kind, a.value, code));
        chip->setIcon(close);
        // The chip runs opposite to the sidebar's direction, which mirrors the side its close icon
        // sits on.
        chip->setLayoutDirection(layoutDirection() == Qt::LeftToRight ? Qt::RightToLeft : Qt::LeftToRight);
        chip->setAccessibleDescription(I18nExtra::t(code, QStringLiteral("clearFilters")));
        // Each chip clears only its own kind of filter.
        connect(chip, &QToolButton::clicked, this, [this, kind = a.kind] {
            switch (kind) {
            case FilterKind::dynasty: _state->setDynastyFilter(std::nullopt); break;
            case FilterKind::author: _state->setAuthorFilter(std::nullopt); break;
            case FilterKind::theme: _state->setThemeFilter(std::nullopt); break;
            case FilterKind::emotion: _state->setEmotionFilter(std::nullopt); break;
            }
        });
        _filterChips->layout()->addWidget(chip);
        chip->show();
    }
    // The clear-all chip exists only when at least one filter chip does.
    if (!active.isEmpty()) {
        auto *clear = new Chip(ChipKind::action, _filterChips, true);
        clear->setObjectName(QStringLiteral("clearFiltersChip"));
        clear->setLabel(I18nExtra::t(code, QStringLiteral("clearFilters")));
        connect(clear, &QToolButton::clicked, this, [this] { _state->_clearCategoryFilters(); });
        _filterChips->layout()->addWidget(clear);
        clear->show();
    }
    if (hadFocus)
        _list->setFocus(Qt::OtherFocusReason);
}

void LibrarySidebar::clearSearch()
{
    // clear() is not a user edit, so the state is told directly.
    _search->clear();
    _state->_onSearchChanged(QString());
}

void LibrarySidebar::openCurrentEntry()
{
    // With no current row the index is invalid, and nothing is opened.
    const QModelIndex index = _list->currentIndex();
    if (index.isValid())
        _state->chooseFilteredPoem(index.row());
}

bool LibrarySidebar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Escape is consumed only when there is text to clear. On an empty field it passes
        // through.
        if (watched == _search && key->key() == Qt::Key_Escape && !_search->text().isEmpty()) {
            clearSearch();
            return true;
        }
        // Down moves to the list only if it has rows; otherwise the line edit keeps the key.
        if (watched == _search && key->key() == Qt::Key_Down && _model->rowCount() > 0) {
            _list->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (watched == _list && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            openCurrentEntry();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LibrarySidebar::paintEvent(QPaintEvent *)
{
    // The surface, and a hairline on the edge that faces the workspace.
    QPainter painter(this);
    painter.fillRect(rect(), _theme.color(Theme::Role::surface));
    // The hairline goes on the right edge in left-to-right layouts and on the left in
    // right-to-left ones. With width 280 and a 1-pixel hairline, it is drawn at x = 279.
    const int x = layoutDirection() == Qt::RightToLeft ? 0 : width() - tokens::hairline;
    painter.fillRect(QRect(x, 0, tokens::hairline, height()), _theme.color(Theme::Role::border));
}

} // namespace verso
