/*
 * Builds a segmented chooser from checkable, auto-exclusive buttons. SegmentedControl makes a
 * fixed number of SegmentButtons in a row with equal stretch, relays each click as chosen(index),
 * and paints the strip behind them. Each segment paints itself from its Look, its palette and its
 * checked state. The checked state is changed both by user clicks, where auto-exclusivity unchecks
 * the others, and by the owner through setCheckedIndex; checkedIndex reads it back. setColours on
 * the control pushes the palette down to every segment.
 */
#include "app/settings/segmented_control.h"

#include "app/kit/colour.h"
#include "app/kit/material_icon.h"

#include <QHBoxLayout>
#include <QPainter>

namespace verso {

namespace {
constexpr int kIconPixels = 16;
constexpr int kPaddingY = 8;
constexpr int kGap = 3;
// kStripPadding is both the strip's margin and the spacing between segments. The strip's radius is
// kRadius + kStripPadding, so its corners stay concentric with segments inset by that padding.
constexpr int kStripPadding = 4;
constexpr qreal kRadius = 10;
} // namespace

SegmentButton::SegmentButton(Emphasis emphasis, QWidget *parent)
    : QAbstractButton(parent), _emphasis(emphasis)
{
    setCheckable(true);
    // Auto-exclusivity works among buttons with the same parent. Every segment is created with the
    // control as its parent, so checking one unchecks the rest.
    setAutoExclusive(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SegmentButton::setLook(const Look &look)
{
    _look = look;
    setText(look.title);
    // The accessible name reads the title followed by the subtitle when there is one.
    setAccessibleName(look.subtitle.isEmpty() ? look.title : look.title + QLatin1Char(' ') + look.subtitle);
    // The size hint depends on the look's texts, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void SegmentButton::setColours(const VersoPalette &palette)
{
    _palette = palette;
    update();
}

QFont SegmentButton::titleFont() const
{
    QFont f = font();
    f.setPixelSize(12);
    // The weight follows the checked state, so the title's measured width, and with it sizeHint,
    // can differ between the checked and unchecked forms.
    if (_emphasis == Emphasis::accentExtraBold)
        f.setWeight(isChecked() ? QFont::ExtraBold : QFont::DemiBold);
    else
        f.setWeight(isChecked() ? QFont::Bold : QFont::Medium);
    return f;
}

QFont SegmentButton::subtitleFont() const
{
    QFont f = font();
    f.setPixelSize(10);
    return f;
}

QSize SegmentButton::sizeHint() const
{
    const QFontMetrics title(titleFont());
    const QFontMetrics subtitle(subtitleFont());
    // Worked example: a 16-pixel title gives 16 + 16 = 32. An icon adds 16 + 3 to make 51, and a
    // 13-pixel subtitle adds 14 to make 65. The width is the wider of the title and subtitle plus
    // 16.
    int height = title.height() + 2 * kPaddingY;
    if (!_look.icon.isEmpty())
        height += kIconPixels + kGap;
    if (!_look.subtitle.isEmpty())
        height += subtitle.height() + 1;
    const int width = std::max(title.horizontalAdvance(_look.title),
                               subtitle.horizontalAdvance(_look.subtitle)) + 16;
    return {width, height};
}

//  .------------.   checked: surface fill with a small shadow; icon in accent
//  |    [ic]    |   flat: no fill; icon and title in muted text
//  |   Title    |   the title (and the second line) centred under the icon
//  |  subtitle  |
//  '------------'
void SegmentButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool checked = isChecked();
    // Black at 8 % is drawn 2 pixels lower, then the surface fill is drawn over it, so only a
    // 2-pixel shadow edge shows below the raised segment.
    if (checked) {
        QColor shadow(Qt::black);
        shadow.setAlphaF(0.08);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow);
        painter.drawRoundedRect(box.translated(0, 2), kRadius, kRadius);
        painter.setBrush(roleColour(_palette.surface));
        painter.drawRoundedRect(box, kRadius, kRadius);
    }
    // The focus ring is inset by 1 pixel and its radius reduced by 1, so it follows the fill's
    // curve inside the edge.
    if (hasFocus()) {
        painter.setPen(QPen(roleColour(_palette.accent), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), kRadius - 1, kRadius - 1);
    }

    const QColor muted = roleColour(_palette.mutedText);
    QColor titleColour = muted;
    // With textBold the checked title is in text and the others in muted text. With
    // accentExtraBold the checked title is in accent and the others in text.
    if (_emphasis == Emphasis::textBold)
        titleColour = checked ? roleColour(_palette.text) : muted;
    else
        titleColour = checked ? roleColour(_palette.accent) : roleColour(_palette.text);

    const QFontMetrics title(titleFont());
    const QFontMetrics subtitle(subtitleFont());
    // The same sums as sizeHint without the padding, so y centres the icon, title and subtitle
    // stack within the actual height.
    int contentHeight = title.height();
    if (!_look.icon.isEmpty())
        contentHeight += kIconPixels + kGap;
    if (!_look.subtitle.isEmpty())
        contentHeight += subtitle.height() + 1;
    qreal y = (height() - contentHeight) / 2.0;
    if (!_look.icon.isEmpty()) {
        const QRectF icon((width() - kIconPixels) / 2.0, y, kIconPixels, kIconPixels);
        paintMaterialIcon(painter, icon, _look.icon, checked ? roleColour(_palette.accent) : muted);
        y += kIconPixels + kGap;
    }
    painter.setFont(titleFont());
    painter.setPen(titleColour);
    // The title box is inset 2 pixels on each side and elided to width - 4, so a narrow segment
    // shows an ellipsis instead of clipping.
    painter.drawText(QRectF(2, y, width() - 4, title.height()), Qt::AlignCenter,
                     title.elidedText(_look.title, Qt::ElideRight, width() - 4));
    // The 1-pixel step matches the + 1 that both height sums add with the subtitle.
    y += title.height() + 1;
    if (!_look.subtitle.isEmpty()) {
        painter.setFont(subtitleFont());
        painter.setPen(muted);
        painter.drawText(QRectF(2, y, width() - 4, subtitle.height()), Qt::AlignCenter,
                         subtitle.elidedText(_look.subtitle, Qt::ElideRight, width() - 4));
    }
}

SegmentedControl::SegmentedControl(int count, SegmentButton::Emphasis emphasis, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kStripPadding, kStripPadding, kStripPadding, kStripPadding);
    row->setSpacing(kStripPadding);
    for (int i = 0; i < count; ++i) {
        auto *segment = new SegmentButton(emphasis, this);
        // Each lambda captures its own i. clicked comes from user activation, not from setChecked,
        // so the owner's setCheckedIndex during a refresh does not emit chosen.
        connect(segment, &QAbstractButton::clicked, this, [this, i] { Q_EMIT chosen(i); });
        row->addWidget(segment, 1);
        _segments.append(segment);
    }
}

void SegmentedControl::setCheckedIndex(int index)
{
    // A valid index checks that segment, and auto-exclusivity unchecks the one that was checked
    // before.
    for (int i = 0; i < count(); ++i)
        if (i == index)
            _segments.at(i)->setChecked(true);
    // autoExclusive keeps one checked; with no valid index none is.
    if (index < 0 || index >= count())
        for (SegmentButton *segment : std::as_const(_segments)) {
            // An auto-exclusive button will not uncheck the last checked one in its group, so
            // exclusivity is switched off around setChecked(false) and then restored. For example,
            // with 3 segments, index -1 leaves none checked.
            segment->setAutoExclusive(false);
            segment->setChecked(false);
            segment->setAutoExclusive(true);
        }
}

int SegmentedControl::checkedIndex() const
{
    // Returns the first checked segment, or -1 when none is, for example after
    // setCheckedIndex(-1).
    for (int i = 0; i < count(); ++i)
        if (_segments.at(i)->isChecked())
            return i;
    return -1;
}

void SegmentedControl::setColours(const VersoPalette &palette)
{
    _palette = palette;
    for (SegmentButton *segment : std::as_const(_segments))
        segment->setColours(palette);
    update();
}

void SegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(roleColour(_palette.surfaceAlt));
    // Only the strip's background is painted here; the segments paint themselves on top of it.
    painter.drawRoundedRect(QRectF(rect()), kRadius + kStripPadding, kRadius + kStripPadding);
}

} // namespace verso
