/*
 * Implements the library tab. NarrowPoemDelegate paints each PoemListModel row as a rounded card
 * of fixed height, and NarrowLibraryView lays out the search field, scope chips, era strip, filter
 * chips and list. Edits and clicks go straight to HomeState actions. HomeState's changes come back
 * through refreshTexts, refreshFilters and refreshMarks, which re-read the state and push it into
 * the widgets and the model. Filter chips are rebuilt only when a key built from the locale and
 * the active filters changes. An event filter on the search field, the list and each era chip adds
 * the keyboard handling.
 */
#include "app/narrow/narrow_library_view.h"

#include "app/desktop/poem_list_model.h"
#include "app/kit/chips.h"
#include "app/kit/flow_layout.h"
#include "app/kit/material_icon.h"
#include "app/kit/theme_tokens.h"
#include "core/services/i18n_extra.h"
#include "core/state/home_state.h"
#include "core/state/screen_texts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace verso {

using screen_texts::FilterKind;

namespace {
constexpr int kSidePadding = 12;
constexpr int kTopPadding = 10;
constexpr int kEraStripHeight = 36;
constexpr int kEntryRadius = 12;
constexpr int kEntryPaddingH = 12;
constexpr int kEntryPaddingV = 10;
constexpr double kTitlePx = 14.5;
constexpr double kMetaPx = 11.5;
constexpr int kMarkPixels = 16;
constexpr int kChevronPixels = 18;
// The last two are opacities given with the accent colour for the current entry's fill and
// outline.
constexpr double kCurrentFill = 0.10;
constexpr double kCurrentOutline = 0.4;
} // namespace

NarrowPoemDelegate::NarrowPoemDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QSize NarrowPoemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // Width 0 leaves the width to the list. The height includes the gap that paint leaves
    // unpainted, so each row takes 68 + 6 = 74 px.
    return {0, kEntryHeight + kEntryGap};
}

//  ╭──────────────────────────────────────────────╮
//  │ title (bold, accent when current)       ▮  › │   ▮ bookmark mark, › chevron
//  │ era · author · form (muted)                  │
//  ╰──────────────────────────────────────────────╯   6 px to the next entry
void NarrowPoemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool current = index.data(PoemListModel::CurrentRole).toBool();
    // The gap is cut from the bottom, then the box is inset half a pixel so the 1 px pen falls on
    // whole pixels: a 74 px row gives a box 67 px tall starting 0.5 px down.
    const QRectF box = QRectF(option.rect.adjusted(0, 0, 0, -kEntryGap)).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->setPen(QPen(current ? _theme.color(Theme::Role::accent, kCurrentOutline)
                                 : _theme.color(Theme::Role::border),
                         1));
    painter->setBrush(current ? _theme.color(Theme::Role::accent, kCurrentFill) : _theme.color(Theme::Role::surface));
    painter->drawRoundedRect(box, kEntryRadius, kEntryRadius);
    // The list has no selection, so keyboard focus shows as a dashed ring 2 px inside the box with
    // a matching smaller radius.
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(_theme.color(Theme::Role::accent), 1.5, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(box.adjusted(2, 2, -2, -2), kEntryRadius - 2, kEntryRadius - 2);
    }

    const bool rtl = option.direction == Qt::RightToLeft;
    const QRect inner = option.rect.adjusted(kEntryPaddingH, kEntryPaddingV, -kEntryPaddingH,
                                             -kEntryPaddingV - kEntryGap);
    // Trailing end: the chevron, 4 px, the bookmark mark.
    int trailing = kChevronPixels;
    // Builds a square of the given size whose right edge is fromEnd pixels from inner's right
    // edge, vertically centred, then mirrors it for right-to-left. Example: inner.right() 300,
    // fromEnd 22, size 16 gives left 263, so it spans 263 to 278.
    const auto place = [&](int fromEnd, int size) {
        const QRect logical(inner.right() - fromEnd - size + 1, inner.center().y() - size / 2, size, size);
        return QStyle::visualRect(option.direction, inner, logical);
    };
    paintMaterialIcon(*painter, place(0, kChevronPixels), rtl ? QStringLiteral("chevron_left")
                                                              : QStringLiteral("chevron_right"),
                      _theme.color(Theme::Role::mutedText));
    if (index.data(PoemListModel::BookmarkedRole).toBool()) {
        // With the mark the trailing run is 18 + 4 + 16 = 38 px, against 18 px for the chevron
        // alone.
        trailing += 4 + kMarkPixels;
        paintMaterialIcon(*painter, place(kChevronPixels + 4, kMarkPixels), QStringLiteral("bookmark"),
                          _theme.color(Theme::Role::accent));
    }
    // The text area loses the trailing icons plus 6 px on the trailing side, mirrored for
    // right-to-left. Example: with no bookmark it is 24 px narrower than inner.
    const QRect text = QStyle::visualRect(option.direction, inner, inner.adjusted(0, 0, -trailing - 6, 0));
    const QFont titleFont = _theme.font(kTitlePx, QFont::Bold);
    const QFont metaFont = _theme.font(kMetaPx);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics metaMetrics(metaFont);
    // Title and meta lines are stacked with 2 px between them, and the pair is centred vertically
    // in the text area.
    const int total = titleMetrics.height() + 2 + metaMetrics.height();
    const int top = text.top() + (text.height() - total) / 2;
    const Qt::Alignment align = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    painter->setFont(titleFont);
    painter->setPen(current ? _theme.color(Theme::Role::accent) : _theme.color(Theme::Role::text));
    painter->drawText(QRect(text.left(), top, text.width(), titleMetrics.height()), align,
                      titleMetrics.elidedText(index.data(PoemListModel::TitleRole).toString(), Qt::ElideRight,
                                              text.width()));
    painter->setFont(metaFont);
    painter->setPen(_theme.color(Theme::Role::mutedText));
    painter->drawText(QRect(text.left(), top + titleMetrics.height() + 2, text.width(), metaMetrics.height()), align,
                      metaMetrics.elidedText(index.data(PoemListModel::MetaRole).toString(), Qt::ElideRight,
                                             text.width()));
    painter->restore();
}

NarrowLibraryView::NarrowLibraryView(HomeState *state, QWidget *parent) : QWidget(parent), _state(state)
{
    setObjectName(QStringLiteral("narrowLibrary"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kSidePadding, kTopPadding, kSidePadding, 0);
    column->setSpacing(0);

    _search = new QLineEdit(this);
    _search->setObjectName(QStringLiteral("searchField"));
    // Both actions start without icons, and setTheme gives them their icons.
    _searchIcon = _search->addAction(QIcon(), QLineEdit::LeadingPosition);
    _clearAction = _search->addAction(QIcon(), QLineEdit::TrailingPosition);
    _clearAction->setVisible(false);
    connect(_clearAction, &QAction::triggered, this, &NarrowLibraryView::clearSearch);
    // textEdited fires only for user edits, not for setText, so refreshFilters writing the state's
    // text back into the field does not echo into the state.
    connect(_search, &QLineEdit::textEdited, this, [this](const QString &text) { _state->_onSearchChanged(text); });
    _search->installEventFilter(this);
    column->addWidget(_search);

    _scopeChips = new QWidget(this);
    auto *scopeFlow = new FlowLayout(_scopeChips, tokens::chipGap);
    scopeFlow->setContentsMargins(0, tokens::chipGap, 0, 0);
    // The chips are made once from the scope values alone; refreshTexts matches the localized
    // labels to them through the "scope" property.
    for (const screen_texts::SearchScopeChoice &scope : screen_texts::searchScopes(QString())) {
        auto *chip = new Chip(ChipKind::choice, _scopeChips, true);
        chip->setProperty("scope", scope.value);
        scopeFlow->addWidget(chip);
        _scopeChipList.append(chip);
        connect(chip, &QToolButton::clicked, this, [this, value = scope.value] { _state->setSearchScope(value); });
    }
    column->addWidget(_scopeChips);

    column->addSpacing(tokens::narrowLibrarySectionGap);
    _eraStrip = new QScrollArea(this);
    _eraStrip->setObjectName(QStringLiteral("eraStrip"));
    _eraStrip->setFrameShape(QFrame::NoFrame);
    _eraStrip->setFixedHeight(kEraStripHeight);
    _eraStrip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _eraStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _eraStrip->setWidgetResizable(true);
    _eraStrip->viewport()->setAutoFillBackground(false);
    auto *eras = new QWidget(_eraStrip);
    eras->setAutoFillBackground(false);
    auto *eraRow = new QHBoxLayout(eras);
    eraRow->setContentsMargins(0, 0, 0, 0);
    eraRow->setSpacing(tokens::chipGap);
    for (const QString &era : HomeState::eraNames()) {
        auto *chip = new Chip(ChipKind::choice, eras, true);
        chip->setProperty("era", era);
        chip->setProperty("type", QStringLiteral("eraChip"));
        eraRow->addWidget(chip);
        _eraChipList.append(chip);
        connect(chip, &QToolButton::clicked, this, [this, era] { _state->setEraFilter(era); });
        // Keyboard focus on a chip outside the strip's view brings it in.
        chip->installEventFilter(this);
    }
    // The stretch keeps the era chips packed at the leading end when the strip is wider than they
    // are.
    eraRow->addStretch(1);
    _eraStrip->setWidget(eras);
    column->addWidget(_eraStrip);

    _filterChips = new QWidget(this);
    _filterChips->setObjectName(QStringLiteral("filterChips"));
    auto *filterFlow = new FlowLayout(_filterChips, tokens::chipGap);
    filterFlow->setContentsMargins(0, tokens::chipGap, 0, 0);
    column->addWidget(_filterChips);

    column->addSpacing(tokens::narrowLibrarySectionGap);
    _model = new PoemListModel(_state, this);
    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("narrowResultList"));
    _list->setModel(_model);
    _delegate = new NarrowPoemDelegate(_list);
    _list->setItemDelegate(_delegate);
    // Uniform sizes and batched layout depend on the delegate's constant sizeHint.
    _list->setUniformItemSizes(true);
    _list->setLayoutMode(QListView::Batched);
    _list->setFrameShape(QFrame::NoFrame);
    // Nothing is selected; the delegate marks the current poem through CurrentRole instead.
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->viewport()->setAutoFillBackground(false);
    _list->setAutoFillBackground(false);
    _list->installEventFilter(this);
    // A row number indexes the filtered search result, and that entry's index picks the poem from
    // poems(); rows outside the filtered result are ignored.
    connect(_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        const SearchResult &filtered = _state->_filteredPoems();
        if (index.row() < 0 || size_t(index.row()) >= filtered.size())
            return;
        _state->_selectPoemAndRead(_state->poems().at(filtered[size_t(index.row())].index), _state->activeLocale());
    });
    column->addWidget(_list, 1);
    // This runs with the default-constructed theme so the delegate and icons are set before any
    // real theme arrives; filter chips are skipped until a locale is active.
    setTheme(_theme);
}

void NarrowLibraryView::setTheme(const Theme &theme)
{
    _theme = theme;
    _delegate->setTheme(theme);
    _searchIcon->setIcon(ligatureIcon(QStringLiteral("search"), theme.color(Theme::Role::mutedText), 18));
    _clearAction->setIcon(ligatureIcon(QStringLiteral("close"), theme.color(Theme::Role::mutedText), 17));
    // Clearing the key forces a rebuild, so the filter chips' close icon takes the new text
    // colour.
    _shownFilterChips.clear();
    if (_state->hasActiveLocale())
        rebuildFilterChips();
    _list->viewport()->update();
}

void NarrowLibraryView::refresh()
{
    refreshTexts();
    refreshFilters();
}

void NarrowLibraryView::refreshTexts()
{
    const LocaleItem &locale = _state->activeLocale();
    const QString &code = locale.code;
    const QString hint = locale.t(QStringLiteral("searchHint"), QStringLiteral("搜索诗词..."));
    _search->setPlaceholderText(hint);
    _search->setAccessibleName(hint);
    // The leading icon action carries the hint text as well.
    _searchIcon->setText(hint);
    _clearAction->setText(screen_texts::clearSearchLabel(code));
    _clearAction->setToolTip(_clearAction->text());
    for (Chip *chip : std::as_const(_eraChipList))
        chip->setLabel(I18nExtra::era(code, chip->property("era").toString()));
    for (const screen_texts::SearchScopeChoice &scope : screen_texts::searchScopes(code))
        for (Chip *chip : std::as_const(_scopeChipList))
            if (scope.value == chip->property("scope").toString())
                chip->setLabel(scope.label);
    // Clearing the key makes the filter chips take the new labels even when the code string has
    // not changed.
    _shownFilterChips.clear();
    refreshFilters();
}

void NarrowLibraryView::refreshFilters()
{
    // The field is written only when it differs, since setText moves the cursor to the end and
    // would disturb typing.
    if (_search->text() != _state->searchText())
        _search->setText(_state->searchText());
    // The clear button follows the state's query, not the field's raw text.
    _clearAction->setVisible(!_state->searchQuery().isEmpty());
    for (Chip *chip : std::as_const(_eraChipList))
        chip->setChecked(chip->property("era").toString() == _state->eraFilter());
    for (Chip *chip : std::as_const(_scopeChipList))
        chip->setChecked(chip->property("scope").toString() == _state->searchScope());
    // A query of only whitespace counts as no search, so the scope row hides.
    _scopeChips->setVisible(!_state->searchQuery().trimmed().isEmpty());
    rebuildFilterChips();
    // The model is refreshed after the chips, and refreshMarks runs last because it reads rows of
    // the refreshed model.
    _model->refresh();
    refreshMarks();
}

void NarrowLibraryView::refreshMarks()
{
    _model->refreshMarks();
    const int position = _state->currentFilteredPosition();
    // The current row is moved only while the list lacks focus, so the state does not move a row
    // the user is moving through with the keyboard; a negative position leaves it as it is.
    if (position >= 0 && !_list->hasFocus())
        _list->setCurrentIndex(_model->index(position));
}

void NarrowLibraryView::rebuildFilterChips()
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
    // The key is the locale code followed by a newline, kind number and value for each active
    // filter. Any change of locale, filter kind or value changes the key, and that triggers a
    // rebuild.
    QString shown = code;
    for (const Active &a : std::as_const(active))
        shown += QLatin1Char('\n') + QString::number(int(a.kind)) + a.value;
    // Visibility is set before the early return, so it stays right even when the chips are kept.
    _filterChips->setVisible(!active.isEmpty());
    if (shown == _shownFilterChips)
        return;
    _shownFilterChips = shown;
    // Focus is read before the chips are deleted, so that if one of them had it, focus can move to
    // the list instead of being lost.
    const bool hadFocus = _filterChips->isAncestorOf(focusWidget());
    for (QAbstractButton *old : _filterChips->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly)) {
        _filterChips->layout()->removeWidget(old);
        old->hide();
        // deleteLater rather than delete, since the rebuild can run inside a chip's own clicked
        // signal.
        old->deleteLater();
    }
    const QIcon close = ligatureIcon(QStringLiteral("close"), _theme.color(Theme::Role::text), tokens::smallIcon);
    for (const Active &a : std::as_const(active)) {
        auto *chip = new Chip(ChipKind::input, _filterChips, true);
        chip->setProperty("filterKind", int(a.kind));
        chip->setLabel(screen_texts::filterChipLabel(a.kind, a.value, code));
        chip->setIcon(close);
        // Reversing the layout direction places the close icon after the label.
        chip->setLayoutDirection(layoutDirection() == Qt::LeftToRight ? Qt::RightToLeft : Qt::LeftToRight);
        chip->setAccessibleDescription(I18nExtra::t(code, QStringLiteral("clearFilters")));
        connect(chip, &QToolButton::clicked, this, [this, kind = a.kind] { _state->removeCategoryFilter(kind); });
        _filterChips->layout()->addWidget(chip);
        chip->show();
    }
    // The chip that clears all filters is added only while at least one filter is active.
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

void NarrowLibraryView::clearSearch()
{
    _search->clear();
    // clear() does not emit textEdited, so the state is told directly.
    _state->_onSearchChanged(QString());
}

bool NarrowLibraryView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // Focus on an era chip scrolls the strip to bring that chip into view.
        if (auto *chip = qobject_cast<Chip *>(watched); chip && _eraChipList.contains(chip))
            _eraStrip->ensureWidgetVisible(chip);
    }
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Escape is consumed only when the field has text, so on an empty field it passes on.
        if (watched == _search && key->key() == Qt::Key_Escape && !_search->text().isEmpty()) {
            clearSearch();
            return true;
        }
        // Down moves to the list only when there are results to move to.
        if (watched == _search && key->key() == Qt::Key_Down && _model->rowCount() > 0) {
            _list->setFocus(Qt::TabFocusReason);
            return true;
        }
        // Enter on the list re-emits clicked for the current row, so the click handler opens the
        // poem. The key is consumed even when there is no current row.
        if (watched == _list && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            const QModelIndex index = _list->currentIndex();
            if (index.isValid())
                Q_EMIT _list->clicked(index);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace verso
