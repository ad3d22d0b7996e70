#pragma once
// The poster's sizes in logical pixels for each mode and for compact windows, and the
// share dialog's fixed geometry, from which the poster's size follows for any window.
// Pure data; the painter and the dialog read the same numbers.
#include "core/share/share_poster_content.h"

#include <QSizeF>

namespace verso {

struct SharePosterMetrics {
    double bodyLayoutWidth = 400; // 0: the poster's inner width (long scroll)
    double title = 22;
    double character = 20.5;
    double reading = 8.8;
    double code = 7.5;
    double glyphGap = 3.2;
    double lineSpace = 3.5; // above and below each line
    double byline = 12;
    double spaceAboveTitle = 6;
    double spaceAfterByline = 14; // also before the translation
    double translation = 11.5;
    int translationMaxLines = 4;
    double translationPadX = 12;
    double translationPadY = 9;
    double spaceAfterBody = 6;
    double qrSide = 54;

    double outerPadding = 12;
    double logo = 20;
    double brandLine = 11;
    double tagText = 9.5;
    double tagMaxWidth = 168;
    double tagPadX = 7;
    double spaceAboveDivider = 7;
    double caption = 9.2;
    double shortLink = 9.5;
    double innerPadX = 16;
    double innerPadY = 14;

    double miniTagText = 9.5;
};

SharePosterMetrics sharePosterMetrics(SharePosterMode mode, bool compact);

// A long scroll's width: 480, or 356 when compact.
double shareLongScrollWidth(bool compact);

// The share dialog's geometry. Rows have fixed heights so the poster area, and with it
// the poster's size, follows from the window alone.
struct ShareDialogMetrics {
    double maxWidth = 740;
    double maxHeight = 880;
    double windowMarginX = 36; // 12 when compact
    double windowMarginY = 24; // 16 when compact
    double padding = 18;       // inside the dialog
    double spacing = 10;       // between rows
    double headerHeight = 36;
    double optionRowHeight = 40;
    double templateRowHeight = 44;
    double linkRowHeight = 40;
    double statusHeight = 34;
    double buttonRowHeight = 48;
};

// Narrower than 600 logical pixels.
bool isCompactShareWindow(double windowWidth);
ShareDialogMetrics shareDialogMetrics(bool compact);
// The dialog's size in a window of that size.
QSizeF shareDialogSize(const QSizeF &window);
// The room left for the poster in such a dialog (the status line takes its row when shown).
QSizeF sharePosterArea(const QSizeF &window, bool statusShown);
// The largest box of `aspectRatio` (width / height) inside `area`.
QSizeF shareAspectBox(const QSizeF &area, double aspectRatio);
// The size a card poster gets in a window; for a long scroll only the width applies.
QSizeF shareCardPosterSize(const QSizeF &window, SharePlatformPreset preset);

} // namespace verso
