#pragma once
// Brings a rectangle of a widget into view in every scroll area around it, animated: the
// target is placed at `alignment` of each viewport (0 leading edge, 0.5 centre), as far
// as each area can scroll, on an ease-out cubic curve. Nothing happens for a hidden widget.
#include <QRect>

class QWidget;

namespace verso {

// Returns how many scroll bars were set moving.
int scrollIntoView(QWidget *widget, const QRect &rect, double alignment, int durationMs);

} // namespace verso
