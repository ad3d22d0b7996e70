#pragma once
// Draws the share poster into any QPainter: the dialog's preview and the exported PNG
// both come from here, so what the reader sees is what is saved. Lays the poster out
// once per size from a prepared SharePosterContent (core) and the template's colours.
//
//   ┌ outer frame (paper, seal outline) ─────────────────────────┐
//   │ ┌ inner frame ───────────────────────────────────────────┐ │
//   │ │ [logo] brand line · host ................ [era · form] │ │
//   │ │ ─────────────────────────────────────────────────────── │ │
//   │ │             title [seal]                               │ │
//   │ │             〔era〕author                               │ │
//   │ │        reading / character / code columns, per line     │ │
//   │ │        ┃ translation box                                │ │
//   │ │ ─────────────────────────────────────────────────────── │ │
//   │ │ [theme][emotion]                                 ┌────┐ │ │
//   │ │ caption                                          │ QR │ │ │
//   │ │ short link                                       └────┘ │ │
//   │ └─────────────────────────────────────────────────────────┘ │
//   └─────────────────────────────────────────────────────────────┘
//
// A card fills the size it is given (the body scaled down to fit, never up); a long
// scroll has a fixed width and the height its content needs. Fonts are sized in logical
// pixels for a 96-dpi device; render() paints into an image of that kind. GUI thread or
// any thread with a QGuiApplication (fonts).
#include "core/share/share_poster_content.h"
#include "core/share/share_poster_metrics.h"
#include "core/share/share_template.h"

#include <QImage>
#include <QSizeF>
#include <memory>

class QPainter;

namespace verso {

class SharePosterPainter {
public:
    SharePosterPainter(SharePosterContent content, ShareCardTemplate shareTemplate);
    ~SharePosterPainter();
    SharePosterPainter(const SharePosterPainter &) = delete;
    SharePosterPainter &operator=(const SharePosterPainter &) = delete;

    const SharePosterContent &content() const { return _content; }
    bool isLongScroll() const { return _content.mode == SharePosterMode::longScroll; }

    // The height a long scroll needs at `width`.
    double heightForWidth(double width) const;
    // A card: `cardSize`; a long scroll: its fixed width and natural height.
    QSizeF posterSize(const QSizeF &cardSize) const;

    // Paints the poster into the rectangle (0, 0, size) of the painter's coordinates.
    void paint(QPainter &painter, const QSizeF &size) const;
    // The poster as an image of size * ratio device pixels with that device pixel ratio.
    QImage render(const QSizeF &size, double ratio) const;

    // The QR code's rectangle (plate excluded) for a poster of that size.
    QRectF qrRect(const QSizeF &size) const;

private:
    struct Layout;
    const Layout &layoutFor(const QSizeF &size) const;

    SharePosterContent _content;
    ShareCardTemplate _template;
    SharePosterMetrics _metrics;
    mutable std::unique_ptr<Layout> _layout;
};

} // namespace verso
