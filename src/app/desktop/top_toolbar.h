#pragma once
// The wide arrangement's toolbar across the workspace. Leading group: the language chip,
// the appearance button and the skin chips; trailing group: the phonetic, Cangjie,
// quick-code (zh-HK with Cangjie on), vertical and recitation-practice chips, the
// recitation menu, the mini-window, bookmark, share and settings buttons. Each group
// wraps onto more rows when the workspace is narrow.
//
// It reads HomeState and VersoAppState and calls their actions (saving follows in them).
// The dialogs it opens belong to others: it asks for them through its signals.
#include "app/kit/theme.h"

#include <QWidget>

class QMenu;
class QToolButton;

namespace verso {

class Chip;
class HomeState;
class IconButton;
class VersoAppState;

class TopToolbar : public QWidget {
    Q_OBJECT
public:
    TopToolbar(HomeState *state, VersoAppState *appState, QWidget *parent = nullptr);

    void setTheme(const Theme &theme);
    // Texts follow the locale; chips follow the state.
    void refreshTexts();
    void refreshToggles();
    void refreshAppearance();
    void refreshBookmark();
    void refresh();

    QToolButton *languageChip() const { return _language; }
    IconButton *appearanceButton() const { return _appearance; }
    QList<Chip *> skinChips() const { return _skinChips; }
    Chip *phoneticChip() const { return _phonetic; }
    Chip *cangjieChip() const { return _cangjie; }
    Chip *quickChip() const { return _quick; }
    Chip *verticalChip() const { return _vertical; }
    Chip *reciteChip() const { return _recite; }
    IconButton *recitationButton() const { return _recitation; }
    QMenu *recitationMenu() const { return _menu; }
    IconButton *miniButton() const { return _mini; }
    IconButton *bookmarkButton() const { return _bookmark; }
    QToolButton *shareButton() const { return _share; }
    IconButton *settingsButton() const { return _settings; }

    // Runs a recitation menu entry by its value ("dialect:zh-TW", "trans", "stop").
    void chooseRecitation(const QString &value);

Q_SIGNALS:
    void languageRequested();
    void shareRequested();
    void settingsRequested();

private:
    void rebuildMenu();

    HomeState *_state;
    VersoAppState *_appState;
    Theme _theme;
    QToolButton *_language;
    IconButton *_appearance;
    QList<Chip *> _skinChips;
    Chip *_phonetic;
    Chip *_cangjie;
    Chip *_quick;
    Chip *_vertical;
    Chip *_recite;
    IconButton *_recitation;
    QMenu *_menu;
    QString _menuLocale;
    IconButton *_mini;
    IconButton *_bookmark;
    QToolButton *_share;
    IconButton *_settings;
};

} // namespace verso
