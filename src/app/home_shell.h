#pragma once
// The reader's one screen. Owns the root appearance state and the main-screen state and
// shows, after every change, the arrangement they call for: a progress indicator while
// loading, then the mini window, the wide arrangement (library beside the poem) from 900
// logical pixels, or the narrow one. Everything shown comes from the state; the widgets
// only call its actions.
#include <QStringList>
#include <QWidget>

class QStackedWidget;

namespace verso {

class BinaryMessenger;
class Clock;
class HomeState;
class LibrarySidebar;
class InspectorCard;
class PoemCard;
class PoemTextView;
class Spinner;
class VersoAppState;

class HomeShell : public QWidget {
    Q_OBJECT
public:
    // `arguments` are the runner's arguments after the program path. Loading starts at once.
    explicit HomeShell(const QStringList &arguments = {}, Clock *clock = nullptr,
                       BinaryMessenger *messenger = nullptr, QWidget *parent = nullptr);
    ~HomeShell() override;

    HomeState *state() const { return _state; }
    VersoAppState *appState() const { return _appState; }
    // The arrangement on screen: "loading", "mini", "wide" or "narrow".
    QString arrangement() const;
    LibrarySidebar *sidebar() const { return _sidebar; }
    // The plain poem of the narrow and mini arrangements (nullptr otherwise).
    PoemTextView *poemView() const;
    // The wide arrangement's poem card.
    PoemCard *poemCard() const { return _poemCard; }
    // The wide arrangement's inspector and translation card.
    InspectorCard *inspectorCard() const { return _inspectorCard; }

    void refresh();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyTheme();

    VersoAppState *_appState;
    HomeState *_state;
    QStackedWidget *_pages;
    Spinner *_spinner;
    QWidget *_loadingPage;
    QWidget *_widePage;
    LibrarySidebar *_sidebar;
    PoemCard *_poemCard;
    InspectorCard *_inspectorCard;
    QWidget *_narrowPage;
    PoemTextView *_narrowView;
    QWidget *_miniPage;
    PoemTextView *_miniView;
    QString _themeKey;
};

} // namespace verso
