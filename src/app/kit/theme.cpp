/*
 * Turns one skin's palette data and one locale into Qt styling. color() maps each role to a
 * QColor, and both palette() and styleSheet() are built from it, so the two always agree. Font
 * helpers apply the locale's optical scale to type sizes. paintBackground() uses the same roles
 * plus the optional gradient.
 */
#include "app/kit/theme.h"

#include "app/kit/theme_tokens.h"
#include "platform/font_registry.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRectF>

namespace verso {

namespace {

// Alpha is written as QColor::alpha(), an integer 0..255.
QString css(const QColor &colour)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

} // namespace

// Members are initialised in declaration order: theme data, locale code, then the optical scale.
Theme::Theme(VersoSkin skin, const QString &localeCode)
    : _data(buildVersoThemeData(skin, localeCode))
    , _localeCode(localeCode)
    , _scale(opticalScaleForLocale(localeCode))
{
}

QColor Theme::color(Role role) const
{
    const VersoPalette &p = _data.palette;
    switch (role) {
    // Palette entries are packed ARGB values, read with fromRgba.
    case Role::background: return QColor::fromRgba(p.background);
    case Role::surface: return QColor::fromRgba(p.surface);
    case Role::surfaceAlt: return QColor::fromRgba(p.surfaceAlt);
    case Role::text: return QColor::fromRgba(p.text);
    case Role::mutedText: return QColor::fromRgba(p.mutedText);
    case Role::accent: return QColor::fromRgba(p.accent);
    case Role::border: return QColor::fromRgba(p.border);
    }
    // Reached only for a value outside the enum; returns an invalid colour.
    return {};
}

QColor Theme::color(Role role, double alpha) const
{
    QColor c = color(role);
    // Scales the role's own opacity: an opaque accent at 0.16 becomes 0.16, while a role already
    // at 0.5 becomes 0.08.
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

QStringList Theme::families() const
{
    return QStringList{_data.fontFamily} + _data.fontFallback;
}

int Theme::px(double size) const
{
    // Rounds the scaled size and never returns less than 1: at scale 1.1, size 14 gives 15.4, so
    // 15.
    return qMax(1, qRound(size * _scale));
}

QFont Theme::font(double size, QFont::Weight weight) const
{
    QFont f;
    f.setFamilies(families());
    f.setPixelSize(px(size));
    f.setWeight(weight);
    return f;
}

QFont Theme::iconFont(int size) const
{
    // Unlike font(), the icon size is used as given, without the optical scale.
    QFont f(FontRegistry::iconFamily());
    f.setPixelSize(size);
    return f;
}

QPalette Theme::palette() const
{
    const QColor background = color(Role::background);
    const QColor surface = color(Role::surface);
    const QColor surfaceAlt = color(Role::surfaceAlt);
    const QColor text = color(Role::text);
    const QColor muted = color(Role::mutedText);
    const QColor accent = color(Role::accent);
    const QColor border = color(Role::border);
    QPalette palette;
    // Active, inactive and disabled groups get the same roles; disabled differs only in its three
    // text roles, which use the muted colour.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, background);
        palette.setColor(group, QPalette::Base, surface);
        palette.setColor(group, QPalette::AlternateBase, surfaceAlt);
        palette.setColor(group, QPalette::Button, surfaceAlt);
        palette.setColor(group, QPalette::WindowText, disabled ? muted : text);
        palette.setColor(group, QPalette::Text, disabled ? muted : text);
        palette.setColor(group, QPalette::ButtonText, disabled ? muted : text);
        palette.setColor(group, QPalette::PlaceholderText, muted);
        palette.setColor(group, QPalette::ToolTipBase, surface);
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::Highlight, accent);
        // Selected text uses the surface colour so it reads against the accent highlight.
        palette.setColor(group, QPalette::HighlightedText, surface);
        palette.setColor(group, QPalette::Link, accent);
        palette.setColor(group, QPalette::Mid, border);
        palette.setColor(group, QPalette::Light, surface);
        palette.setColor(group, QPalette::Midlight, surfaceAlt);
        palette.setColor(group, QPalette::Dark, border);
        palette.setColor(group, QPalette::Shadow, border);
        palette.setColor(group, QPalette::BrightText, accent);
    }
    return palette;
}

QString Theme::styleSheet() const
{
    using namespace tokens;
    const QString surface = css(color(Role::surface));
    const QString surfaceAlt = css(color(Role::surfaceAlt));
    const QString text = css(color(Role::text));
    const QString muted = css(color(Role::mutedText));
    const QString accent = css(color(Role::accent));
    const QString border = css(color(Role::border));
    // The chosen tint (16 %) is stronger than the hover tint (10 %), so a checked chip stays
    // distinct under the mouse.
    const QString accentTint = css(color(Role::accent, 0.16));
    const QString accentHover = css(color(Role::accent, 0.10));
    // The family is quoted so a name with spaces stays one value in the sheet.
    const QString icons = QLatin1Char('"') + FontRegistry::iconFamily() + QLatin1Char('"');
    // size() applies the optical scale for type sizes; n() writes spacing tokens unscaled.
    const auto size = [this](double s) -> QString { return QString::number(px(s)) + QStringLiteral("px"); };
    const auto n = [](int v) -> QString { return QString::number(v) + QStringLiteral("px"); };

    QString sheet;
    // Rules are appended in call order, one per line; where two selectors are equally specific,
    // the later rule wins, so the order of calls below matters.
    const auto rule = [&sheet](const QString &selector, const QString &body) {
        sheet += selector + QStringLiteral(" { ") + body + QStringLiteral(" }\n");
    };
    // Families and the body size come from the shell's font, which every child inherits.
    // Colours are stated here for every kind of widget shown: under a style sheet the
    // palette no longer reaches the children.
    rule(QStringLiteral("QLabel, QCheckBox, QRadioButton"), QStringLiteral("color: %1;").arg(text));
    rule(QStringLiteral("QFrame#divider"), QStringLiteral("background: %1; border: none;").arg(border));
    rule(QStringLiteral("QToolTip"),
         QStringLiteral("background: %1; color: %2; border: 1px solid %3; padding: 4px;").arg(surface, text, border));
    rule(QStringLiteral("QLabel[textRole=\"muted\"]"), QStringLiteral("color: %1;").arg(muted));
    rule(QStringLiteral("QLabel[textRole=\"accent\"]"), QStringLiteral("color: %1;").arg(accent));
    rule(QStringLiteral("QLabel[type=\"appName\"]"), QStringLiteral("font-size: %1; font-weight: 800;").arg(size(appNamePx)));
    rule(QStringLiteral("QLabel[type=\"caption\"]"), QStringLiteral("font-size: %1;").arg(size(captionPx)));
    rule(QStringLiteral("QLabel[type=\"title\"]"), QStringLiteral("font-size: %1; font-weight: 700;").arg(size(titlePx)));
    rule(QStringLiteral("QLabel[type=\"byline\"]"), QStringLiteral("font-size: %1; color: %2;").arg(size(bylinePx), muted));

    rule(QStringLiteral("QLineEdit#searchField"),
         QStringLiteral("background: %1; color: %2; border: none; border-radius: %3; padding: %4 %5; "
                        "font-size: %6; selection-background-color: %7; selection-color: %8;")
             .arg(surfaceAlt, text, n(searchRadius), n(searchPaddingV), n(searchPaddingH), size(bodyPx),
                  accent, surface));
    rule(QStringLiteral("QLineEdit#searchField:focus"), QStringLiteral("border: 1px solid %1;").arg(accent));

    // Chips: a rounded box on surfaceAlt; a chosen one is tinted with the accent.
    rule(QStringLiteral("QToolButton[chip]"),
         QStringLiteral("background: %1; color: %2; border: 1px solid %3; border-radius: %4; padding: %5 %6; "
                        "font-size: %7;")
             .arg(surfaceAlt, text, border, n(chipRadius), n(chipPaddingV), n(chipPaddingH), size(chipPx)));
    rule(QStringLiteral("QToolButton[chip][compact=\"true\"]"),
         QStringLiteral("padding: %1 %2; font-size: %3;").arg(n(compactChipPaddingV), n(compactChipPaddingH), size(captionPx)));
    rule(QStringLiteral("QToolButton[chip][type=\"eraChip\"]"), QStringLiteral("font-size: %1;").arg(size(eraChipPx)));
    rule(QStringLiteral("QToolButton[chip]:hover"), QStringLiteral("background: %1;").arg(accentHover));
    // The accent fills the text colour and the border colour (%2 twice), over the 16 % tint.
    rule(QStringLiteral("QToolButton[chip]:checked"),
         QStringLiteral("background: %1; color: %2; border-color: %2; font-weight: 600;").arg(accentTint, accent));
    rule(QStringLiteral("QToolButton[chip]:focus"), QStringLiteral("border: 1px solid %1;").arg(accent));
    rule(QStringLiteral("QToolButton[chip=\"action\"]"), QStringLiteral("color: %1;").arg(accent));

    rule(QStringLiteral("QToolButton[iconButton=\"true\"]"),
         QStringLiteral("font-family: %1; font-size: %2; color: %3; background: transparent; border: none; "
                        "border-radius: %4; padding: %5;")
             .arg(icons, n(icon), accent, n(buttonRadius), n(iconButtonPadding)));
    // An icon button marked textRole "text" overrides the accent colour of the rule above.
    rule(QStringLiteral("QToolButton[iconButton=\"true\"][textRole=\"text\"]"), QStringLiteral("color: %1;").arg(text));
    rule(QStringLiteral("QToolButton[iconButton=\"true\"]:hover, QToolButton[iconButton=\"true\"]:focus"),
         QStringLiteral("background: %1;").arg(accentHover));
    // Hides the menu arrow of icon buttons that carry a menu.
    rule(QStringLiteral("QToolButton[iconButton=\"true\"]::menu-indicator"), QStringLiteral("image: none; width: 0;"));
    rule(QStringLiteral("QToolButton[filled=\"true\"]"),
         QStringLiteral("background: %1; color: %2; border: none; border-radius: %3; padding: %4 %5; font-size: %6; "
                        "font-weight: 600;")
             .arg(accent, surface, n(buttonRadius), n(chipPaddingV + 2), n(chipPaddingH + 4), size(chipPx)));
    rule(QStringLiteral("QToolButton[filled=\"true\"]:focus"), QStringLiteral("border: 2px solid %1;").arg(text));
    rule(QStringLiteral("QToolButton#languageChip"),
         QStringLiteral("background: %1; color: %2; border: 1px solid %3; border-radius: %4; padding: %5 %6; "
                        "font-size: %7; font-weight: 600;")
             .arg(surface, text, border, n(languageChipRadius), n(chipPaddingV + 1), n(chipPaddingH), size(languageChipPx)));
    rule(QStringLiteral("QToolButton#languageChip:focus, QToolButton#languageChip:hover"),
         QStringLiteral("border-color: %1;").arg(accent));

    rule(QStringLiteral("QFrame[card=\"true\"]"),
         QStringLiteral("background: %1; border: 1px solid %2; border-radius: %3;").arg(surface, border, n(cardRadius)));
    rule(QStringLiteral("QListView"), QStringLiteral("background: transparent; border: none; outline: none;"));
    rule(QStringLiteral("QListView:focus"), QStringLiteral("border: none;"));
    rule(QStringLiteral("QScrollArea"), QStringLiteral("background: transparent; border: none;"));
    rule(QStringLiteral("QMenu"),
         QStringLiteral("background: %1; color: %2; border: 1px solid %3; padding: 4px;").arg(surface, text, border));
    rule(QStringLiteral("QMenu::item"), QStringLiteral("padding: 6px 18px; border-radius: 6px;"));
    rule(QStringLiteral("QMenu::item:selected"), QStringLiteral("background: %1; color: %2;").arg(accentTint, accent));
    rule(QStringLiteral("QMenu::separator"), QStringLiteral("height: 1px; background: %1; margin: 4px 8px;").arg(border));
    rule(QStringLiteral("QScrollBar:vertical"), QStringLiteral("background: transparent; width: 8px; margin: 0;"));
    rule(QStringLiteral("QScrollBar:horizontal"), QStringLiteral("background: transparent; height: 8px; margin: 0;"));
    rule(QStringLiteral("QScrollBar::handle"), QStringLiteral("background: %1; border-radius: 4px; min-height: 24px; min-width: 24px;").arg(border));
    // Zero-sized arrow buttons leave the scroll bar as a bare handle.
    rule(QStringLiteral("QScrollBar::add-line, QScrollBar::sub-line"), QStringLiteral("width: 0; height: 0;"));
    rule(QStringLiteral("QScrollBar::add-page, QScrollBar::sub-page"), QStringLiteral("background: none;"));
    return sheet;
}

void Theme::paintBackground(QPainter &painter, const QRectF &rect) const
{
    painter.fillRect(rect, color(Role::background));
    const std::optional<VersoGradient> &gradient = _data.palette.backgroundGradient;
    if (!gradient)
        return;
    // The gradient runs diagonally from the top-left to the bottom-right of the rect and pads
    // beyond its ends.
    QLinearGradient fill(rect.topLeft(), rect.bottomRight());
    fill.setSpread(QGradient::PadSpread);
    // Reads three stops, indices 0 to 2, placed at 0, 0.5 and 1.
    fill.setColorAt(0.0, QColor::fromRgba(gradient->stops[0]));
    fill.setColorAt(0.5, QColor::fromRgba(gradient->stops[1]));
    fill.setColorAt(1.0, QColor::fromRgba(gradient->stops[2]));
    // Drawn over the solid fill, so translucent stops let the background colour show through.
    painter.fillRect(rect, fill);
}

} // namespace verso
