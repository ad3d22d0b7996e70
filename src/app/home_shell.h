#pragma once
// The reader's one screen. Owns the root appearance state and the main-screen state and
// shows the arrangement they call for: a progress indicator while loading, then the mini
// window, the wide arrangement (library sidebar beside the workspace: toolbar over the
// poem card) from 900 logical pixels, or the narrow one. The theme (palette, style sheet,
// fonts, optical scale) follows the effective skin and the interface locale and is
// re-applied once per change; the background and its gradient are painted here.
// Everything shown comes from the state; the widgets only call its actions, and each
// redraws only what a change touches (HomeState::fieldsChanged).
#include "app/kit/theme.h"
#include "core/state/home_state.h"
#include "core/state/view_options.h"

#include <QStringList>
#include <QWidget>

class QLabel;
class QStackedWidget;
class QBoxLayout;

namespace verso {

class BinaryMessenger;
class Clock;
class InspectorCard;
class LibrarySidebar;
class MiniWindow;
class NarrowShell;
class PoemCard;
class PoemView;
class Spinner;
class TopToolbar;
class VersoAppState;

class HomeShell : public QWidget {
    Q_OBJECT
public:
    // `arguments` are the runner's arguments after the program path. Loading starts at
    // once. `appState` nullptr makes one owned by the shell.
    explicit HomeShell(const QStringList &arguments = {}, Clock *clock = nullptr,
                       BinaryMessenger *messenger = nullptr, QWidget *parent = nullptr,
                       VersoAppState *appState = nullptr);
    ~HomeShell() override;

    HomeState *state() const { return _state; }
    VersoAppState *appState() const { return _appState; }
    const Theme &theme() const { return _theme; }
    // The arrangement on screen: "loading", "mini", "wide" or "narrow".
    QString arrangement() const;
    // The arrangements' parts. Each arrangement is built the first time it is shown or one
    // of its parts is asked for.
    LibrarySidebar *sidebar() const;
    TopToolbar *toolbar() const;
    // The poem's glyph view on screen: the poem card's (wide) or the reading tab's
    // (narrow), in the orientation shown; nullptr while loading and in mini mode.
    PoemView *poemView() const;
    NarrowShell *narrowShell() const;
    PoemCard *poemCard() const;
    InspectorCard *inspectorCard() const;
    MiniWindow *miniWindow() const;

    // Rebuilds everything from the state.
    void refresh();

    // The toolbar's language chip and gear button: the picker sheet and the settings dialog.
    void showLanguagePicker();
    void showSettings();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTheme();
    void onFieldsChanged(HomeChanges changes);
    void showArrangement();
    void showPoem();
    // The share card dialog.
    void showShareCard();
    // The command line's view options, once loading and the saved appearance are in.
    void applyViewOptions();
    void buildWidePage();
    void buildNarrowShell();
    void buildMiniWindow();
    // The page of an arrangement, built when missing; builtPage gives nullptr then.
    QWidget *pageFor(HomeLayout layout);
    QWidget *builtPage(HomeLayout layout) const;
    HomeShell *self() const;

    VersoAppState *_appState;
    HomeState *_state;
    Theme _theme;
    bool _themeApplied = false;
    QStackedWidget *_pages;
    Spinner *_spinner;
    QWidget *_loadingPage;
    QLabel *_loadFailure;
    QWidget *_widePage = nullptr;
    LibrarySidebar *_sidebar = nullptr;
    TopToolbar *_toolbar = nullptr;
    PoemCard *_poemCard = nullptr;
    InspectorCard *_inspectorCard = nullptr;
    NarrowShell *_narrowShell = nullptr;
    MiniWindow *_miniWindow = nullptr;
    ViewOptions _viewOptions;
    bool _viewOptionsApplied = false;
};

} // namespace verso
