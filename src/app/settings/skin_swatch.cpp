/*
 * Paints one checkable skin preview tile using two palettes. The skin's own palette, looked up
 * from _skin on each paint, colours everything inside the tile. The screen palette stored by
 * setScreenPalette colours only the outline and the focus ring. The tile is fixed at 102 by 86.
 * Every position in paintEvent is worked out for left-to-right and then mirrored for right-to-left
 * layouts.
 */
#include "app/settings/skin_swatch.h"

#include "app/kit/colour.h"
#include "app/kit/material_icon.h"

#include <QPainter>
#include <QStyle>

namespace verso {

SkinSwatch::SkinSwatch(VersoSkin skin, QWidget *parent) : QAbstractButton(parent), _skin(skin)
{
    // Checkable so that isChecked() can mark the current skin in paintEvent.
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kWidth, kHeight);
}

void SkinSwatch::setLabel(const QString &label)
{
    setText(label);
    setAccessibleName(label);
    update();
}

// Painting reads only this stored copy, so it must be set again whenever the screen's skin
// changes.
void SkinSwatch::setScreenPalette(const VersoPalette &palette)
{
    _screen = palette;
    update();
}

//  .--------------------.   fill: the skin's background
//  |  .--------------.  |   miniature card: the skin's surface and border,
//  |  | o  ======    |  |     a 10-pixel accent dot and a 4-pixel text bar
//  |  '--------------'  |
//  |  Label        [v]  |   label in the skin's text; check in its accent when current
//  '--------------------'   outline: the screen's accent (2) or border (1)
void SkinSwatch::paintEvent(QPaintEvent *)
{
    const VersoPalette &own = paletteFor(_skin);
    const bool current = isChecked();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal outline = current ? 2.0 : 1.0;
    // The box is inset by half the pen width so the stroke stays inside the widget. A 2-pixel
    // outline on 102 by 86 draws from (1,1) to (101,85).
    const QRectF box = QRectF(rect()).adjusted(outline / 2, outline / 2, -outline / 2, -outline / 2);
    painter.setPen(QPen(roleColour(current ? _screen.accent : _screen.border), outline));
    painter.setBrush(roleColour(own.background));
    painter.drawRoundedRect(box, 14, 14);

    const QRectF card(10, 10, width() - 20, 36);
    painter.setPen(QPen(roleColour(own.border), 1));
    painter.setBrush(roleColour(own.surface));
    painter.drawRoundedRect(card, 8, 8);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The card spans x 10 to 92. Left-to-right, the dot sits at 20 and the bar runs from 38 to 80.
    // Right-to-left, the dot moves to 72 and the bar runs from 20 to 62.
    const qreal dotX = rtl ? card.right() - 10 - 10 : card.left() + 10;
    painter.setPen(Qt::NoPen);
    painter.setBrush(roleColour(own.accent));
    painter.drawEllipse(QRectF(dotX, card.center().y() - 5, 10, 10));
    const qreal barWidth = card.width() - 40;
    const qreal barX = rtl ? card.left() + 10 : card.left() + 28;
    painter.setBrush(roleColour(own.text, 0.6));
    painter.drawRoundedRect(QRectF(barX, card.center().y() - 2, barWidth, 4), 2, 2);

    QFont label = font();
    label.setPixelSize(11);
    label.setBold(true);
    painter.setFont(label);
    painter.setPen(roleColour(own.text));
    const qreal checkSize = current ? 14 : 0;
    // On the current skin the label loses 16 pixels to the check: 66 wide instead of 82, and the
    // elision below uses that width.
    const QRectF labelBox(10, 54, width() - 20 - checkSize - (current ? 2 : 0), 20);
    const QRectF shownLabel = QStyle::visualRect(layoutDirection(), rect(), labelBox.toRect());
    painter.drawText(shownLabel, int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter)),
                     QFontMetrics(label).elidedText(text(), Qt::ElideRight, int(labelBox.width())));
    if (current) {
        // The check is a 14-pixel square at x 78, y 57, mirrored like the label.
        const QRect check(int(width() - 10 - checkSize), 57, int(checkSize), int(checkSize));
        paintMaterialIcon(painter, QStyle::visualRect(layoutDirection(), rect(), check), QStringLiteral("check_circle"),
                          roleColour(own.accent));
    }
    if (hasFocus()) {
        painter.setPen(QPen(roleColour(_screen.accent), 1.5, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        // The focus ring sits 3 pixels inside the outline, with its radius reduced from 14 to 11
        // to match.
        painter.drawRoundedRect(box.adjusted(3, 3, -3, -3), 11, 11);
    }
}

} // namespace verso
