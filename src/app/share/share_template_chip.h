#pragma once
// One template chip of the share dialog: a round swatch of the template's paper colour
// (ringed in the accent when selected, else in the template's seal colour) and its name
// (bold when selected), outlined in the accent when selected, else in the border colour.
// Checkable; the screen reader hears its name and checked state.
#include "core/share/share_template.h"
#include "core/theme/app_themes.h"

#include <QAbstractButton>

namespace verso {

class ShareTemplateChip : public QAbstractButton {
    Q_OBJECT
public:
    ShareTemplateChip(ShareCardTemplate value, const QString &label, const VersoPalette &palette,
                      QWidget *parent = nullptr);

    ShareCardTemplate value() const { return _value; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    //  ╭──────────────────────╮
    //  │ (●) Template name    │   padding, swatch, gap, label, padding
    //  ╰──────────────────────╯
    struct Metrics {
        int height = 32;
        int padding = 10;
        int swatch = 16;
        int gap = 7;
    };
    QFont labelFont() const;

    ShareCardTemplate _value;
    VersoPalette _palette;
    Metrics _metrics;
};

} // namespace verso
