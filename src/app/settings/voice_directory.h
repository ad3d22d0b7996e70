#pragma once
// The settings' expandable directory of every recitation voice, collapsed at first. Its
// header toggles it (and reports expanded as checked); expanded, it lists each voice in
// table order: "CODE · name" (accent and bold for the interface language's voice), the
// voice id under it, and a speaker button that previews that voice. Rows are built on
// the first expansion.
#include "core/theme/app_themes.h"

#include <QWidget>
#include <functional>

class QAbstractButton;
class QVBoxLayout;

namespace verso {

class RoundIconButton;
class PlainLabel;

class VoiceDirectory : public QWidget {
    Q_OBJECT
public:
    // `preview(code)` speaks that voice's sample.
    explicit VoiceDirectory(std::function<void(const QString &code)> preview, QWidget *parent = nullptr);

    // The title, the speaker buttons' label (followed by the voice name), the locale's code.
    void setTexts(const QString &title, const QString &previewLabel, const QString &activeCode);
    void setColours(const VersoPalette &palette);

    QAbstractButton *toggle() const { return _toggle; }
    bool isExpanded() const;
    // The speaker buttons, in table order (empty until first expanded).
    QList<RoundIconButton *> speakerButtons() const;

private:
    void buildRows();
    void restyleRows();

    std::function<void(const QString &)> _preview;
    QAbstractButton *_toggle;
    QWidget *_rows = nullptr;
    QVBoxLayout *_rowsLayout = nullptr;
    struct Row {
        QString code;
        PlainLabel *name;
        PlainLabel *voiceId;
        RoundIconButton *speaker;
    };
    QList<Row> _rowWidgets;
    VersoPalette _palette;
    QString _previewLabel;
    QString _activeCode;
};

} // namespace verso
