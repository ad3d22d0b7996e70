#pragma once
// The wide arrangement's library: the app name and corpus count, the search field, the
// scope chips (while searching), the era chips, the active category filters (each
// deletable, and one chip clearing them all) and the lazily built result list, with a
// footer of counts. Reads HomeState in
// refresh() and calls its actions; it keeps no state of its own.
#include <QWidget>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListView;

namespace verso {

class HomeState;
class PoemListModel;

class LibrarySidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 284;

    explicit LibrarySidebar(HomeState *state, QWidget *parent = nullptr);
    void refresh();

    QLineEdit *searchField() const { return _search; }
    QListView *resultList() const { return _list; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HomeState *_state;
    QLabel *_appName;
    QLabel *_count;
    QLineEdit *_search;
    void rebuildFilterChips();

    QButtonGroup *_scopes;
    QWidget *_scopeChips;
    QWidget *_filterChips;
    QString _shownFilterChips;
    QButtonGroup *_eras;
    QWidget *_eraChips;
    QListView *_list;
    PoemListModel *_model;
    QLabel *_footer;
};

} // namespace verso
