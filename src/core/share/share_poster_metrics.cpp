/*
 * Supplies layout numbers. sharePosterMetrics starts from the struct defaults, which are the
 * portrait sizes, then overrides them per mode and again for compact windows. The dialog helpers
 * chain window size to dialog size, dialog size to poster area and poster area to an aspect-fitted
 * card, all from fixed row heights.
 */
#include "core/share/share_poster_metrics.h"

#include <algorithm>

namespace verso {

SharePosterMetrics sharePosterMetrics(SharePosterMode mode, bool compact)
{
    SharePosterMetrics m;
    switch (mode) {
    case SharePosterMode::portrait:
        break;
    case SharePosterMode::landscape:
        m.bodyLayoutWidth = 520;
        m.title = 19;
        m.character = 18;
        m.spaceAfterByline = 10;
        m.translationMaxLines = 2;
        m.qrSide = 48;
        break;
    case SharePosterMode::longScroll:
        m.bodyLayoutWidth = 0;
        m.title = compact ? 16.5 : 19;
        m.character = compact ? 13.5 : 15.5;
        m.reading = compact ? 6.8 : 7.8;
        m.code = compact ? 5.8 : 6.8;
        m.glyphGap = 1.6;
        m.lineSpace = 2.2;
        m.byline = 11;
        m.spaceAboveTitle = 8;
        m.spaceAfterByline = 10;
        m.translation = 10.5;
        m.translationMaxLines = 6;
        m.translationPadX = 10;
        m.translationPadY = 7;
        m.spaceAfterBody = 10;
        break;
    }
    // Compact overrides run after the mode switch and win over it: a compact landscape card gets
    // qrSide 42 instead of 48, and the compact inner padding instead of 20 and 12.
    if (compact) {
        m.qrSide = 42;
        m.outerPadding = 8;
        m.logo = 17;
        m.brandLine = 9.5;
        m.tagText = 8.2;
        m.tagMaxWidth = 112;
        m.tagPadX = 5;
        m.spaceAboveDivider = 5;
        m.caption = 8.2;
        m.shortLink = 8.5;
        m.innerPadX = 10;
        m.innerPadY = 9;
    } else if (mode == SharePosterMode::landscape) {
        m.innerPadX = 20;
        m.innerPadY = 12;
    }
    return m;
}

double shareLongScrollWidth(bool compact)
{
    return compact ? 356 : 480;
}

bool isCompactShareWindow(double windowWidth)
{
    return windowWidth < 600;
}

ShareDialogMetrics shareDialogMetrics(bool compact)
{
    ShareDialogMetrics m;
    if (compact) {
        m.windowMarginX = 12;
        m.windowMarginY = 16;
        m.padding = 12;
        m.spacing = 8;
        m.headerHeight = 32;
        // Chips scroll sideways here more often: room for the scroll bar under them.
        m.optionRowHeight = 44;
        m.templateRowHeight = 46;
        m.linkRowHeight = 36;
        m.buttonRowHeight = 44;
    }
    return m;
}

QSizeF shareDialogSize(const QSizeF &window)
{
    const ShareDialogMetrics m = shareDialogMetrics(isCompactShareWindow(window.width()));
    // Example: a 1000×800 window is not compact, so width = min(740, 1000 − 72) = 740 and height =
    // min(880, 800 − 48) = 752. Negative results clamp to 0.
    return {std::max(0.0, std::min(m.maxWidth, window.width() - 2 * m.windowMarginX)),
            std::max(0.0, std::min(m.maxHeight, window.height() - 2 * m.windowMarginY))};
}

QSizeF sharePosterArea(const QSizeF &window, bool statusShown)
{
    const ShareDialogMetrics m = shareDialogMetrics(isCompactShareWindow(window.width()));
    const QSizeF dialog = shareDialogSize(window);
    // With the regular metrics this sum is 258, so a 740×752 dialog leaves 704 × (752 − 36 − 258)
    // = 704×458. A shown status takes another 44.
    double rows = m.headerHeight + m.optionRowHeight + m.templateRowHeight + m.linkRowHeight
                  + m.buttonRowHeight + 5 * m.spacing;
    if (statusShown)
        rows += m.statusHeight + m.spacing;
    return {std::max(0.0, dialog.width() - 2 * m.padding),
            std::max(0.0, dialog.height() - 2 * m.padding - rows)};
}

QSizeF shareAspectBox(const QSizeF &area, double aspectRatio)
{
    // QSizeF::isEmpty is true when either side is ≤ 0, so the divisions below never see a zero
    // height or width.
    if (area.isEmpty() || aspectRatio <= 0)
        return {0, 0};
    // Example: 704×458 at ratio 0.75 is wider than the ratio, so the height binds and the result
    // is 343.5×458.
    if (area.width() / area.height() > aspectRatio)
        return {area.height() * aspectRatio, area.height()};
    return {area.width(), area.width() / aspectRatio};
}

QSizeF shareCardPosterSize(const QSizeF &window, SharePlatformPreset preset)
{
    // The status row is left out, so the card keeps the same size whether or not a status is
    // showing.
    return shareAspectBox(sharePosterArea(window, false), sharePresetAspectRatio(preset));
}

} // namespace verso
