/*
 * Lays out and paints a share poster from SharePosterContent as a framed card with a header (logo,
 * brand line, tag), a body (title with seal, byline, one row per poem line, optional translation)
 * and a footer (tags, caption, link, QR code). layoutFor() measures everything against a fixed
 * 96-dpi reference image and caches one Layout for the last requested size. paint() only reads
 * that layout, so the preview and the exported image share their geometry. A card scales its body
 * to fit between header and footer, while a long scroll grows its height to hold the body at scale
 * 1. render() allocates an image at a pixel ratio and paints into it.
 */
#include "app/share/share_poster_painter.h"

#include "app/share/share_qr_code.h"
#include "core/platform/asset_bundle.h"
#include "core/theme/app_themes.h"

#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>

namespace verso {

namespace {

// Gaps and paddings in logical pixels, the same for every template; the sizes that vary with mode
// and compactness come from SharePosterMetrics.
constexpr double kHeaderGap = 5;     // logo, brand line and tag
constexpr double kSealGap = 7;       // title to seal
constexpr double kBylineGap = 3;     // title row to byline
constexpr double kFooterGap = 7;     // footer divider to footer row
constexpr double kQrGap = 8;         // footer text to QR plate
constexpr double kQrPadding = 3;     // white plate around the modules
constexpr double kTranslationBar = 2.5;
constexpr double kMiniTagGapX = 5;
constexpr double kMiniTagGapY = 3;
constexpr double kMiniTagPadX = 6;
constexpr double kMiniTagPadY = 2;
constexpr double kTagPadY = 2.5;
constexpr double kSealPadX = 3;
constexpr double kSealPadY = 2.5;
constexpr double kSealText = 7.5;
constexpr double kTextLineHeight = 1.3; // single-line labels

// Every measurement and every rendered image uses a 96-dpi device, so a logical pixel
// is the same on screen and in the PNG whatever the screen's own resolution.
constexpr int kDotsPerMeter96 = 3780;

// A 1×1 image used only for its resolution: 3780 dots per metre is 96 dpi, since 3780 × 0.0254 ≈
// 96. It is created once on first use; function-local static initialisation is thread-safe.
const QImage &referenceDevice()
{
    static const QImage image = [] {
        QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
        device.setDotsPerMeterX(kDotsPerMeter96);
        device.setDotsPerMeterY(kDotsPerMeter96);
        return device;
    }();
    return image;
}

// A negative alpha keeps the colour's own alpha; any value from 0 to 1 replaces it, as in
// colour(sealColor, 0.35).
QColor colour(Argb argb, double alpha = -1)
{
    QColor c = QColor::fromRgba(argb);
    if (alpha >= 0)
        c.setAlphaF(float(alpha));
    return c;
}

// Sizes are given in pixels and turned into points at 96 dpi, so 16 px becomes 12 pt. The copy
// returned is bound to the reference device, so it resolves at that resolution everywhere.
QFont makeFont(const QStringList &families, double px, int weight, double letterSpacing = 0)
{
    QFont font;
    font.setFamilies(families);
    font.setPointSizeF(px * 72.0 / 96.0);
    font.setWeight(QFont::Weight(weight));
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    font.setHintingPreference(QFont::PreferNoHinting);
    return QFont(font, &referenceDevice());
}

// Lines of text already broken, with what is needed to place and draw them.
struct TextBlock {
    QFont font;
    QStringList lines;
    // One width per line, each clamped to the width the line was laid out in.
    QList<double> widths;
    double lineHeight = 0;
    double ascent = 0;
    double descent = 0;

    // The block's width is its widest line, or 0 for no lines; its height is the line count times
    // lineHeight, so descent is already inside lineHeight.
    double width() const { return widths.isEmpty() ? 0 : *std::max_element(widths.begin(), widths.end()); }
    double height() const { return lines.size() * lineHeight; }
};

QFontMetricsF metrics(const QFont &font)
{
    return QFontMetricsF(font, &referenceDevice());
}

// A single line, elided at the right to maxWidth. A negative width counts as 0, and the recorded
// width never exceeds the limit.
TextBlock oneLine(const QString &text, const QFont &font, double maxWidth, double lineHeight)
{
    const QFontMetricsF fm = metrics(font);
    TextBlock block;
    block.font = font;
    block.lineHeight = lineHeight;
    block.ascent = fm.ascent();
    block.descent = fm.descent();
    const QString elided = fm.elidedText(text, Qt::ElideRight, std::max(0.0, maxWidth));
    block.lines.append(elided);
    block.widths.append(std::min(fm.horizontalAdvance(elided), std::max(0.0, maxWidth)));
    return block;
}

// Breaks `text` at word boundaries (anywhere when a word is too long) within `width`;
// past `maxLines` (0: no limit) the last kept line ends with an ellipsis.
TextBlock wrapped(const QString &text, const QFont &font, double width, double lineHeight,
                  int maxLines = 0)
{
    const QFontMetricsF fm = metrics(font);
    TextBlock block;
    block.font = font;
    block.lineHeight = lineHeight;
    block.ascent = fm.ascent();
    block.descent = fm.descent();
    // A width below 1 is raised to 1, so even a zero width still yields lines, one or a few
    // characters each.
    width = std::max(1.0, width);
    // QTextLayout breaks lines only at U+2028, so the verse lines of a text keep their breaks.
    const QString laid = QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, font, const_cast<QImage *>(&referenceDevice()));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QPair<int, int>> spans;
    // Each line is given the full width. Only its start and length are kept, and the text is cut
    // from the string after layout ends.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        spans.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    for (int i = 0; i < spans.size(); ++i) {
        // Only the maxLines-th line is cut, and only when more lines follow. With maxLines 2 and
        // five spans, line index 1 takes all the remaining text from its start, gets an ellipsis,
        // is elided to the width, and the loop stops at two lines.
        const bool last = maxLines > 0 && i == maxLines - 1 && spans.size() > maxLines;
        QString line = last ? laid.mid(spans[i].first) : laid.mid(spans[i].first, spans[i].second);
        // Trimming drops the spaces or line separator left at a break, so widths and centring
        // measure only the visible text.
        line = line.trimmed();
        if (last) {
            // The cut line always shows that text follows.
            line = fm.elidedText(line + QStringLiteral("…"), Qt::ElideRight, width);
        }
        block.lines.append(line);
        block.widths.append(std::min(fm.horizontalAdvance(line), width));
        if (last)
            break;
    }
    return block;
}

enum class Align { Start, Centre, End };

void drawBlock(QPainter &painter, const TextBlock &block, const QRectF &box, const QColor &colour,
               Align align)
{
    painter.setFont(block.font);
    painter.setPen(colour);
    const Qt::LayoutDirection direction = painter.layoutDirection();
    for (int i = 0; i < block.lines.size(); ++i) {
        const double w = block.widths[i];
        double x = box.left();
        if (align == Align::Centre)
            x += (box.width() - w) / 2;
        else if (align == Align::End)
            x += box.width() - w;
        const double y = box.top() + i * block.lineHeight
                         + (block.lineHeight - (block.ascent + block.descent)) / 2 + block.ascent;
        // Each line reads in its own direction: a link or an English fallback text stays
        // left to right on a right-to-left poster, an Arabic caption right to left.
        painter.setLayoutDirection(block.lines[i].isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        painter.drawText(QPointF(x, y), block.lines[i]);
    }
    // The painter's direction is restored after the per-line changes.
    painter.setLayoutDirection(direction);
}

const QImage &logoFor(ShareCardTemplate value)
{
    // Logos are read once per template and cached under a mutex. A missing asset caches a null
    // image, so the read is not repeated and paint skips the logo.
    static QMutex mutex;
    static QHash<int, QImage> logos;
    QMutexLocker lock(&mutex);
    auto it = logos.find(int(value));
    if (it == logos.end()) {
        QImage image;
        if (const auto bytes = AssetBundle::read(shareTemplateLogoAsset(value)))
            image.loadFromData(*bytes);
        it = logos.insert(int(value), image);
    }
    return *it;
}

} // namespace

// Geometry for one size. Header and footer rectangles are in poster coordinates, already mirrored
// for right-to-left locales; body entries are in body coordinates and are drawn through bodyOrigin
// and bodyScale.
struct SharePosterPainter::Layout {
    QSizeF size;
    QRectF outer, inner, content;
    bool rtl = false;

    // Header
    QRectF logo;
    TextBlock brand;
    QRectF brandBox;
    TextBlock tag;
    QRectF tagPlate;
    double headerDividerY = 0;
    double headerHeight = 0;

    // Body, in body coordinates (origin top-left, width bodyWidth), drawn scaled.
    double bodyWidth = 0;
    double bodyHeight = 0;
    double bodyScale = 1;
    QPointF bodyOrigin;
    TextBlock title;
    QRectF titleBox;
    TextBlock seal;
    QRectF sealPlate;
    TextBlock byline;
    QRectF bylineBox;
    // x is relative to its row's start, and glyph indexes into the row's glyph list in the
    // content.
    struct Column {
        double x = 0;
        double width = 0;
        double height = 0;
        int glyph = 0;
    };
    // y is the row's top in body coordinates, width and height are unscaled, scale is at most 1,
    // and line indexes into content.rows.
    struct Row {
        double y = 0;
        double width = 0;
        double height = 0;
        double scale = 1;
        QList<Column> columns;
        int line = 0;
    };
    QList<Row> rows;
    QFont readingFont, characterFont, codeFont;
    double readingHeight = 0, characterHeight = 0, codeHeight = 0;
    TextBlock translation;
    QRectF translationBox;
    QRectF translationTextBox;

    // Footer
    double footerDividerY = 0;
    double footerHeight = 0;
    QList<QRectF> miniTagPlates;
    QList<TextBlock> miniTags;
    TextBlock caption;
    QRectF captionBox;
    TextBlock link;
    QRectF linkBox;
    QRectF qrPlate;
    QRectF qr;

    // Mirrors a rectangle of the content row for right-to-left locales.
    QRectF place(const QRectF &r) const
    {
        // Mirrors about the content rectangle's centre: with content from x 20 to 300, a box from
        // 20 to 60 moves to 260 to 300.
        if (!rtl)
            return r;
        return QRectF(content.left() + content.right() - r.right(), r.top(), r.width(), r.height());
    }
};

SharePosterPainter::SharePosterPainter(SharePosterContent content, ShareCardTemplate shareTemplate)
    : _content(std::move(content))
    , _template(shareTemplate)
    , _metrics(sharePosterMetrics(_content.mode, _content.compact))
{
}

SharePosterPainter::~SharePosterPainter() = default;

double SharePosterPainter::heightForWidth(double width) const
{
    // Lays out with height 0. For a long scroll the layout computes the real height; for a card
    // the result is simply 0. It also replaces the cached layout.
    return layoutFor(QSizeF(width, 0)).size.height();
}

QSizeF SharePosterPainter::posterSize(const QSizeF &cardSize) const
{
    // A card takes the size it is given; a long scroll ignores it and uses its fixed width and the
    // height that width produces.
    if (!isLongScroll())
        return cardSize;
    const double width = shareLongScrollWidth(_content.compact);
    return {width, heightForWidth(width)};
}

QRectF SharePosterPainter::qrRect(const QSizeF &size) const
{
    return layoutFor(size).qr;
}

const SharePosterPainter::Layout &SharePosterPainter::layoutFor(const QSizeF &requested) const
{
    const bool longScroll = isLongScroll();
    // Only the last layout is kept. It is reused when the width matches and either the poster is a
    // long scroll, where the height is derived, or the height matches too. Any other size rebuilds
    // it, and references to the previous layout then dangle.
    if (_layout && _layout->size.width() == requested.width()
        && (longScroll || _layout->size.height() == requested.height()))
        return *_layout;

    const SharePosterMetrics &m = _metrics;
    const QString &code = _content.localeCode;
    const QStringList textFamilies = QStringList{primaryFontForLocale(code)} + fontFallbackForLocale(code);
    // Poem text always uses the zh-CN fonts, whatever the interface locale; labels use the
    // locale's own.
    const QStringList poemFamilies =
        QStringList{primaryFontForLocale(QStringLiteral("zh-CN"))} + fontFallbackForLocale(QStringLiteral("zh-CN"));

    auto l = std::make_unique<Layout>();
    l->rtl = _content.rtl;
    const double width = requested.width();
    l->outer = QRectF(0, 0, width, requested.height());
    // Three nested rectangles: outer is the frame, inner the second border, and content the area
    // everything is laid out in.
    l->inner = l->outer.adjusted(m.outerPadding, m.outerPadding, -m.outerPadding, -m.outerPadding);
    l->content = l->inner.adjusted(m.innerPadX, m.innerPadY, -m.innerPadX, -m.innerPadY);
    const QRectF &c = l->content;

    // ---- Header ----
    const double tagLineHeight = m.tagText * 1.2;
    // The tag is elided to its maximum plate width minus padding; its plate is the text's width
    // plus padding on both sides.
    l->tag = oneLine(_content.eraFormTag, makeFont(textFamilies, m.tagText, QFont::Bold),
                     m.tagMaxWidth - 2 * m.tagPadX, tagLineHeight);
    const QSizeF tagSize(l->tag.width() + 2 * m.tagPadX, tagLineHeight + 2 * kTagPadY);
    // The brand gets what is left after the logo, the tag plate and two gaps. If that is negative,
    // the brand elides to nothing and its box width clamps to 0.
    const double brandWidth = c.width() - m.logo - tagSize.width() - 2 * kHeaderGap;
    l->brand = oneLine(_content.brandLine, makeFont(textFamilies, m.brandLine, QFont::ExtraBold, 0.2),
                       brandWidth, m.brandLine * kTextLineHeight);
    // The header row is as tall as the tallest of logo, tag plate and brand, and each of them is
    // centred vertically in it.
    const double headerRow = std::max({m.logo, tagSize.height(), l->brand.height()});
    l->logo = l->place(QRectF(c.left(), c.top() + (headerRow - m.logo) / 2, m.logo, m.logo));
    l->brandBox = l->place(QRectF(c.left() + m.logo + kHeaderGap, c.top() + (headerRow - l->brand.height()) / 2,
                                  std::max(0.0, brandWidth), l->brand.height()));
    l->tagPlate = l->place(QRectF(c.right() - tagSize.width(), c.top() + (headerRow - tagSize.height()) / 2,
                                  tagSize.width(), tagSize.height()));
    l->headerDividerY = c.top() + headerRow + m.spaceAboveDivider;
    // The header's height counts the 1-pixel divider line below the space above it.
    l->headerHeight = headerRow + m.spaceAboveDivider + 1;

    // ---- Footer (measured first: a card's body gets the room between the two) ----
    const double plateSide = m.qrSide + 2 * kQrPadding;
    // The footer's text column is the content width minus the QR plate and its gap, never below 0.
    const double leftWidth = std::max(0.0, c.width() - kQrGap - plateSide);
    const QFont miniTagFont = makeFont(textFamilies, m.miniTagText, QFont::DemiBold);
    double tagsHeight = 0;
    {
        // Tags flow left to right and wrap when the next plate would pass leftWidth. The first
        // plate of a row always stays, even if too wide. With leftWidth 200 and plates of 90 and
        // 120, the second starts a new row because 95 + 120 > 200.
        double x = 0, y = 0, rowHeight = 0;
        for (const QString &text : _content.tags) {
            TextBlock block = oneLine(text, miniTagFont, leftWidth - 2 * kMiniTagPadX, m.miniTagText * 1.2);
            const QSizeF plate(block.width() + 2 * kMiniTagPadX, block.height() + 2 * kMiniTagPadY);
            if (x > 0 && x + plate.width() > leftWidth) {
                x = 0;
                y += rowHeight + kMiniTagGapY;
                rowHeight = 0;
            }
            l->miniTagPlates.append(QRectF(QPointF(x, y), plate)); // relative for now
            l->miniTags.append(block);
            x += plate.width() + kMiniTagGapX;
            rowHeight = std::max(rowHeight, plate.height());
            tagsHeight = y + rowHeight;
        }
    }
    // The caption is capped at two lines, the second ending in an ellipsis when text is cut.
    l->caption = wrapped(_content.caption, makeFont(textFamilies, m.caption, QFont::Normal), leftWidth,
                         m.caption * kTextLineHeight, 2);
    l->link = oneLine(_content.shortUrl, makeFont(textFamilies, m.shortLink, QFont::Bold), leftWidth,
                      m.shortLink * kTextLineHeight);
    // The text column's height is the tags, a 4-pixel gap only when there are tags, the caption,
    // 1.5 pixels, then the link.
    const double leftHeight = tagsHeight + (tagsHeight > 0 ? 4 : 0) + l->caption.height() + 1.5 + l->link.height();
    // The footer row is at least as tall as the QR plate.
    const double footerRow = std::max(leftHeight, plateSide);
    l->footerHeight = 1 + kFooterGap + footerRow;

    // ---- Body ----
    const double bodyWidth = m.bodyLayoutWidth > 0 ? m.bodyLayoutWidth : c.width();
    // The body is laid out at a fixed metric width when one is set, otherwise at the content
    // width; a card may scale it afterwards.
    l->bodyWidth = bodyWidth;
    // From here, y runs down the body in body coordinates.
    double y = m.spaceAboveTitle;

    const QFont sealFont = makeFont(poemFamilies, kSealText, QFont::ExtraBold);
    // The seal wraps within 1000 pixels, so its lines break at the seal text's own line breaks
    // unless one is longer than that.
    l->seal = wrapped(QString(_content.sealText).replace(QLatin1Char('\n'), QChar::LineSeparator),
                      sealFont, 1000, kSealText * 1.05);
    const QSizeF sealSize(l->seal.width() + 2 * kSealPadX, l->seal.height() + 2 * kSealPadY);
    // Chinese interface locales set the title in the poem fonts; other locales use their own text
    // fonts.
    const QStringList titleFamilies = code.startsWith(QLatin1String("zh")) ? poemFamilies : textFamilies;
    l->title = wrapped(_content.title, makeFont(titleFamilies, m.title, QFont::ExtraBold, 1),
                       bodyWidth - kSealGap - sealSize.width(), m.title * 1.25);
    const double titleRow = std::max(l->title.height(), sealSize.height());
    const double titleRowWidth = l->title.width() + kSealGap + sealSize.width();
    // The title and seal are centred together as one row. In right-to-left locales both are
    // mirrored within the body width, so the seal ends up on the left.
    const double titleLeft = (bodyWidth - titleRowWidth) / 2;
    QRectF titleBox(titleLeft, y + (titleRow - l->title.height()) / 2, l->title.width(), l->title.height());
    QRectF sealPlate(titleLeft + l->title.width() + kSealGap, y + (titleRow - sealSize.height()) / 2,
                     sealSize.width(), sealSize.height());
    if (l->rtl) {
        titleBox.moveLeft(bodyWidth - titleBox.right());
        sealPlate.moveLeft(bodyWidth - sealPlate.right());
    }
    l->titleBox = titleBox;
    l->sealPlate = sealPlate;
    y += titleRow + kBylineGap;

    l->byline = oneLine(_content.byline, makeFont(textFamilies, m.byline, QFont::DemiBold, 0.6), bodyWidth,
                        m.byline * kTextLineHeight);
    l->bylineBox = QRectF(0, y, bodyWidth, l->byline.height());
    y += l->byline.height() + m.spaceAfterByline;

    l->readingFont = makeFont(textFamilies, m.reading, QFont::DemiBold);
    l->characterFont = makeFont(poemFamilies, m.character, QFont::Medium);
    l->codeFont = makeFont(textFamilies, m.code, QFont::Normal);
    l->readingHeight = m.reading * 1.1;
    l->characterHeight = m.character * 1.2;
    l->codeHeight = m.code * 1.1;
    const QFontMetricsF readingMetrics = metrics(l->readingFont);
    const QFontMetricsF characterMetrics = metrics(l->characterFont);
    const QFontMetricsF codeMetrics = metrics(l->codeFont);
    // Each column is as wide as its widest part. Its height adds reading and code only when
    // present: a 24-pixel character (28.8 high) with a 12-pixel reading (13.2) and no code makes a
    // 42-pixel column.
    for (int line = 0; line < _content.rows.size(); ++line) {
        const QList<ShareGlyph> &glyphs = _content.rows[line];
        Layout::Row row;
        row.line = line;
        double x = 0;
        for (int g = 0; g < glyphs.size(); ++g) {
            const ShareGlyph &glyph = glyphs[g];
            Layout::Column column;
            column.glyph = g;
            column.width = std::max({characterMetrics.horizontalAdvance(glyph.character),
                                     glyph.reading.isEmpty() ? 0.0 : readingMetrics.horizontalAdvance(glyph.reading),
                                     glyph.code.isEmpty() ? 0.0 : codeMetrics.horizontalAdvance(glyph.code)});
            column.height = l->characterHeight + (glyph.reading.isEmpty() ? 0 : l->readingHeight)
                            + (glyph.code.isEmpty() ? 0 : l->codeHeight);
            if (g > 0)
                x += m.glyphGap;
            column.x = x;
            x += column.width;
            row.height = std::max(row.height, column.height);
            row.columns.append(column);
        }
        row.width = x;
        // An empty line keeps one character height, so a blank verse line still takes space.
        if (row.height == 0)
            row.height = l->characterHeight;
        // A row wider than the body is shrunk: a 400-pixel row in a 320-pixel body gets scale 0.8.
        // y advances by the scaled height, with lineSpace above and below.
        row.scale = row.width > bodyWidth ? bodyWidth / row.width : 1.0;
        y += m.lineSpace;
        row.y = y;
        y += row.height * row.scale + m.lineSpace;
        l->rows.append(row);
    }

    // The translation panel follows the rows. Its text is inset by the accent bar and padding, and
    // is capped at translationMaxLines lines.
    if (!_content.translation.isEmpty()) {
        y += m.spaceAfterByline;
        const double textWidth = bodyWidth - 2 * m.translationPadX - kTranslationBar;
        l->translation = wrapped(_content.translation, makeFont(textFamilies, m.translation, QFont::Normal),
                                 textWidth, m.translation * 1.5, m.translationMaxLines);
        l->translationBox = QRectF(0, y, bodyWidth, l->translation.height() + 2 * m.translationPadY);
        l->translationTextBox = QRectF(kTranslationBar + m.translationPadX, y + m.translationPadY, textWidth,
                                       l->translation.height());
        y += l->translationBox.height();
    }
    y += m.spaceAfterBody;
    l->bodyHeight = y;

    // ---- Size and placement ----
    double areaTop = c.top() + l->headerHeight;
    // A long scroll's height is its paddings plus header, body and footer, and the frame
    // rectangles are stretched to it. Because c refers to l->content, the footer placement below
    // sees the new bottom.
    if (longScroll) {
        const double height = 2 * m.outerPadding + 2 * m.innerPadY + l->headerHeight + l->bodyHeight
                              + l->footerHeight;
        l->outer.setHeight(height);
        l->inner.setBottom(height - m.outerPadding);
        l->content.setBottom(height - m.outerPadding - m.innerPadY);
        l->bodyScale = 1;
        l->bodyOrigin = QPointF(c.left(), areaTop);
    } else {
        // A card's body scale is the smallest of 1, the width fit and the height fit, then the
        // body is centred in the space between header and footer. An area of 300 for a 400-pixel
        // body gives 0.75, and an empty body keeps 1.
        const double areaHeight = std::max(0.0, c.bottom() - l->footerHeight - areaTop);
        l->bodyScale = std::min({1.0, c.width() / bodyWidth, l->bodyHeight > 0 ? areaHeight / l->bodyHeight : 1.0});
        l->bodyOrigin = QPointF(c.left() + (c.width() - bodyWidth * l->bodyScale) / 2,
                                areaTop + (areaHeight - l->bodyHeight * l->bodyScale) / 2);
    }
    l->size = l->outer.size();

    // The footer is anchored to the content's bottom. The QR plate sits at its bottom corner, and
    // the text column is aligned to the row's bottom, so beside a taller plate the text sits low.
    const double footerTop = l->content.bottom() - l->footerHeight;
    l->footerDividerY = footerTop;
    const double rowTop = footerTop + 1 + kFooterGap;
    const double rowBottom = rowTop + footerRow;
    l->qrPlate = l->place(QRectF(c.right() - plateSide, rowBottom - plateSide, plateSide, plateSide));
    l->qr = l->qrPlate.adjusted(kQrPadding, kQrPadding, -kQrPadding, -kQrPadding);
    double leftTop = rowBottom - leftHeight;
    // Tag plates move from column-relative positions to poster coordinates and are then mirrored
    // for right-to-left locales.
    for (QRectF &plate : l->miniTagPlates) {
        QRectF placed(c.left() + plate.left(), leftTop + plate.top(), plate.width(), plate.height());
        plate = l->place(placed);
    }
    leftTop += tagsHeight + (tagsHeight > 0 ? 4 : 0);
    l->captionBox = l->place(QRectF(c.left(), leftTop, leftWidth, l->caption.height()));
    leftTop += l->caption.height() + 1.5;
    l->linkBox = l->place(QRectF(c.left(), leftTop, leftWidth, l->link.height()));

    _layout = std::move(l);
    return *_layout;
}

void SharePosterPainter::paint(QPainter &painter, const QSizeF &size) const
{
    // Paints in a fixed order: frames, header, body under its transform, footer, QR code. Every
    // save has a matching restore, so the caller's painter state is returned.
    const Layout &l = layoutFor(size);
    const ShareTemplateColors &t = shareTemplateColors(_template);
    const SharePosterMetrics &m = _metrics;
    // Start-aligned texts align to the right edge in right-to-left locales.
    const Align start = l.rtl ? Align::End : Align::Start;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setLayoutDirection(l.rtl ? Qt::RightToLeft : Qt::LeftToRight);

    // Frames.
    painter.setPen(QPen(colour(t.sealColor, 0.35), 1.5));
    painter.setBrush(colour(t.paperColor));
    // Rectangles are inset by half the pen width, so each stroke stays inside the rectangle.
    painter.drawRoundedRect(l.outer.adjusted(0.75, 0.75, -0.75, -0.75), 14, 14);
    painter.setPen(QPen(colour(t.sealColor, 0.22), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(l.inner.adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);

    // Header.
    if (const QImage &logo = logoFor(_template); !logo.isNull()) {
        // The logo is clipped to rounded corners; a null logo leaves its space empty.
        QPainterPath clip;
        clip.addRoundedRect(l.logo, 4, 4);
        painter.save();
        painter.setClipPath(clip);
        painter.drawImage(l.logo, logo);
        painter.restore();
    }
    drawBlock(painter, l.brand, l.brandBox, colour(t.sealColor), start);
    painter.setPen(QPen(colour(t.sealColor, 0.45), 1));
    painter.setBrush(colour(t.sealColor, 0.10));
    painter.drawRoundedRect(l.tagPlate.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    drawBlock(painter, l.tag, l.tagPlate.adjusted(m.tagPadX, kTagPadY, -m.tagPadX, -kTagPadY),
              colour(t.sealColor), Align::Centre);
    painter.fillRect(QRectF(l.content.left(), l.headerDividerY, l.content.width(), 1), colour(t.sealColor, 0.16));

    // Body.
    painter.save();
    // All body geometry was laid out unscaled; one translate and scale places and shrinks it as a
    // whole.
    painter.translate(l.bodyOrigin);
    painter.scale(l.bodyScale, l.bodyScale);
    drawBlock(painter, l.title, l.titleBox, colour(t.inkColor), Align::Centre);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour(t.sealColor));
    painter.drawRoundedRect(l.sealPlate, 2, 2);
    drawBlock(painter, l.seal, l.sealPlate.adjusted(kSealPadX, kSealPadY, -kSealPadX, -kSealPadY),
              QColor(Qt::white), Align::Centre);
    drawBlock(painter, l.byline, l.bylineBox, colour(t.mutedInkColor), Align::Centre);

    const QFontMetricsF readingMetrics = metrics(l.readingFont);
    const QFontMetricsF characterMetrics = metrics(l.characterFont);
    const QFontMetricsF codeMetrics = metrics(l.codeFont);
    // Centres text horizontally in a column and places its baseline the same way drawBlock does.
    auto drawCentred = [&](const QFont &font, const QFontMetricsF &fm, const QString &text, double x,
                           double width, double top, double lineHeight, const QColor &pen) {
        painter.setFont(font);
        painter.setPen(pen);
        const double w = fm.horizontalAdvance(text);
        painter.drawText(QPointF(x + (width - w) / 2,
                                 top + (lineHeight - (fm.ascent() + fm.descent())) / 2 + fm.ascent()),
                         text);
    };
    // The poem's own lines read left to right whatever the interface direction.
    painter.setLayoutDirection(Qt::LeftToRight);
    for (const Layout::Row &row : l.rows) {
        painter.save();
        // Each row is centred by its scaled width, then scaled itself, on top of the body scale.
        painter.translate((l.bodyWidth - row.width * row.scale) / 2, row.y);
        painter.scale(row.scale, row.scale);
        const QList<ShareGlyph> &glyphs = _content.rows[row.line];
        for (const Layout::Column &column : row.columns) {
            const ShareGlyph &glyph = glyphs[column.glyph];
            // Columns without a reading or code are shorter and sit at the row's bottom.
            double top = row.height - column.height; // bottom-aligned
            if (!glyph.reading.isEmpty()) {
                drawCentred(l.readingFont, readingMetrics, glyph.reading, column.x, column.width, top,
                            l.readingHeight, colour(t.sealColor));
                top += l.readingHeight;
            }
            drawCentred(l.characterFont, characterMetrics, glyph.character, column.x, column.width, top,
                        l.characterHeight, colour(t.inkColor));
            top += l.characterHeight;
            if (!glyph.code.isEmpty())
                drawCentred(l.codeFont, codeMetrics, glyph.code, column.x, column.width, top, l.codeHeight,
                            colour(t.mutedInkColor));
        }
        painter.restore();
    }
    // The poster's direction comes back for the translation, which may be right to left.
    painter.setLayoutDirection(l.rtl ? Qt::RightToLeft : Qt::LeftToRight);

    // The accent bar is clipped to the panel's rounded shape, so its ends follow the panel's
    // corners.
    if (!l.translation.lines.isEmpty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour(t.panelColor));
        painter.drawRoundedRect(l.translationBox, 8, 8);
        QPainterPath box;
        box.addRoundedRect(l.translationBox, 8, 8);
        painter.save();
        painter.setClipPath(box);
        painter.fillRect(QRectF(l.translationBox.left(), l.translationBox.top(), kTranslationBar,
                                l.translationBox.height()),
                         colour(t.sealColor));
        painter.restore();
        drawBlock(painter, l.translation, l.translationTextBox, colour(t.inkColor, 0.88), Align::Centre);
    }
    // Ends the body transform; the footer is drawn in poster coordinates.
    painter.restore();

    // Footer.
    painter.fillRect(QRectF(l.content.left(), l.footerDividerY, l.content.width(), 1), colour(t.sealColor, 0.16));
    for (int i = 0; i < l.miniTagPlates.size(); ++i) {
        painter.setPen(QPen(colour(t.sealColor, 0.25), 1));
        painter.setBrush(colour(t.panelColor));
        painter.drawRoundedRect(l.miniTagPlates[i].adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        drawBlock(painter, l.miniTags[i],
                  l.miniTagPlates[i].adjusted(kMiniTagPadX, kMiniTagPadY, -kMiniTagPadX, -kMiniTagPadY),
                  colour(t.mutedInkColor), Align::Centre);
    }
    drawBlock(painter, l.caption, l.captionBox, colour(t.mutedInkColor), start);
    drawBlock(painter, l.link, l.linkBox, colour(t.sealColor), start);

    // The QR code: dark square modules on a white plate whatever the template.
    painter.setPen(QPen(colour(t.sealColor, 0.25), 1));
    painter.setBrush(QColor(Qt::white));
    painter.drawRoundedRect(l.qrPlate.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    // The QR code is encoded from the share URL on every paint; an empty matrix leaves just the
    // white plate.
    const QrMatrix qr = encodeQr(_content.shareUrl);
    if (!qr.isEmpty()) {
        // Antialiasing stays off until the final restore, so module edges are not blended. Each
        // module is the code's width divided by the module count: 60 pixels over 25 modules gives
        // 2.4.
        painter.setRenderHint(QPainter::Antialiasing, false);
        const double module = l.qr.width() / qr.size;
        const QColor dark = colour(0xFF1E1C1A);
        for (int y = 0; y < qr.size; ++y)
            for (int x = 0; x < qr.size; ++x)
                if (qr.isDark(x, y))
                    painter.fillRect(QRectF(l.qr.left() + x * module, l.qr.top() + y * module, module, module),
                                     dark);
    }
    painter.restore();
}

QImage SharePosterPainter::render(const QSizeF &size, double ratio) const
{
    // The size is resolved through posterSize, so a long scroll renders at its own size whatever
    // size is passed in.
    const QSizeF poster = posterSize(size);
    // Pixel dimensions are the logical size times the ratio, rounded and never below 1: 360×640 at
    // ratio 3 gives 1080×1920.
    QImage image(qMax(1, qRound(poster.width() * ratio)), qMax(1, qRound(poster.height() * ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    // The image uses the same 96-dpi resolution as the layout's measurements, and the pixel ratio
    // lets painting use logical units.
    image.setDotsPerMeterX(kDotsPerMeter96);
    image.setDotsPerMeterY(kDotsPerMeter96);
    image.setDevicePixelRatio(ratio);
    // The transparent fill leaves the area outside the rounded frame transparent in the image.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, poster);
    painter.end();
    return image;
}

} // namespace verso
