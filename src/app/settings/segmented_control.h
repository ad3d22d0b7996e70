#pragma once
// A row of equal segments on a surfaceAlt strip; one is raised (surface fill, small
// shadow), the others flat. Each segment is a checkable button with an optional icon, a
// title and an optional second line; the checked one is the chosen value. Arrow keys
// move between segments, Space chooses. The owner sets which is checked from state and
// listens to `chosen`.
#include "core/theme/app_themes.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

namespace verso {

class SegmentButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QString icon;     // empty: none
        QString title;
        QString subtitle; // empty: none
    };
    // How the checked segment's title is drawn.
    enum class Emphasis { textBold, accentExtraBold };

    SegmentButton(Emphasis emphasis, QWidget *parent = nullptr);
    void setLook(const Look &look);
    const Look &look() const { return _look; }
    void setColours(const VersoPalette &palette);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont titleFont() const;
    QFont subtitleFont() const;

    Emphasis _emphasis;
    Look _look;
    VersoPalette _palette;
};

class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    SegmentedControl(int count, SegmentButton::Emphasis emphasis, QWidget *parent = nullptr);

    SegmentButton *segment(int index) const { return _segments.at(index); }
    int count() const { return int(_segments.size()); }
    void setCheckedIndex(int index);
    int checkedIndex() const;
    void setColours(const VersoPalette &palette);

Q_SIGNALS:
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<SegmentButton *> _segments;
    VersoPalette _palette;
};

} // namespace verso
