/*
 * Draws one settings group as a card. The constructor builds a header row (an icon plate, an
 * elided title and a trailing pill) above an empty layout that callers fill through content().
 * setColours stores the palette and passes its colours to the children, and paintEvent draws the
 * shadow rings and then the card from that stored palette. The layout margins reserve kShadowReach
 * around the card so the shadow has room inside the widget.
 */
#include "app/settings/group_card.h"

#include "app/kit/colour.h"
#include "app/kit/material_icon.h"
#include "app/kit/plain_label.h"
#include "app/kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace verso {

namespace {

// The 28-pixel plate behind a group's icon.
class IconPlate : public QWidget {
public:
    IconPlate(const QString &icon, QWidget *parent) : QWidget(parent), _icon(icon)
    {
        // The plate's side comes from tokens::groupIconPlate.
        setFixedSize(tokens::groupIconPlate, tokens::groupIconPlate);
    }
    void setAccent(const QColor &accent)
    {
        _accent = accent;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor plate = _accent;
        // The plate is the accent at 0.14 opacity, and the icon is inset 6 pixels on every side,
        // so a 28-pixel plate holds a 16-pixel icon.
        plate.setAlphaF(0.14);
        painter.setPen(Qt::NoPen);
        painter.setBrush(plate);
        painter.drawRoundedRect(rect(), 8, 8);
        paintMaterialIcon(painter, QRectF(rect()).adjusted(6, 6, -6, -6), _icon, _accent);
    }

private:
    QString _icon;
    QColor _accent;
};

// The trailing pill: surfaceAlt, fully rounded.
class Pill : public PlainLabel {
public:
    using PlainLabel::PlainLabel;
    void setFill(const QColor &fill)
    {
        _fill = fill;
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(_fill);
            // A radius of half the height gives fully round ends at any height.
            painter.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
        }
        PlainLabel::paintEvent(event);
    }

private:
    QColor _fill;
};

} // namespace

GroupCard::GroupCard(const QString &iconName, QWidget *parent) : QWidget(parent), _icon(iconName)
{
    auto *outer = new QVBoxLayout(this);
    // The card is inset by the shadow's reach; 18 pixels of padding inside it.
    outer->setContentsMargins(kShadowReach + 16, kShadowReach / 2 + 16, kShadowReach + 16,
                              kShadowReach + 18);
    outer->setSpacing(tokens::groupContentTop);
    auto *header = new QHBoxLayout;
    header->setSpacing(tokens::groupHeaderGap);
    _plate = new IconPlate(iconName, this);
    _title = new PlainLabel(14, QFont::ExtraBold, this);
    _title->setElided(true);
    _trailing = new Pill(10.5, QFont::DemiBold, this);
    _trailing->setContentsMargins(tokens::groupPillPaddingH, tokens::groupPillPaddingV, tokens::groupPillPaddingH,
                                  tokens::groupPillPaddingV);
    header->addWidget(_plate);
    header->addWidget(_title, 1);
    header->addWidget(_trailing);
    outer->addLayout(header);
    _content = new QVBoxLayout;
    _content->setSpacing(tokens::groupContentGap);
    outer->addLayout(_content);
}

void GroupCard::setTexts(const QString &title, const QString &trailing)
{
    _title->setText(title);
    _trailing->setText(trailing);
    // An empty trailing text hides the pill, so the title takes its width.
    _trailing->setVisible(!trailing.isEmpty());
}

QString GroupCard::title() const
{
    return _title->text();
}

void GroupCard::setColours(const VersoPalette &palette)
{
    _palette = palette;
    // _plate and _trailing were created as IconPlate and Pill in the constructor, and these casts
    // rely on that.
    static_cast<IconPlate *>(_plate)->setAccent(roleColour(palette.accent));
    _title->setColour(roleColour(palette.text));
    _trailing->setColour(roleColour(palette.mutedText));
    static_cast<Pill *>(_trailing)->setFill(roleColour(palette.surfaceAlt));
    update();
}

//  ........................   the shadow: black, 4 pixels down, fading over 12 pixels
//  : .--------------------. :
//  : | [ic] Title  (pill) | :   surface fill, 1-pixel border, radius 18
//  : | content            | :
//  : '--------------------' :
void GroupCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The card is inset 12 left and right, 6 at the top and 14 at the bottom, which leaves room
    // for the shadow that is shifted 4 pixels down.
    const QRectF card = QRectF(rect()).adjusted(kShadowReach, kShadowReach / 2.0, -kShadowReach,
                                                -kShadowReach - 2);
    // A soft shadow built from a few widening, fading outlines.
    const bool dark = _palette.brightness == VersoBrightness::dark;
    // The shadow is stronger on dark palettes: 0.16 against 0.03.
    const qreal alpha = dark ? 0.16 : 0.03;
    constexpr int steps = 6;
    painter.setBrush(Qt::NoBrush);
    // Rings are drawn from the widest to the narrowest; grow is 2·i, so the outermost ring grows
    // by 12 at alpha × 0.1 and the innermost by 2 at alpha × 0.6, each stroked 2 pixels wide.
    for (int i = steps; i >= 1; --i) {
        const qreal grow = kShadowReach * i / qreal(steps);
        QColor shade(Qt::black);
        shade.setAlphaF(alpha * (1.0 - (i - 1) / qreal(steps)) * 0.6);
        painter.setPen(QPen(shade, kShadowReach / qreal(steps)));
        painter.drawRoundedRect(card.translated(0, 4).adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2),
                                kRadius + grow / 2, kRadius + grow / 2);
    }
    painter.setPen(QPen(roleColour(_palette.border), 1));
    painter.setBrush(roleColour(_palette.surface));
    // The card is painted last and covers the inner parts of the shadow rings.
    painter.drawRoundedRect(card, kRadius, kRadius);
}

} // namespace verso
