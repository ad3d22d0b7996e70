#pragma once
// Pure window maths of the runner: the initial main-window rectangle and the mini-mode
// rectangle. No Qt Gui: every function maps numbers to numbers, in whatever pixel unit
// the caller passes (the caller documents which).
#include <QRect>

namespace verso {

// Work area used when the platform reports no screen.
inline constexpr QRect kFallbackWorkArea{0, 0, 1920, 1080};
// Where leaving mini mode puts the window when no rectangle was saved on entry.
inline constexpr QRect kMiniModeLeaveFallback{100, 100, 1280, 820};
// Logical size and corner margin of the mini window when the caller gives none.
inline constexpr int kMiniDefaultWidth = 360;
inline constexpr int kMiniDefaultHeight = 230;
inline constexpr int kMiniMargin = 24;

// 92 % of the work area (truncated), capped at 1440 x 920, centred with integer
// division. Input and output share one unit.
QRect initialWindowGeometry(const QRect &workArea);

// Scale of a monitor: dpi / 96, or 1.0 when the DPI is reported as 0 (or less).
double scaleForDpi(int dpi);

// The mini window: logicalWidth x logicalHeight scaled (truncated), in the work area's
// bottom-right corner, margin 24 x scale (truncated) from its right and bottom edges.
// workArea and result are in physical pixels. Scaled sizes are clamped to 0 and to the
// work area less the margin on each side, so hostile sizes give a window that stays on it.
QRect miniWindowGeometry(const QRect &workArea, int logicalWidth, int logicalHeight, double scale);

} // namespace verso
