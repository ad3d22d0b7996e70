#pragma once
// One skin of the settings' skin strip, drawn in that skin's own palette: its background,
// a miniature card (surface, border) with an accent dot and a text bar, the skin's label
// and, on the current skin, a check. The outline uses the screen's palette: 2 pixels of
// accent on the current skin, 1 pixel of border otherwise. Checkable: the check state is
// the current skin.
#include "core/theme/app_themes.h"

#include <QAbstractButton>

namespace verso {

class SkinSwatch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kWidth = 102;
    static constexpr int kHeight = 86;

    SkinSwatch(VersoSkin skin, QWidget *parent = nullptr);
    VersoSkin skin() const { return _skin; }
    void setLabel(const QString &label);
    // The screen's palette, for the outline.
    void setScreenPalette(const VersoPalette &palette);

    QSize sizeHint() const override { return {kWidth, kHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    VersoSkin _skin;
    VersoPalette _screen;
};

} // namespace verso
