#pragma once
// Chips and icon buttons of the screens. Each is a QToolButton that the theme's style
// sheet draws by its "chip" / "iconButton" / "filled" property; its accessible name is its
// label (chips) or its tooltip (icon buttons), and checkable ones report their checked
// state. Icons are Material Icons ligatures in the icon font.
#include <QIcon>
#include <QToolButton>

namespace verso {

enum class ChipKind {
    choice, // one of a set (era, scope, skin)
    filter, // an on/off toggle
    action, // does something once
    input,  // an active filter; pressing it removes it
};

class Chip : public QToolButton {
    Q_OBJECT
public:
    explicit Chip(ChipKind kind, QWidget *parent = nullptr, bool compact = false);
    // Shows `label` as it is: "&" is not a mnemonic marker here.
    void setLabel(const QString &label);
    QString label() const { return _label; }

private:
    QString _label;
};

class IconButton : public QToolButton {
    Q_OBJECT
public:
    // `ligature` names the Material Icons glyph ("bookmark", "settings", ...).
    explicit IconButton(const QString &ligature, QWidget *parent = nullptr);
    void setLigature(const QString &ligature);
    QString ligature() const { return text(); }
    // The tooltip, which is also the accessible name.
    void setLabel(const QString &label);
    // Draw the glyph in the text colour instead of the accent.
    void setNeutral(bool neutral);
};

// A Material Icons glyph as an icon, in `color`, `size` logical pixels square.
QIcon ligatureIcon(const QString &ligature, const QColor &color, int size);

// "&" doubled, so a button shows it instead of taking it as a mnemonic.
QString escapeMnemonic(const QString &text);

} // namespace verso
