/*
 * Configures the kit's QToolButton subclasses through dynamic properties ("chip", "compact",
 * "iconButton", "textRole") that style sheet rules can match, and renders icon-font ligatures into
 * pixmap icons. Chip keeps its raw label apart from the mnemonic-escaped button text.
 */
#include "app/kit/chips.h"

#include "platform/font_registry.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

namespace verso {

namespace {
const char *kindName(ChipKind kind)
{
    switch (kind) {
    case ChipKind::choice: return "choice";
    case ChipKind::filter: return "filter";
    case ChipKind::action: return "action";
    case ChipKind::input: return "input";
    }
    // Reached only if `kind` holds a value outside the four enum cases; such a chip is named as an
    // action.
    return "action";
}
} // namespace

QString escapeMnemonic(const QString &text)
{
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

Chip::Chip(ChipKind kind, QWidget *parent, bool compact) : QToolButton(parent)
{
    setProperty("chip", QString::fromLatin1(kindName(kind)));
    setProperty("compact", compact);
    // Only choice and filter chips toggle; action and input chips are plain presses.
    setCheckable(kind == ChipKind::choice || kind == ChipKind::filter);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setToolButtonStyle(kind == ChipKind::input ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextOnly);
}

void Chip::setLabel(const QString &label)
{
    // An unchanged label returns early, so the text and accessible name are not set again.
    if (label == _label)
        return;
    _label = label;
    setText(escapeMnemonic(label));
    // The name a screen reader says is the label as shown, with no mnemonic handling.
    setAccessibleName(label);
}

IconButton::IconButton(const QString &ligature, QWidget *parent) : QToolButton(parent)
{
    setProperty("iconButton", true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setText(ligature);
}

void IconButton::setLigature(const QString &ligature)
{
    if (text() != ligature)
        setText(ligature);
}

void IconButton::setLabel(const QString &label)
{
    setToolTip(label);
    setAccessibleName(label);
}

void IconButton::setNeutral(bool neutral)
{
    // An empty string rather than false removes the role, so a style rule keyed on textRole "text"
    // stops matching.
    setProperty("textRole", neutral ? QStringLiteral("text") : QString());
}

QIcon ligatureIcon(const QString &ligature, const QColor &color, int size)
{
    // Draws at the application's device pixel ratio so the glyph stays sharp, and falls back to 1
    // when no QGuiApplication exists.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font(FontRegistry::iconFamily());
    font.setPixelSize(size);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, ligature);
    painter.end();
    return QIcon(pixmap);
}

} // namespace verso
