/*
 * Draws a checkable pill-shaped button for one share template, laid out from the fixed Metrics
 * values. sizeHint measures the label in bold, so the width is the same checked or not. paintEvent
 * draws the outline, a dotted focus ring while focused, the round swatch and the label in that
 * order. The swatch and text rectangles are built left to right and mirrored through
 * QStyle::visualRect, so right-to-left layouts put the swatch on the right.
 */
#include "app/share/share_template_chip.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace verso {

ShareTemplateChip::ShareTemplateChip(ShareCardTemplate value, const QString &label,
                                     const VersoPalette &palette, QWidget *parent)
    : QAbstractButton(parent)
    , _value(value)
    , _palette(palette)
{
    setText(label);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
}

QFont ShareTemplateChip::labelFont() const
{
    QFont f = font();
    // Bold only while checked; sizeHint always reserves the bold width.
    f.setBold(isChecked());
    return f;
}

QSize ShareTemplateChip::sizeHint() const
{
    QFont bold = font();
    bold.setBold(true); // the widest look, so selecting never resizes the row
    const int label = QFontMetrics(bold).horizontalAdvance(text());
    // Width is padding + swatch + gap + label + padding: with the defaults, 2*10 + 16 + 7 = 43
    // plus the label, so a 60 px label gives 103 x 32.
    return {2 * _metrics.padding + _metrics.swatch + _metrics.gap + label, _metrics.height};
}

void ShareTemplateChip::paintEvent(QPaintEvent *)
{
    const Metrics &m = _metrics;
    const ShareTemplateColors &colours = shareTemplateColors(_value);
    const bool selected = isChecked();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by one pixel so the outline's stroke stays inside the widget.
    const QRectF chip = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(QColor::fromRgba(selected ? _palette.accent : _palette.border), selected ? 1.4 : 1.0));
    p.setBrush(QColor::fromRgba(_palette.surface));
    // A radius of half the height turns both ends into semicircles.
    p.drawRoundedRect(chip, chip.height() / 2, chip.height() / 2);
    if (hasFocus()) {
        p.setPen(QPen(QColor::fromRgba(_palette.accent), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // Inset 2 px with the radius reduced by 2, so the ring follows the outline inside it.
        p.drawRoundedRect(chip.adjusted(2, 2, -2, -2), chip.height() / 2 - 2, chip.height() / 2 - 2);
    }

    // Vertically centred swatch square: with height 32 and swatch 16 it starts at y = (32 - 16) /
    // 2 = 8, x = padding.
    const QRect visual = QStyle::visualRect(layoutDirection(), rect(),
                                            QRect(m.padding, (height() - m.swatch) / 2, m.swatch, m.swatch));
    const double ring = selected ? 2.2 : 1.5;
    p.setPen(QPen(QColor::fromRgba(selected ? _palette.accent : colours.sealColor), ring));
    p.setBrush(QColor::fromRgba(colours.paperColor));
    // Shrunk by half the pen width so the ring's stroke stays inside the swatch square.
    p.drawEllipse(QRectF(visual).adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));

    // Starts after padding + swatch + gap (33 px by default) and stops at the right padding.
    const QRect textRect = QStyle::visualRect(
        layoutDirection(), rect(),
        QRect(m.padding + m.swatch + m.gap, 0, width() - 2 * m.padding - m.swatch - m.gap, height()));
    p.setFont(labelFont());
    p.setPen(QColor::fromRgba(_palette.text));
    // AlignLeading follows the layout direction, matching the mirrored rectangle.
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, text());
}

} // namespace verso
