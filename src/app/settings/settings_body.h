#pragma once
// The settings: four group cards (appearance and skin, interface language, recitation
// voice, cloud corpus) stretched to the available width. Every choice takes effect at
// once through the root state or the main-screen state and is saved there; after each
// choice the body calls its host's `onChanged` (the dialog rebuilds its content, the
// narrow layout its screen). The body also follows both states by itself, so a change
// made elsewhere (a corpus check ending, a skin chosen) shows at once.
//
// Shown in the settings dialog and, unchanged, in the narrow layout's settings tab.
// The states must outlive the body. GUI thread only.
#include "core/theme/app_themes.h"

#include <QWidget>
#include <array>
#include <functional>

class QAbstractButton;
class QScrollArea;

namespace verso {

class GroupCard;
class HomeState;
class LanguageRow;
class PlainLabel;
class SegmentedControl;
class SkinSwatch;
class TonalButton;
class VersoAppState;
class VoiceDirectory;

class SettingsBody : public QWidget {
    Q_OBJECT
public:
    SettingsBody(HomeState *state, VersoAppState *appState, std::function<void()> onChanged,
                 QWidget *parent = nullptr);

    // Reads both states into every control.
    void refresh();

    // The skin's label in a locale ("skin_" keys of the extra string table).
    static QString skinLabel(VersoSkin skin, const QString &code);

    // The controls, in the order they are shown.
    SegmentedControl *appearanceSegments() const { return _appearance; }
    SkinSwatch *skinSwatch(VersoSkin skin) const { return _swatches.at(skinIndex(skin)); }
    LanguageRow *languageRow() const { return _languageRow; }
    SegmentedControl *voiceSegments() const { return _voices; }
    TonalButton *previewButton() const { return _preview; }
    VoiceDirectory *voiceDirectory() const { return _directory; }
    TonalButton *checkUpdatesButton() const { return _checkUpdates; }
    // The corpus message under the check button ("" when none is shown).
    QString corpusMessage() const;
    QList<GroupCard *> cards() const { return {_appearanceCard, _languageCard, _voiceCard, _corpusCard}; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildAppearance();
    void buildLanguage();
    void buildVoice();
    void buildCorpus();
    void afterChoice();
    void checkForUpdates();
    void openLanguagePicker();

    HomeState *_state;
    VersoAppState *_appState;
    std::function<void()> _onChanged;
    QMetaObject::Connection _awaitingCheck;

    GroupCard *_appearanceCard;
    SegmentedControl *_appearance;
    PlainLabel *_skinCaption;
    QScrollArea *_skinStrip;
    std::array<SkinSwatch *, 5> _swatches{};

    GroupCard *_languageCard;
    LanguageRow *_languageRow;

    GroupCard *_voiceCard;
    SegmentedControl *_voices;
    QWidget *_previewBox;
    PlainLabel *_previewName;
    PlainLabel *_previewVoiceId;
    TonalButton *_preview;
    VoiceDirectory *_directory;

    GroupCard *_corpusCard;
    PlainLabel *_corpusLoaded;
    PlainLabel *_corpusVersion;
    TonalButton *_checkUpdates;
    PlainLabel *_corpusMessage;
};

} // namespace verso
