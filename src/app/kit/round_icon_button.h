#pragma once
// A round icon-only button: one Material icon in a palette colour, a soft disc of that
// colour when hovered or pressed and a ring when it has keyboard focus. Its tooltip is
// also its accessible name, so screen readers announce what it does.
#include "app/kit/material_icon.h"

#include <QAbstractButton>

namespace verso {

class RoundIconButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit RoundIconButton(QWidget *parent = nullptr, int iconPixels = 20);

    void setIcon(const QString &name, const QColor &colour, IconStyle style = IconStyle::filled);
    // The tooltip and the accessible name.
    void setLabel(const QString &label);
    QString iconName() const { return _name; }
    IconStyle iconStyle() const { return _style; }
    QColor iconColour() const { return _colour; }
    // Icons that point along the reading direction (skip back / forward) are drawn
    // mirrored in a right-to-left layout.
    void setMirroredInRightToLeft(bool mirrored);
    bool isMirroredInRightToLeft() const { return _mirrorInRtl; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _iconPixels;
    QString _name;
    QColor _colour;
    IconStyle _style = IconStyle::filled;
    bool _mirrorInRtl = false;
};

} // namespace verso
