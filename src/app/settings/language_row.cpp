/*
 * Paints a settings row that acts as a button: a rounded outlined card with a tinted square badge
 * holding the flag text, a name line over a detail line, and a chevron. setTexts and setColours
 * only store their inputs and schedule a repaint. sizeHint and paintEvent use the same fonts and
 * the same 2-pixel gap between the lines, so the measured height fits what is drawn. All geometry
 * is worked out left to right and then mirrored through QStyle::visualRect, so a right-to-left
 * layout flips the badge, the text and the chevron.
 */
#include "app/settings/language_row.h"

#include "app/kit/colour.h"
#include "app/kit/material_icon.h"
#include "core/state/screen_texts.h"

#include <QPainter>
#include <QStyle>

namespace verso {

namespace {
constexpr int kBadge = 34;
constexpr int kPadding = 12;
} // namespace

LanguageRow::LanguageRow(QWidget *parent) : QAbstractButton(parent)
{
    // Tab and click both give it focus, and a focused row draws its border in accent at 1.5
    // pixels.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Without WA_Hover, entering and leaving the row would not repaint it, and the underMouse tint
    // would lag behind the pointer.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LanguageRow::setTexts(const QString &flag, const QString &name, const QString &detail)
{
    _flag = flag;
    _detail = detail;
    setText(name);
    // Screen readers get both lines as one name, joined by the shared dot separator.
    setAccessibleName(name + screen_texts::kDot + detail);
    update();
}

void LanguageRow::setColours(const VersoPalette &palette)
{
    _palette = palette;
    update();
}

QFont LanguageRow::font(double pixels, QFont::Weight weight) const
{
    QFont f = QWidget::font();
    // Fractional sizes round to the nearest pixel: 13.5 becomes 14 and 11 stays 11.
    f.setPixelSize(int(pixels + 0.5));
    f.setWeight(weight);
    return f;
}

QSize LanguageRow::sizeHint() const
{
    const int text = QFontMetrics(font(13.5, QFont::Bold)).height()
        + QFontMetrics(font(11, QFont::Normal)).height() + 2;
    return {240, std::max(kBadge, text) + 2 * kPadding};
}

//  .-----------------------------------------.
//  | [flag]  Native name                   > |   surfaceAlt, border outline; the badge
//  |         app name · code (or follow)     |   is accent at 0.14 with the flag
//  '-----------------------------------------'
void LanguageRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel pen on whole pixels, so the outline is not clipped at
    // the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(roleColour(hasFocus() ? _palette.accent : _palette.border), hasFocus() ? 1.5 : 1));
    painter.setBrush(roleColour(_palette.surfaceAlt));
    painter.drawRoundedRect(box, 14, 14);
    // The hover or press tint is laid over the surfaceAlt fill and is twice as strong while the
    // button is pressed.
    if (underMouse() || isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(roleColour(_palette.accent, isDown() ? 0.1 : 0.05));
        painter.drawRoundedRect(box, 14, 14);
    }
    const Qt::LayoutDirection direction = layoutDirection();
    // Maps a rectangle laid out left to right to its mirrored place when the direction is right to
    // left.
    auto visual = [&](const QRect &logical) { return QStyle::visualRect(direction, rect(), logical); };

    const QRect badge(kPadding, (height() - kBadge) / 2, kBadge, kBadge);
    painter.setPen(Qt::NoPen);
    painter.setBrush(roleColour(_palette.accent, 0.14));
    painter.drawRoundedRect(visual(badge), 10, 10);
    painter.setFont(font(11, QFont::ExtraBold));
    painter.setPen(roleColour(_palette.accent));
    painter.drawText(visual(badge), Qt::AlignCenter, _flag);

    // Under right-to-left the mirrored chevron sits at the left edge, so chevron_left is drawn to
    // keep it pointing outward.
    const QRect chevron(width() - kPadding - 20, (height() - 20) / 2, 20, 20);
    paintMaterialIcon(painter, visual(chevron),
                      direction == Qt::RightToLeft ? QStringLiteral("chevron_left")
                                                   : QStringLiteral("chevron_right"),
                      roleColour(_palette.mutedText));

    // badge.right() is kPadding + kBadge - 1 = 45, so the text starts at 58. On a 240-pixel row
    // the chevron starts at 208, which leaves 208 - 8 - 58 = 142 pixels of text width.
    const int textLeft = badge.right() + 1 + 12;
    const int textWidth = chevron.left() - 8 - textLeft;
    const QFont nameFont = font(13.5, QFont::Bold);
    const QFont detailFont = font(11, QFont::Normal);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics detailMetrics(detailFont);
    // Centres the two-line block vertically, using the same 2-pixel gap that sizeHint counts.
    const int top = (height() - nameMetrics.height() - detailMetrics.height() - 2) / 2;
    // The text aligns to the left, or to the right under right-to-left.
    const int align = int(QStyle::visualAlignment(direction, Qt::AlignLeft | Qt::AlignVCenter));
    painter.setFont(nameFont);
    painter.setPen(roleColour(_palette.text));
    // Elides to the same width as the box, so a long native name ends in an ellipsis rather than
    // running under the chevron.
    painter.drawText(visual(QRect(textLeft, top, textWidth, nameMetrics.height())), align,
                     nameMetrics.elidedText(text(), Qt::ElideRight, textWidth));
    painter.setFont(detailFont);
    painter.setPen(roleColour(_palette.mutedText));
    painter.drawText(visual(QRect(textLeft, top + nameMetrics.height() + 2, textWidth, detailMetrics.height())),
                     align, detailMetrics.elidedText(_detail, Qt::ElideRight, textWidth));
}

} // namespace verso
