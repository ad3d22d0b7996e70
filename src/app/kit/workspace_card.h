#pragma once
// One card of the desktop workspace: a rounded `surface` box with a one-pixel `border`
// outline, its content in a column inside a vertical scroll area (no sideways scrolling),
// so a card taller than the workspace scrolls. The poem card and the translation and
// inspector card are built on it. Colours are read from the HomeState's skin at each
// paint; type sizes carry the interface locale's optical scale (typeFont), so a card
// re-applies its fonts when typeScaleChanged() says the scale moved.
//
// The HomeState must outlive the card. UI thread only.
#include <QFont>
#include <QFrame>

class QScrollArea;
class QVBoxLayout;

namespace verso {

class HomeState;

class WorkspaceCard : public QFrame {
    Q_OBJECT
public:
    WorkspaceCard(const HomeState *state, int padding, QWidget *parent = nullptr);

    QScrollArea *scrollArea() const { return _scroll; }
    // Where the card's content goes, top to bottom (no spacing of its own).
    QVBoxLayout *column() const { return _column; }
    QWidget *content() const { return _content; }

    // The locale's optical scale now.
    double typeScale() const;
    // A font of `pixels` times the optical scale (fractions kept, through points at the
    // widget's resolution), a weight and a letter spacing; its family is left to inherit.
    QFont typeFont(const QWidget *widget, double pixels, QFont::Weight weight = QFont::Normal,
                   double letterSpacing = 0) const;
    // True once after the scale has changed since the last call (the first call too).
    bool typeScaleChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

    const HomeState *_cardState;

private:
    QScrollArea *_scroll;
    QWidget *_content;
    QVBoxLayout *_column;
    double _appliedScale = 0;
};

// A horizontal hairline in the middle of a band `bandHeight` tall.
class Hairline : public QWidget {
public:
    Hairline(int bandHeight, QWidget *parent = nullptr);
    void setColour(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _colour;
};

} // namespace verso
