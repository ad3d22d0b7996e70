#pragma once
// The screens' theme for one skin and one interface locale: the palette's roles as one
// QPalette and one style sheet generated from the same roles, the locale's font chain and
// its optical scale. Widgets name roles and tokens (theme_tokens.h), never colours or
// sizes; the shell applies palette and style sheet once per change of skin or locale, so
// everything recolours at once. A plain value; copying is cheap.
//
// Style-sheet hooks: widgets opt into a look with a dynamic property set before they are
// first shown — "chip" ("choice", "filter", "action", "input"), "compact" (bool),
// "iconButton" (bool; the icon font, accent), "filled" (bool; accent button),
// "textRole" ("muted", "accent"), "type" ("appName", "caption", "title", "byline",
// "eraChip"), objectName "searchField", "card".
#include "core/theme/app_themes.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QPainter;
class QRectF;

namespace verso {

class Theme {
public:
    enum class Role { background, surface, surfaceAlt, text, mutedText, accent, border };

    Theme() : Theme(VersoSkin::ricePaper, QStringLiteral("zh-CN")) {}
    Theme(VersoSkin skin, const QString &localeCode);

    VersoSkin skin() const { return _data.skin; }
    const QString &localeCode() const { return _localeCode; }
    const VersoPalette &roles() const { return _data.palette; }
    bool isDark() const { return _data.palette.brightness == VersoBrightness::dark; }
    QColor color(Role role) const;
    // The role's colour at `alpha` (0..1) of its own opacity.
    QColor color(Role role, double alpha) const;

    // The locale's family first, then its fallback chain.
    QStringList families() const;
    double opticalScale() const { return _scale; }
    // A type size with the optical scale applied, in whole pixels (at least 1).
    int px(double size) const;
    QFont font(double size, QFont::Weight weight = QFont::Normal) const;
    // The Material Icons font at `size` pixels (icons are drawn by ligature name).
    QFont iconFont(int size) const;

    QPalette palette() const;
    QString styleSheet() const;

    // The page background: the background colour, then the gradient when the palette
    // has one, from the top-left to the bottom-right corner of `rect`.
    void paintBackground(QPainter &painter, const QRectF &rect) const;

    friend bool operator==(const Theme &a, const Theme &b)
    {
        return a._data.skin == b._data.skin && a._localeCode == b._localeCode;
    }

private:
    VersoThemeData _data;
    QString _localeCode;
    double _scale = 1.0;
};

} // namespace verso
