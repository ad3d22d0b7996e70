#pragma once
// The library's result list as an item model over HomeState's filtered list. Rows are
// produced on demand and the model stores nothing per row, so a corpus of hundreds of
// thousands of poems lists without building an entry per poem; the delegate paints each
// visible row from the roles below, with uniform row heights.
#include "app/kit/theme.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

namespace verso {

class HomeState;

class PoemListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        TitleRole = Qt::DisplayRole,
        MetaRole = Qt::UserRole + 1, // era · author · form
        SnippetRole,                 // the matched line, or an invalid value
        BookmarkedRole,
        CurrentRole,
    };

    explicit PoemListModel(HomeState *state, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // Whether rows show a snippet line (a search is active): all rows then share one height.
    bool showsSnippets() const;

    // Follows the filtered list: a new list (or locale) resets the model, the same one
    // does nothing.
    void refresh();
    // The current entry or the bookmarks changed: the visible rows repaint.
    void refreshMarks();

private:
    HomeState *_state;
    QString _shownKey;
    int _shownRows = 0;
};

class PoemListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit PoemListDelegate(const PoemListModel *model, QObject *parent = nullptr);
    void setTheme(const Theme &theme);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    struct Metrics {
        QFont title, currentTitle, meta, snippet, mark;
        int titleHeight, metaHeight, markWidth;
    };
    void updateMetrics();

    const PoemListModel *_model;
    Theme _theme;
    Metrics _m;
};

} // namespace verso
