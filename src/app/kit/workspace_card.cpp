/*
 * Builds the workspace card's frame and scrolling column, turns design pixel sizes into scaled
 * point fonts, and paints the rounded outline; Hairline draws a single divider line. The
 * constructor nests the content widget, its column layout and the scroll area once. typeFont and
 * typeScaleChanged both read the scale from the shared HomeState on each call, so a subclass
 * checks typeScaleChanged and then rebuilds its fonts with typeFont.
 */
#include "app/kit/workspace_card.h"

#include "app/kit/colour.h"
#include "app/kit/theme_tokens.h"
#include "core/state/home_state.h"
#include "core/theme/app_themes.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace verso {

WorkspaceCard::WorkspaceCard(const HomeState *state, int padding, QWidget *parent)
    : QFrame(parent), _cardState(state)
{
    auto *outer = new QVBoxLayout(this);
    // Inside the outline, so the scrolled content never covers it.
    outer->setContentsMargins(tokens::hairline, tokens::hairline, tokens::hairline, tokens::hairline);
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    // Resizable, so the content always takes the viewport's width and only grows downward.
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(_scroll);
    _content = new QWidget;
    _content->setAutoFillBackground(false);
    _column = new QVBoxLayout(_content);
    _column->setContentsMargins(padding, padding, padding, padding);
    _column->setSpacing(0);
    _scroll->setWidget(_content);
}

double WorkspaceCard::typeScale() const
{
    return opticalScaleForLocale(_cardState->activeLocale().code);
}

QFont WorkspaceCard::typeFont(const QWidget *widget, double pixels, QFont::Weight weight,
                              double letterSpacing) const
{
    // Only size, weight and spacing are set: the family stays inherited, so it follows
    // the locale's fonts when the shell changes them.
    QFont font;
    // Points are pixels × scale × 72 / dpi: at 96 dpi, 16 pixels with scale 1.0 give 12 points.
    // std::max keeps a zero dpi from dividing by zero.
    font.setPointSizeF(pixels * typeScale() * 72.0 / std::max(1, widget->logicalDpiY()));
    font.setWeight(weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

bool WorkspaceCard::typeScaleChanged()
{
    const double scale = typeScale();
    // _appliedScale starts at 0, so the first call returns true for any nonzero scale.
    if (scale == _appliedScale)
        return false;
    _appliedScale = scale;
    return true;
}

void WorkspaceCard::paintEvent(QPaintEvent *)
{
    const VersoPalette &p = paletteFor(_cardState->skin());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(roleColour(p.border), tokens::hairline));
    painter.setBrush(roleColour(p.surface));
    // The half-pixel inset on each side puts a one-pixel stroke on pixel centres, so the outline
    // is drawn crisply inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), tokens::cardRadius, tokens::cardRadius);
}

Hairline::Hairline(int bandHeight, QWidget *parent) : QWidget(parent)
{
    setFixedHeight(bandHeight);
}

void Hairline::setColour(const QColor &colour)
{
    // An equal colour returns early and skips the repaint.
    if (colour == _colour)
        return;
    _colour = colour;
    update();
}

void Hairline::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The line starts at the band's vertical middle and is tokens::hairline tall; for a 9-pixel
    // band it starts at row 4.
    painter.fillRect(QRect(0, height() / 2, width(), tokens::hairline), _colour);
}

} // namespace verso
