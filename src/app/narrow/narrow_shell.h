#pragma once
// The narrow arrangement (below 900 logical pixels): an app bar (brand mark, app name,
// search, language chip, share, bookmark) over the view of the current tab, with the
// navigation bar at the bottom. The tab is HomeState's mobile tab (0 reading, 1 library,
// 2 bookmarks, 3 and anything else settings); Ctrl+1…4 choose the destinations in the
// bar's order and Ctrl+F opens the library with its search field focused. From 600
// pixels wide the shell is roomy: wider app-bar padding and the tab view centred at most
// 700 wide. It reads HomeState and calls its actions; the language
// picker and the share dialog are opened by the host through the two signals.
#include "app/kit/theme.h"
#include "core/state/home_state.h"

#include <QWidget>

class QLabel;
class QStackedWidget;
class QHBoxLayout;

namespace verso {

class HomeState;
class NarrowBookmarksView;
class NarrowLanguageChip;
class NarrowLibraryView;
class NarrowReadView;
class NavigationBar;
class PlainLabel;
class RoundIconButton;
class SettingsBody;
class VersoAppState;

class NarrowShell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAppBarHeight = 50;
    static constexpr int kRoomyWidth = 600;
    static constexpr int kTabViewMaxWidth = 700;
    static constexpr int kAppBarMaxWidth = 720;

    NarrowShell(HomeState *state, VersoAppState *appState, QWidget *parent = nullptr);

    void setTheme(const Theme &theme);
    // Everything from the state. While the shell is hidden (the wide arrangement or mini
    // mode) nothing is rebuilt: it catches up once when it is shown again.
    void refresh();
    // What a change touched.
    void onFieldsChanged(HomeChanges changes);

    NavigationBar *navigationBar() const { return _navigation; }
    NarrowLibraryView *libraryView() const { return _library; }
    NarrowReadView *readView() const { return _read; }
    NarrowBookmarksView *bookmarksView() const { return _bookmarks; }
    SettingsBody *settingsBody() const { return _settings; }
    // The view on screen for the current tab.
    QWidget *currentTabView() const;
    RoundIconButton *searchButton() const { return _searchButton; }
    RoundIconButton *shareButton() const { return _shareButton; }
    RoundIconButton *bookmarkButton() const { return _bookmarkButton; }
    QWidget *languageChip() const;
    bool isRoomy() const { return width() >= kRoomyWidth; }

Q_SIGNALS:
    void languageRequested();
    void shareRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refreshTexts();
    void refreshBookmark();
    void showTab();
    void updateRoominess();

    HomeState *_state;
    VersoAppState *_appState;
    Theme _theme;
    QWidget *_appBar;
    QHBoxLayout *_appBarRow;
    QLabel *_brandMark;
    PlainLabel *_appName;
    RoundIconButton *_searchButton;
    NarrowLanguageChip *_languageChip;
    RoundIconButton *_shareButton;
    RoundIconButton *_bookmarkButton;
    QStackedWidget *_tabs;
    NarrowReadView *_read;
    NarrowLibraryView *_library;
    NarrowBookmarksView *_bookmarks;
    QWidget *_settingsPage;
    SettingsBody *_settings;
    NavigationBar *_navigation;
    bool _stale = true;
};

} // namespace verso
