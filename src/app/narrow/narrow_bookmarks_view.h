#pragma once
// The narrow arrangement's bookmarks tab: the bookmarked poems in corpus order, each a
// rounded box with its title, era · author and a remove button; a tap opens the poem in
// the reading tab. With no bookmarked poem of the corpus it shows the tab's name alone.
// Rebuilt from HomeState when the bookmarks, the corpus or the locale change.
#include "app/kit/theme.h"

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace verso {

class HomeState;
class PlainLabel;
class RoundIconButton;

class NarrowBookmarksView : public QWidget {
    Q_OBJECT
public:
    explicit NarrowBookmarksView(HomeState *state, QWidget *parent = nullptr);

    void setTheme(const Theme &theme);
    void refresh();

    // The ids of the entries shown, top to bottom.
    QStringList shownIds() const { return _shownIds; }
    // The entry of a poem (a button), or nullptr.
    QWidget *entry(const QString &id) const;
    RoundIconButton *removeButton(const QString &id) const;
    PlainLabel *emptyText() const { return _empty; }

private:
    HomeState *_state;
    Theme _theme;
    QScrollArea *_scroll;
    QWidget *_content;
    QVBoxLayout *_list;
    PlainLabel *_empty;
    QStringList _shownIds;
    QString _shownKey;
};

} // namespace verso
