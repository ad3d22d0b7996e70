/*
 * Implements the bottom navigation bar: NavigationDestination paints one pill-and-label button,
 * and NavigationBar lays out four of them in a row. The destinations are checkable, auto-exclusive
 * siblings, so checking one unchecks the rest. Each button's toggled signal goes through a handler
 * that emits destinationChosen only when the index differs from _current. setCurrent stores the
 * index before checking the button, so a programmatic change never shows up as a user choice.
 */
#include "app/narrow/navigation_bar.h"

#include "app/kit/material_icon.h"
#include "app/kit/theme_tokens.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

namespace verso {

namespace {
constexpr int kIconPixels = 21;
// The pill is 56 by 30, and sizeHint adds 16, which gives a preferred width of 72.
constexpr int kPillWidth = 56;
constexpr int kPillHeight = 30;
constexpr int kLabelGap = 4;
constexpr double kLabelPx = 12;
// Opacity of the accent fill behind the chosen destination.
constexpr double kIndicatorAlpha = 0.14;
} // namespace

NavigationDestination::NavigationDestination(const QString &outlinedIcon, const QString &filledIcon,
                                             QWidget *parent)
    : QAbstractButton(parent), _outlined(outlinedIcon), _filled(filledIcon)
{
    setCheckable(true);
    // Auto-exclusivity works among buttons with the same parent, and every destination is a child
    // of the bar.
    setAutoExclusive(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Expanding in both directions lets the four destinations share the bar's width equally.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void NavigationDestination::setLabel(const QString &label)
{
    setText(label);
    // The accessible name follows the label, so screen readers announce the same text that is
    // shown.
    setAccessibleName(label);
    update();
}

void NavigationDestination::setTheme(const Theme &theme)
{
    _theme = theme;
    update();
}

QString NavigationDestination::shownIcon() const
{
    return isChecked() ? _filled : _outlined;
}

QSize NavigationDestination::sizeHint() const
{
    return {kPillWidth + 16, NavigationBar::kHeight};
}

//        .---------.
//       (   icon    )   accent pill at 0.14 behind the chosen destination's filled icon
//        `---------'
//          label        always shown; accent and bold when chosen, muted otherwise
void NavigationDestination::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont labelFont = _theme.font(kLabelPx, isChecked() ? QFont::DemiBold : QFont::Medium);
    const double labelHeight = QFontMetricsF(labelFont).height();
    // The pill, the gap and the label are centred as one block: with height 60 and a 16-pixel
    // label, top = (60 − 30 − 4 − 16) / 2 = 5.
    const double top = (height() - kPillHeight - kLabelGap - labelHeight) / 2;
    const QRectF pill(width() / 2.0 - kPillWidth / 2.0, top, kPillWidth, kPillHeight);
    const QColor accent = _theme.color(Theme::Role::accent);
    const QColor muted = _theme.color(Theme::Role::mutedText);
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(_theme.color(Theme::Role::accent, kIndicatorAlpha));
        painter.drawRoundedRect(pill, kPillHeight / 2.0, kPillHeight / 2.0);
    }
    if (hasFocus()) {
        painter.setPen(QPen(accent, 1.5));
        painter.setBrush(Qt::NoBrush);
        // The focus ring sits 2 pixels outside the pill, and its radius grows by the same 2, so it
        // stays concentric.
        painter.drawRoundedRect(pill.adjusted(-2, -2, 2, 2), kPillHeight / 2.0 + 2, kPillHeight / 2.0 + 2);
    }
    const QRectF iconBox(pill.center().x() - kIconPixels / 2.0, pill.center().y() - kIconPixels / 2.0, kIconPixels,
                         kIconPixels);
    // The font has no outlined form of every glyph; those are stroked.
    const bool ownOutline = _outlined != _filled;
    paintMaterialIcon(painter, iconBox, shownIcon(), isChecked() ? accent : muted,
                      isChecked() || ownOutline ? IconStyle::filled : IconStyle::outlined);
    painter.setFont(labelFont);
    painter.setPen(isChecked() ? accent : muted);
    const QRectF labelBox(0, pill.bottom() + kLabelGap, width(), labelHeight);
    painter.drawText(labelBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, width() - 4));
}

NavigationBar::NavigationBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("navigationBar"));
    setFixedHeight(kHeight);
    auto *row = new QHBoxLayout(this);
    // The top margin leaves the hairline that paintEvent draws uncovered.
    row->setContentsMargins(0, tokens::hairline, 0, 0);
    row->setSpacing(0);
    const struct {
        const char *outlined;
        const char *filled;
    } icons[kDestinations] = {
        {"auto_stories", "auto_stories"}, // open book
        {"book", "book"},                 // closed book
        {"bookmark_border", "bookmark"},
        {"settings", "settings"},
    };
    for (int i = 0; i < kDestinations; ++i) {
        auto *destination = new NavigationDestination(QString::fromLatin1(icons[i].outlined),
                                                      QString::fromLatin1(icons[i].filled), this);
        // Object names run navigation0 to navigation3, in order.
        destination->setObjectName(QStringLiteral("navigation%1").arg(i));
        row->addWidget(destination);
        _destinations.append(destination);
        // A click, Space, or an arrow key moving the choice within the bar; the bar's own
        // setCurrent() is not a choice.
        connect(destination, &QAbstractButton::toggled, this, [this, i](bool checked) {
            // When setCurrent has already stored the index, the toggle that follows emits nothing.
            if (checked && i != _current) {
                _current = i;
                Q_EMIT destinationChosen(i);
            }
        });
    }
    // Checking the first destination here emits nothing, because _current already starts at 0.
    _destinations.first()->setChecked(true);
}

void NavigationBar::setTheme(const Theme &theme)
{
    _theme = theme;
    for (NavigationDestination *destination : std::as_const(_destinations))
        destination->setTheme(theme);
    update();
}

void NavigationBar::setLabels(const QStringList &labels)
{
    // Extra labels are ignored, and destinations without a label keep their old text.
    for (int i = 0; i < _destinations.size() && i < labels.size(); ++i)
        _destinations.at(i)->setLabel(labels.at(i));
}

void NavigationBar::setCurrent(int index)
{
    // An out-of-range index such as 5 or -1 becomes 3, the settings destination.
    if (index < 0 || index >= kDestinations)
        index = kDestinations - 1;
    // _current is set before the check, so the toggled handler sees i == _current and emits
    // nothing.
    _current = index;
    _destinations.at(index)->setChecked(true);
    for (NavigationDestination *destination : std::as_const(_destinations))
        destination->update();
}

void NavigationBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), _theme.color(Theme::Role::surface));
    // The border hairline runs along the top edge, the one the bar shares with the content above.
    painter.fillRect(QRect(0, 0, width(), tokens::hairline), _theme.color(Theme::Role::border));
}

} // namespace verso
