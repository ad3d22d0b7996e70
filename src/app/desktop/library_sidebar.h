#pragma once
// The wide arrangement's library, on the leading side: the skin's brand mark, the app
// name and corpus count, the search field (a clear button once the search is committed),
// the scope chips (while searching), the era chips, the active category filters (each
// deletable, and one chip clearing them all), the result list and, under a divider, the
// footer (service host · filtered/total). It reads HomeState and calls its actions; it
// keeps no state of its own.
//
// Keyboard: Ctrl+F focuses the search field, Escape there clears it, the arrow keys move
// through the result list and Enter opens the entry.
#include "app/kit/theme.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QAction;
class QFrame;

namespace verso {

class Chip;
class HomeState;
class PoemListDelegate;
class PoemListModel;

class LibrarySidebar : public QWidget {
    Q_OBJECT
public:
    explicit LibrarySidebar(HomeState *state, QWidget *parent = nullptr);

    void setTheme(const Theme &theme);
    // What follows a change of the locale or the corpus: every text.
    void refreshTexts();
    // What follows a change of the filters or the search: chips, list, footer.
    void refreshFilters();
    // What follows a change of the selection or the bookmarks: the list repaints.
    void refreshMarks();
    // Everything.
    void refresh();

    QLineEdit *searchField() const { return _search; }
    QListView *resultList() const { return _list; }
    QLabel *footer() const { return _footer; }
    QWidget *filterChips() const { return _filterChips; }
    QList<Chip *> eraChips() const { return _eraChipList; }
    QList<Chip *> scopeChips() const { return _scopeChipList; }

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildFilterChips();
    void updateBrandMark();
    void clearSearch();
    void openCurrentEntry();

    HomeState *_state;
    Theme _theme;
    QLabel *_brandMark;
    QLabel *_appName;
    QLabel *_count;
    QLineEdit *_search;
    QAction *_clearAction;
    QAction *_searchIcon;
    QWidget *_scopeChips;
    QList<Chip *> _scopeChipList;
    QWidget *_eraChips;
    QList<Chip *> _eraChipList;
    QWidget *_filterChips;
    QString _shownFilterChips;
    QListView *_list;
    PoemListModel *_model;
    PoemListDelegate *_delegate;
    QFrame *_divider;
    QLabel *_footer;
};

} // namespace verso
