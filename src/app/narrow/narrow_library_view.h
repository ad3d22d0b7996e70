#pragma once
// The narrow arrangement's library tab: the search field (a clear button while a search
// is committed), the scope chips while searching, a sideways strip of era chips, the
// active category filters (each deletable; deleting keeps the selection index) with a
// chip clearing them all, and the result list of rounded entries with fixed extents.
// Choosing an entry makes it the current poem and opens the reading tab. It reads
// HomeState and calls its actions; it keeps no state of its own.
#include "app/kit/theme.h"

#include <QStyledItemDelegate>
#include <QWidget>

class QAction;
class QLineEdit;
class QListView;
class QScrollArea;

namespace verso {

class Chip;
class HomeState;
class PoemListModel;

// Paints one entry of the narrow library list: a rounded box (the current poem tinted in
// the accent) holding the title, the era · author · form line, a bookmark mark and a
// chevron. Every entry has the same extent.
class NarrowPoemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kEntryHeight = 68;
    static constexpr int kEntryGap = 6;

    explicit NarrowPoemDelegate(QObject *parent = nullptr);
    void setTheme(const Theme &theme) { _theme = theme; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    Theme _theme;
};

class NarrowLibraryView : public QWidget {
    Q_OBJECT
public:
    explicit NarrowLibraryView(HomeState *state, QWidget *parent = nullptr);

    void setTheme(const Theme &theme);
    // Texts of the locale.
    void refreshTexts();
    // Chips, field and list after a change of the filters or the search.
    void refreshFilters();
    // The list repaints after a change of the selection or the bookmarks.
    void refreshMarks();
    void refresh();

    QLineEdit *searchField() const { return _search; }
    QListView *resultList() const { return _list; }
    QList<Chip *> scopeChips() const { return _scopeChipList; }
    QList<Chip *> eraChips() const { return _eraChipList; }
    QWidget *scopeRow() const { return _scopeChips; }
    QWidget *filterChips() const { return _filterChips; }
    // The trailing clear button of the search field.
    QAction *clearAction() const { return _clearAction; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildFilterChips();
    void clearSearch();

    HomeState *_state;
    Theme _theme;
    QLineEdit *_search;
    QAction *_searchIcon;
    QAction *_clearAction;
    QWidget *_scopeChips;
    QList<Chip *> _scopeChipList;
    QScrollArea *_eraStrip;
    QList<Chip *> _eraChipList;
    QWidget *_filterChips;
    QString _shownFilterChips;
    QListView *_list;
    PoemListModel *_model;
    NarrowPoemDelegate *_delegate;
};

} // namespace verso
