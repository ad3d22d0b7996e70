#pragma once
// The library's result list as an item model over HomeState's filtered list. Rows are
// produced on demand, so a corpus of hundreds of thousands of poems lists without building
// an entry per poem; the delegate paints each visible row from the roles below.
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

    // Follows the state: a new filtered list resets the model once; otherwise only rows
    // whose look changed (the current poem, bookmarks) are announced, and a change that
    // leaves the list alone does not touch the model.
    void refresh();

private:
    HomeState *_state;
    QString _shownKey;
    int _shownRows = 0;
    int _shownCurrent = -1;
    QStringList _shownBookmarks;
};

class PoemListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit PoemListDelegate(const PoemListModel *model, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    struct Metrics {
        QFont title, meta;
        int titleHeight, metaHeight, padding, gap;
    };
    Metrics metrics(const QStyleOptionViewItem &option) const;

    const PoemListModel *_model;
};

} // namespace verso
