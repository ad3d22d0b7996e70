#pragma once
// The poem's lines as glyph cells, in one custom-painted widget per orientation: reading
// above, character, Cangjie or quick code below (horizontal), or upright columns from
// right to left (vertical). The narrow variant draws the narrow layout's cells: clause
// rows scaled to fit, whole cells in the columns, the selection mark, its own masking. Geometry comes from layoutPoemGlyphs; the widget paints it,
// hit-tests taps with it and, when the karaoke highlight moves, repaints only the cells
// whose look changed. The recited line is scrolled into view in the nearest scroll area.
//
// Reads everything from the HomeState it is given (which must outlive it) and calls its
// actions; holds no screen state beyond its cached layout and glyphs. UI thread only.
#include "core/state/glyph_layout.h"
#include "core/theme/app_themes.h"

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QWidget>

namespace verso {

class HomeState;

class PoemView : public QWidget {
    Q_OBJECT
public:
    enum class Orientation { Horizontal, Vertical };
    enum class Variant { Desktop, Narrow };

    PoemView(HomeState *state, Orientation orientation, QWidget *parent = nullptr,
             Variant variant = Variant::Desktop);
    ~PoemView() override;

    Orientation orientation() const { return _orientation; }
    Variant variant() const { return _variant; }
    // The cells' type sizes now (the locale's optical scale applied).
    const GlyphTypeSizes &typeSizes() const { return _typeSizes; }
    // Re-reads the state; lays out again only when what is shown changed.
    void refresh();

    const PoemGlyphLayout &glyphLayout() const { return _layout; }
    // Cells the karaoke highlight lights now.
    const QList<int> &litCells() const { return _lit; }
    // What the view shows as text: the lines, one per row.
    QString plainText() const;
    // Offset of a cell in plainText(), and the cell at an offset (-1 when none).
    int textOffsetOfCell(int cell) const;
    int cellAtTextOffset(int offset) const;
    // The cell the keyboard is on (-1 before the first arrow key).
    int focusCell() const { return _focusCell; }
    // Acts as a tap on a cell.
    void tapCell(int cell);
    // Moves the keyboard to a cell (-1: none).
    void setFocusCell(int cell);
    // For screen readers: the character and its reading ("月 yuè"; "□" alone when masked),
    // and its code with the code's caption.
    QString cellAccessibleName(int cell) const;
    QString cellAccessibleDescription(int cell) const;
    // "reading:…;code:…;" for the cell's text attributes.
    QString cellAttributes(int cell) const;
    // Lights the cells a highlight covers, asks for a repaint of the cells whose look
    // changed (returned) and brings a newly recited line into view. The recitation
    // service's highlight arrives here.
    QList<QRect> showHighlight(const std::optional<HighlightSpan> &span);
    // The rectangles a highlight change from `before` to `after` repaints.
    QList<QRect> repaintRectsFor(const QList<int> &before, const QList<int> &after) const;
    // How many line scrolls have started (a recited line brought into view).
    int scrollCount() const { return _scrollCount; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A recited line is being brought into view (line index).
    void lineScrolled(int line);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    struct Fonts {
        QFont reading;
        QFont character;
        QFont code;
        QFont vertical;
    };
    GlyphLayoutInput currentInput() const;
    void relayout(bool force);
    PoemGlyphLayout layoutFor(double width) const;
    // The current poem's readings in context (nothing before loading).
    GlyphAnnotate annotator() const;
    GlyphMetrics metrics() const;
    void updateFonts();
    double textWidth(const QString &text, GlyphText role) const;
    const QStaticText &glyph(const QString &text, GlyphText role) const;
    const QFont &fontFor(GlyphText role) const;
    void onHighlightChanged();
    void scrollLineIntoView(int line);
    void moveFocus(int step);

    bool narrow() const { return _variant == Variant::Narrow; }

    HomeState *_state;
    Orientation _orientation;
    Variant _variant;
    GlyphLayoutInput _input;
    bool _hasInput = false;
    PoemGlyphLayout _layout;
    double _layoutWidth = -1;
    QList<int> _lit;
    int _focusCell = -1;
    int _scrollCount = 0;
    Fonts _fonts;
    GlyphTypeSizes _typeSizes;
    QString _fontKey;
    mutable QHash<QString, double> _widths[4];
    mutable QHash<QString, QStaticText> _glyphs[4];
    mutable QHash<int, PoemGlyphLayout> _heightCache;
};

} // namespace verso
