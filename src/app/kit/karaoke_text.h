#pragma once
// A text block that shows the recitation of its own section: while the section is being
// recited the piece is tinted and the spoken word is bold on a stronger tint (the five
// runs of karaokeRuns); otherwise it is plain. The text is laid out once per content or
// width; a highlight tick only repaints the characters whose run changed. The block is
// scrolled into view once per recited piece. The reader can select and copy the text.
//
// Reads the highlight from the HomeState's recitation service and shares its
// lastScrolledLineStart with the poem's lines; the state must outlive the widget.
#include "core/state/karaoke_runs.h"

#include <QColor>
#include <QFont>
#include <QTextLayout>
#include <QWidget>
#include <utility>

namespace verso {

class HomeState;

class KaraokeText : public QWidget {
    Q_OBJECT
public:
    struct Style {
        QFont font;                 // family and weight of the text
        double pixels = 18.5;       // size in logical pixels (fractions allowed)
        double letterSpacing = 0;   // pixels
        double lineHeight = 1.9;    // times the font's pixel size
        QColor text;                // the palette's text colour
        QColor section;             // the section's colour (tints)

        friend bool operator==(const Style &, const Style &) = default;
    };

    KaraokeText(HomeState *state, const QString &section, QWidget *parent = nullptr);

    // Lays out again only when the text or the style changed.
    void setContent(const QString &text, const Style &style);
    QString text() const { return _text; }
    const Style &style() const { return _style; }
    const QList<KaraokeRun> &runs() const { return _runs; }
    QString selectedText() const;
    // The selected span [start, end) in the text; (0, 0) when nothing is selected.
    std::pair<int, int> selectionRange() const;
    void selectAll();
    // How many times the block has been brought into view.
    int scrollCount() const { return _scrollCount; }
    // The rectangles a change of runs from `before` to `after` repaints.
    QRegion repaintRegionFor(const QList<KaraokeRun> &before, const QList<KaraokeRun> &after) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    double layoutText(QTextLayout &layout, int width) const;
    void relayout();
    void onHighlightChanged();
    int cursorAt(QPointF point) const;
    QRegion rangeRegion(int start, int end) const;
    void copy() const;

    HomeState *_state;
    QString _section;
    QString _text;
    Style _style;
    QTextLayout _layout;
    int _layoutWidth = -1;
    double _height = 0;
    QList<KaraokeRun> _runs;
    int _anchor = -1;
    int _cursor = -1;
    int _scrollCount = 0;
};

} // namespace verso
