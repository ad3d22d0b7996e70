#include "app/desktop/poem_list_model.h"

#include "core/services/i18n_extra.h"
#include "core/state/home_state.h"

#include <QPainter>
#include <QPainterPath>
#include <utility>

namespace verso {

PoemListModel::PoemListModel(HomeState *state, QObject *parent)
    : QAbstractListModel(parent), _state(state)
{
}

int PoemListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : _shownRows;
}

bool PoemListModel::showsSnippets() const
{
    return !_state->searchQuery().trimmed().isEmpty();
}

QVariant PoemListModel::data(const QModelIndex &index, int role) const
{
    const SearchResult &filtered = _state->_filteredPoems();
    if (!index.isValid() || index.row() >= int(filtered.size()))
        return {};
    const Poem &poem = _state->poems().at(filtered[size_t(index.row())].index);
    const LocaleItem &locale = _state->activeLocale();
    switch (role) {
    case TitleRole:
        return poem.titleFor(locale);
    case MetaRole:
        return QString(I18nExtra::era(locale.code, poem.dynastySc) % QStringLiteral(" · ")
                       % poem.authorFor(locale) % QStringLiteral(" · ")
                       % I18nExtra::form(locale.code, poem.form));
    case SnippetRole:
        if (const std::optional<QString> line = _state->_matchedSnippet(poem, locale))
            return QString(QStringLiteral("• ") + *line);
        return {};
    case BookmarkedRole:
        return _state->isBookmarked(poem.id);
    case CurrentRole:
        return index.row() == _shownCurrent;
    default:
        return {};
    }
}

void PoemListModel::refresh()
{
    const int rows = _state->loading() ? 0 : int(_state->_filteredPoems().size());
    const QString key = _state->filteredCacheKey() + QLatin1Char('|') + _state->activeLocale().code;
    const int current = _state->loading() ? -1 : _state->currentFilteredPosition();
    if (rows != _shownRows || key != _shownKey) {
        beginResetModel();
        _shownRows = rows;
        _shownKey = key;
        _shownCurrent = current;
        _shownBookmarks = _state->bookmarks();
        endResetModel();
        return;
    }
    if (current != _shownCurrent) {
        const int previous = std::exchange(_shownCurrent, current);
        for (const int row : {previous, current})
            if (row >= 0 && row < rows)
                Q_EMIT dataChanged(index(row), index(row), {CurrentRole});
    }
    if (_state->bookmarks() != _shownBookmarks) {
        _shownBookmarks = _state->bookmarks();
        if (rows > 0)
            Q_EMIT dataChanged(index(0), index(rows - 1), {BookmarkedRole});
    }
}

PoemListDelegate::PoemListDelegate(const PoemListModel *model, QObject *parent)
    : QStyledItemDelegate(parent), _model(model)
{
}

PoemListDelegate::Metrics PoemListDelegate::metrics(const QStyleOptionViewItem &option) const
{
    Metrics m;
    m.title = option.font;
    m.title.setPixelSize(14);
    m.meta = option.font;
    m.meta.setPixelSize(11);
    m.titleHeight = QFontMetrics(m.title).height();
    m.metaHeight = QFontMetrics(m.meta).height();
    m.padding = 8;
    m.gap = 2;
    return m;
}

QSize PoemListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const Metrics m = metrics(option);
    const int lines = m.titleHeight + m.gap + m.metaHeight
        + (_model->showsSnippets() ? m.gap + m.metaHeight : 0);
    return {option.rect.width(), lines + 2 * m.padding};
}

//   +--------------------------------------------+
//   | Title (accent, bold when current)      [B] |   [B] bookmark mark when bookmarked
//   | era · author · form (muted, 11)            |
//   | • matched line (accent, 11; while search)  |
//   +--------------------------------------------+
void PoemListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    const Metrics m = metrics(option);
    const QPalette &palette = option.palette;
    const bool current = index.data(PoemListModel::CurrentRole).toBool();
    const bool bookmarked = index.data(PoemListModel::BookmarkedRole).toBool();
    const QColor accent = palette.color(QPalette::Highlight);
    const Qt::LayoutDirection direction = option.direction;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect.adjusted(4, 1, -4, -1);
    if (current) {
        QColor fill = accent;
        fill.setAlphaF(0.12f);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(row, 8, 8);
    }
    const int markWidth = bookmarked ? 14 : 0;
    QRect text = row.adjusted(m.padding, m.padding, -m.padding - markWidth, -m.padding);

    auto drawLine = [&](const QFont &font, const QColor &colour, const QString &value, int height) {
        const QRect line(text.x(), text.y(), text.width(), height);
        painter->setFont(font);
        painter->setPen(colour);
        const QString elided = QFontMetrics(font).elidedText(value, Qt::ElideRight, line.width());
        painter->drawText(QStyle::visualRect(direction, option.rect, line),
                          Qt::AlignVCenter | QStyle::visualAlignment(direction, Qt::AlignLeft), elided);
        text.setTop(text.top() + height + m.gap);
    };
    QFont title = m.title;
    title.setBold(current);
    title.setWeight(current ? QFont::Bold : QFont::Medium);
    drawLine(title, current ? accent : palette.color(QPalette::Text),
             index.data(PoemListModel::TitleRole).toString(), m.titleHeight);
    drawLine(m.meta, palette.color(QPalette::PlaceholderText),
             index.data(PoemListModel::MetaRole).toString(), m.metaHeight);
    const QVariant snippet = index.data(PoemListModel::SnippetRole);
    if (snippet.isValid()) {
        QFont font = m.meta;
        font.setWeight(QFont::Medium);
        drawLine(font, accent, snippet.toString(), m.metaHeight);
    }
    if (bookmarked) {
        // A small filled bookmark: a rectangle with a notch cut from its foot.
        const QRect logical(row.right() - m.padding - 9, row.top() + m.padding + 2, 9, 12);
        const QRectF mark = QStyle::visualRect(direction, option.rect, logical);
        QPainterPath path;
        path.moveTo(mark.topLeft());
        path.lineTo(mark.topRight());
        path.lineTo(mark.bottomRight());
        path.lineTo(mark.center().x(), mark.bottom() - 3.5);
        path.lineTo(mark.bottomLeft());
        path.closeSubpath();
        painter->fillPath(path, accent);
    }
    painter->restore();
}

} // namespace verso
