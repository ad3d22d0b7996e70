#pragma once
// Where every glyph cell of the poem views goes (desktop and narrow), without pixels: the characters,
// their annotations, the toggles and the font metrics (plain numbers and a width function)
// go in; cell rectangles with the texts each cell shows, line boxes (horizontal blocks or
// right-to-left vertical columns) and a hit test come out. The poem view paints from this
// and nothing else; tests call it with made-up metrics.
#include "core/models/char_lexicon.h"
#include "core/state/glyph_rules.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace verso {

// The texts a cell measures, one font each.
enum class GlyphText { Reading, Character, Code, VerticalCharacter };

// Sizes in logical pixels. Line heights are the font sizes times their line-height factor;
// the defaults are the desktop cells' (reading 11 × 1.25, character 26 × 1.25, code 10 on
// a plate, vertical character 24 × 1.25).
struct GlyphMetrics {
    double readingLineHeight = 13.75;
    double characterLineHeight = 32.5;
    double codeLineHeight = 15.0;     // the plate's height
    double codePlatePaddingX = 4.0;   // around the code text, inside its plate
    double codeGap = 2.0;             // between the character and the code plate
    double cellPaddingX = 3.0;
    double cellPaddingY = 2.0;
    double cellGap = 6.0;             // between cells of one run
    double runGap = 10.0;             // between wrapped runs of one line
    double lineGap = 16.0;            // below each line
    double verticalCharacterHeight = 30.0;
    double verticalPaddingX = 4.0;
    double verticalPaddingY = 3.0;
    double columnMargin = 10.0;       // on either side of a column
    // Narrow cells: a cell that is not annotated keeps this little room inside and before it.
    double plainCellPaddingX = 0.5;
    double plainCellGap = 0.5;
};

// Type sizes of the desktop cells in logical pixels, with the interface locale's optical
// scale applied: the text grows for scripts that read small, the paddings and gaps stay.
struct GlyphTypeSizes {
    double reading = 11;
    double character = 26;
    double code = 10;
    double verticalCharacter = 24;
    double lineHeight = 1.25;          // reading, character and upright character lines
    double codePlatePaddingY = 1;      // above and below the code text, inside its plate

    // These sizes grown by `opticalScale` (1.0 when it is not a positive finite number).
    GlyphTypeSizes scaledBy(double opticalScale) const;
    // The desktop sizes at `opticalScale`.
    static GlyphTypeSizes scaled(double opticalScale) { return GlyphTypeSizes().scaledBy(opticalScale); }
    // The sizes for an interface locale code (opticalScaleForLocale).
    static GlyphTypeSizes forLocale(const QString &localeCode);
    // The cell metrics for these sizes; the code plate holds a text line `codeTextHeight`
    // tall (the code font's height; 0: the code size times the line height).
    GlyphMetrics metrics(double codeTextHeight = 0) const;
};

// Advance width of a text in the font for its role.
using GlyphTextWidth = std::function<double(const QString &text, GlyphText role)>;
// The annotation of character `index` of line `line` (split into `characters`); the
// poem's own reading in context where it has one. Empty: the lexicon's entry.
using GlyphAnnotate = std::function<CharAnnotation(int line, const QStringList &characters, int index)>;

struct GlyphLayoutInput {
    QString poemId;
    QStringList lines;
    QList<int> lineOffsets;            // line starts in the poem's spoken text
    QString defaultPhonetic;           // the locale's phonetic system
    bool showPhonetic = true;
    bool showCangjie = false;
    bool useQuick = false;
    bool vertical = false;
    bool reciteMode = false;
    QSet<QString> revealedChars;
    QString searchQuery;
    // The narrow layout: horizontal lines longer than 13 characters cut into clauses (each
    // clause one row, scaled down to fit), every annotated character masked in recitation
    // practice, "·" as the reading of a masked cell, codes shown while masked, and the
    // selection mark under every occurrence of `inspectedCharacter`.
    bool narrow = false;
    QString inspectedCharacter;

    friend bool operator==(const GlyphLayoutInput &, const GlyphLayoutInput &) = default;
};

// One cell. Rectangles are in the view's coordinates; a line or plate that is not shown
// has an empty rectangle.
struct GlyphCell {
    int line = 0;
    int index = 0;                     // character index within the line (or clause)
    int sourceLine = 0;                // the poem's line the character belongs to
    int sourceIndex = 0;               // its character index within that line
    QString character;                 // the line's character
    QString shownCharacter;            // "□" when masked
    QString reading;                   // "" when the reading line is blank or absent
    QString code;                      // "" when the code line is blank or absent
    QString revealKey;
    bool annotated = false;
    bool masked = false;
    bool searchMatch = false;
    bool selected = false;             // narrow: the inspected character's mark
    int karaokeOffset = 0;
    QRectF box;                        // the whole cell; highlight and tint fill it
    QRectF readingRect;
    QRectF characterRect;
    QRectF codePlate;
};

// One line: the horizontal block (full width), the narrow layout's clause row, or the
// vertical column.
struct GlyphLine {
    int index = 0;
    QString key;                       // "d_line_…", "dv_line_…", "m_line_…", "mv_line_…"
    QString text;                      // the line (or clause) as shown
    double scale = 1.0;                // narrow rows scaled down to fit; cells are drawn at it
    int startOffset = 0;
    int length = 0;                    // UTF-16 length
    int firstCell = 0;
    int cellCount = 0;
    QRectF box;
};

struct PoemGlyphLayout {
    bool vertical = false;
    QList<GlyphCell> cells;            // line by line, character by character
    QList<GlyphLine> lines;
    QSizeF size;                       // what the view needs

    // The cell under a point, or -1.
    int cellAt(QPointF point) const;
    // Cells lit by a highlight (a "poem" span covering their karaoke offset), in order.
    QList<int> litCells(const std::optional<HighlightSpan> &highlight) const;
    // The line to bring into view for this highlight, or -1.
    int lineToScroll(const std::optional<HighlightSpan> &highlight, int lastScrolledLineStart) const;
};

// Lays out the poem for `availableWidth` (horizontal lines wrap within it; vertical columns
// are centred in it when they fit, else the strip is as wide as the columns). Lines always
// run left to right (columns right to left), whatever the interface direction.
PoemGlyphLayout layoutPoemGlyphs(const GlyphLayoutInput &input, const CharLexicon &lexicon,
                                 const GlyphMetrics &metrics, const GlyphTextWidth &width,
                                 double availableWidth, const GlyphAnnotate &annotate = {});

// Scroll offset that places a target [start, start + extent) at `alignment` of a viewport
// (0: leading edges meet, 0.5: centred, 1: trailing edges meet), clamped to 0..maxOffset.
double alignedScrollOffset(double targetStart, double targetExtent, double viewportExtent,
                           double alignment, double maxOffset);

} // namespace verso
