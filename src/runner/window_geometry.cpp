#include "runner/window_geometry.h"

#include <algorithm>

namespace verso {

namespace {

constexpr int kMaxInitialWidth = 1440;
constexpr int kMaxInitialHeight = 920;

// Largest window side we hand on; the same bound Qt puts on a widget's size.
constexpr double kMaxSide = (1 << 24) - 1;

// The integer part of value x factor. Sizes come from the channel, so the product is
// clamped to 0..kMaxSide before the cast: a negative size means none, and a product
// beyond int would make the conversion undefined.
int truncatedProduct(int value, double factor)
{
    return static_cast<int>(std::clamp(value * factor, 0.0, kMaxSide));
}

} // namespace

QRect initialWindowGeometry(const QRect &workArea)
{
    const int availableWidth = workArea.width();
    const int availableHeight = workArea.height();
    // 92 % in integers: the product's integer part without binary rounding of 0.92.
    const auto ninetyTwoPercent = [](int value) {
        return static_cast<int>(std::max<qint64>(0, qint64(value) * 92 / 100));
    };
    const int width = std::min(ninetyTwoPercent(availableWidth), kMaxInitialWidth);
    const int height = std::min(ninetyTwoPercent(availableHeight), kMaxInitialHeight);
    // C++ integer division truncates toward zero, as the centring needs.
    const int x = workArea.left() + (availableWidth - width) / 2;
    const int y = workArea.top() + (availableHeight - height) / 2;
    return {x, y, width, height};
}

double scaleForDpi(int dpi)
{
    return dpi > 0 ? dpi / 96.0 : 1.0;
}

QRect miniWindowGeometry(const QRect &workArea, int logicalWidth, int logicalHeight, double scale)
{
    const int margin = truncatedProduct(kMiniMargin, scale);
    // A size from the channel never takes the window off the work area: at most the
    // work area less the margin on both sides.
    const int width = std::min(truncatedProduct(logicalWidth, scale),
                               std::max(0, workArea.width() - 2 * margin));
    const int height = std::min(truncatedProduct(logicalHeight, scale),
                                std::max(0, workArea.height() - 2 * margin));
    // QRect::right() is inclusive; the edge the margin counts from is one past it.
    const int workRight = workArea.left() + workArea.width();
    const int workBottom = workArea.top() + workArea.height();
    return {workRight - margin - width, workBottom - margin - height, width, height};
}

} // namespace verso
