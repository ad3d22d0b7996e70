/*
 * Serves the library's result list straight from HomeState's filtered list. rowCount returns a
 * cached count, and data looks up each row on request through the filtered entry's index into
 * poems(). refresh resets the model only when the row count, or a key made from the filtered cache
 * key and the locale code, changes. refreshMarks only emits dataChanged for the bookmark and
 * current roles. PoemListDelegate paints rows from these roles with fonts measured in
 * updateMetrics, and asks the model whether snippets are shown so that every row gets the same
 * height.
 */
#include "app/desktop/poem_list_model.h"

#include "app/kit/theme_tokens.h"
#include "core/services/i18n_extra.h"
#include "core/state/home_state.h"
#include "core/state/screen_texts.h"

#include <QAbstractItemView>
#include <QPainter>

namespace verso {

PoemListModel::PoemListModel(HomeState *state, QObject *parent)
    : QAbstractListModel(parent), _state(state)
{
}

int PoemListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: any valid parent has no children, and the top level reports the count cached by
    // refresh.
    return parent.isValid() ? 0 : _shownRows;
}

bool PoemListModel::showsSnippets() const
{
    // A query of only whitespace counts as no search, so no snippet line is reserved.
    return !_state->searchQuery().trimmed().isEmpty();
}

QVariant PoemListModel::data(const QModelIndex &index, int role) const
{
    const SearchResult &filtered = _state->_filteredPoems();
    // Bounds are checked against the live filtered list, not _shownRows, so a row past its current
    // end gives an empty value until refresh resets the model.
    if (!index.isValid() || index.row() >= int(filtered.size()))
        return {};
    // Filtered entries hold an index into poems(), which is how a row reaches its poem without any
    // per-row storage.
    const Poem &poem = _state->poems().at(filtered[size_t(index.row())].index);
    const LocaleItem &locale = _state->activeLocale();
    switch (role) {
    case TitleRole:
        return poem.titleFor(locale);
    case MetaRole:
        return screen_texts::byline(poem, locale);
    case SnippetRole:
        if (const std::optional<QString> line = _state->_matchedSnippet(poem, locale))
            return QString(QStringLiteral("• ") + *line);
        return {};
    case BookmarkedRole:
        return _state->isBookmarked(poem.id);
    case CurrentRole: {
        const Poem *current = _state->currentPoem();
        // Compared by id, so a row is current only when it shows the poem HomeState currently has.
        return current && current->id == poem.id;
    }
    case Qt::AccessibleTextRole: {
        // The accessible text joins title and byline with the dot separator, and the snippet when
        // there is one.
        QString text = poem.titleFor(locale) % screen_texts::kDot % screen_texts::byline(poem, locale);
        if (const std::optional<QString> line = _state->_matchedSnippet(poem, locale))
            text += screen_texts::kDot + *line;
        return text;
    }
    case Qt::AccessibleDescriptionRole:
        // Only bookmarked rows carry a description; the others give an empty value.
        return _state->isBookmarked(poem.id)
            ? QVariant(locale.t(QStringLiteral("navBookmarks"), QStringLiteral("收藏")))
            : QVariant();
    default:
        return {};
    }
}

void PoemListModel::refresh()
{
    // While loading, the list reports zero rows whatever the filtered list holds.
    const int rows = _state->loading() ? 0 : int(_state->_filteredPoems().size());
    const QString key = _state->filteredCacheKey() + QLatin1Char('|') + _state->activeLocale().code;
    // The same count and key do nothing. A locale switch changes the key and resets the model, so
    // every title is read again.
    if (rows != _shownRows || key != _shownKey) {
        beginResetModel();
        _shownRows = rows;
        _shownKey = key;
        endResetModel();
    }
}

void PoemListModel::refreshMarks()
{
    // Only the visible rows are painted, so this costs a repaint, not a walk of the list.
    if (_shownRows > 0)
        Q_EMIT dataChanged(index(0), index(_shownRows - 1), {BookmarkedRole, CurrentRole});
}

PoemListDelegate::PoemListDelegate(const PoemListModel *model, QObject *parent)
    : QStyledItemDelegate(parent), _model(model)
{
    // Metrics are measured once from the default Theme here, so sizeHint works before setTheme is
    // called.
    updateMetrics();
}

void PoemListDelegate::setTheme(const Theme &theme)
{
    _theme = theme;
    updateMetrics();
}

void PoemListDelegate::updateMetrics()
{
    _m.title = _theme.font(tokens::listTitlePx, QFont::Medium);
    _m.currentTitle = _theme.font(tokens::listTitlePx, QFont::Bold);
    _m.meta = _theme.font(tokens::captionPx);
    _m.snippet = _theme.font(tokens::captionPx, QFont::Medium);
    _m.mark = _theme.iconFont(_theme.px(tokens::listTitlePx));
    _m.titleHeight = QFontMetrics(_m.title).height();
    _m.metaHeight = QFontMetrics(_m.meta).height();
    // The mark's width is the icon's pixel size plus one line gap, and is reserved only on
    // bookmarked rows.
    _m.markWidth = _theme.px(tokens::listTitlePx) + tokens::listLineGap;
}

QSize PoemListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // sizeHint ignores the index, so all rows are one height. For example, with a title height of
    // 20, a meta height of 15 and a gap of 4, the lines take 39, or 58 with a snippet. Padding and
    // half the inset are added on each side.
    const int lines = _m.titleHeight + tokens::listLineGap + _m.metaHeight
        + (_model->showsSnippets() ? tokens::listLineGap + _m.metaHeight : 0);
    return {option.rect.width(), lines + 2 * (tokens::listRowPadding + tokens::listRowInset / 2)};
}

//   +--------------------------------------------+
//   | Title (accent, bold when current)      [B] |   [B] bookmark glyph when bookmarked
//   | era · author · form (muted, 11)            |
//   | • matched line (accent, 11; while search)  |
//   +--------------------------------------------+
void PoemListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    using namespace tokens;
    const bool current = index.data(PoemListModel::CurrentRole).toBool();
    const bool bookmarked = index.data(PoemListModel::BookmarkedRole).toBool();
    const QColor accent = _theme.color(Theme::Role::accent);
    const Qt::LayoutDirection direction = option.direction;
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    // The focus ring is drawn only when the view has focus and this row is its current index.
    const bool focused = view && view->hasFocus() && view->currentIndex() == index;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The row is inset by the full inset on each side and half of it above and below, matching the
    // half inset that sizeHint adds per side.
    const QRect row = option.rect.adjusted(listRowInset, listRowInset / 2, -listRowInset, -listRowInset / 2);
    if (current) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(_theme.color(Theme::Role::accent, currentRowAlpha));
        painter->drawRoundedRect(row, listRowRadius, listRowRadius);
    }
    if (focused) {
        painter->setPen(QPen(accent, hairline));
        painter->setBrush(Qt::NoBrush);
        // Shrinking by half a pixel keeps the hairline stroke inside the row's rounded rectangle.
        painter->drawRoundedRect(QRectF(row).adjusted(0.5, 0.5, -0.5, -0.5), listRowRadius, listRowRadius);
    }
    const int markWidth = bookmarked ? _m.markWidth : 0;
    // The text area is narrowed on the trailing side by the mark's width only when the row is
    // bookmarked.
    QRect text = row.adjusted(listRowPadding, listRowPadding, -listRowPadding - markWidth, -listRowPadding);

    // Each line is placed left to right in logical coordinates, then mirrored by visualRect for
    // right-to-left layouts. Afterwards the top moves down by the line's height plus the gap.
    auto drawLine = [&](const QFont &font, const QColor &colour, const QString &value, int height) {
        const QRect line(text.x(), text.y(), text.width(), height);
        painter->setFont(font);
        painter->setPen(colour);
        // Text too wide for the line is cut at the right with an ellipsis.
        const QString elided = QFontMetrics(font).elidedText(value, Qt::ElideRight, line.width());
        painter->drawText(QStyle::visualRect(direction, option.rect, line),
                          Qt::AlignVCenter | QStyle::visualAlignment(direction, Qt::AlignLeft), elided);
        text.setTop(text.top() + height + listLineGap);
    };
    drawLine(current ? _m.currentTitle : _m.title, current ? accent : _theme.color(Theme::Role::text),
             index.data(PoemListModel::TitleRole).toString(), _m.titleHeight);
    drawLine(_m.meta, _theme.color(Theme::Role::mutedText), index.data(PoemListModel::MetaRole).toString(),
             _m.metaHeight);
    const QVariant snippet = index.data(PoemListModel::SnippetRole);
    if (snippet.isValid())
        drawLine(_m.snippet, accent, snippet.toString(), _m.metaHeight);
    if (bookmarked) {
        // The mark sits at the trailing end of the title line; visualRect moves it to the left
        // edge in right-to-left layouts.
        const QRect logical(row.right() - listRowPadding - markWidth, row.top() + listRowPadding, markWidth,
                            _m.titleHeight);
        painter->setFont(_m.mark);
        painter->setPen(accent);
        painter->drawText(QStyle::visualRect(direction, option.rect, logical), Qt::AlignCenter,
                          QStringLiteral("bookmark"));
    }
    painter->restore();
}

} // namespace verso
