#pragma once
// Skins, appearance modes, the palette of every skin and the per-locale typography, as
// plain data. Colours are ARGB words (0xAARRGGBB) so the core needs no Gui types; the
// widgets turn them into QColor/QPalette/QFont. Every function here is pure and total.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

namespace verso {

// The order is the stored index (preference "verso_skin").
enum class VersoSkin { ricePaper = 0, minimalStudy = 1, celadonScroll = 2, inkAsh = 3, vintageBrown = 4 };
// The order is the stored index (preference "verso_appearance").
enum class VersoAppearanceMode { system = 0, light = 1, dark = 2 };
enum class VersoBrightness { light, dark };

inline constexpr std::array<VersoSkin, 5> kAllSkins = {
    VersoSkin::ricePaper, VersoSkin::minimalStudy, VersoSkin::celadonScroll,
    VersoSkin::inkAsh, VersoSkin::vintageBrown};
inline constexpr std::array<VersoAppearanceMode, 3> kAllAppearanceModes = {
    VersoAppearanceMode::system, VersoAppearanceMode::light, VersoAppearanceMode::dark};

using Argb = std::uint32_t;

// A linear gradient with three evenly spaced stops, from the top-left to the
// bottom-right corner, clamped at its ends.
struct VersoGradient {
    std::array<Argb, 3> stops{};
    friend bool operator==(const VersoGradient &, const VersoGradient &) = default;
};

struct VersoPalette {
    QString name; // the Simplified Chinese palette name; not shown by itself
    Argb background = 0;
    Argb surface = 0;
    Argb surfaceAlt = 0;
    Argb text = 0;
    Argb mutedText = 0;
    Argb accent = 0;
    Argb border = 0;
    VersoBrightness brightness = VersoBrightness::light;
    std::optional<VersoGradient> backgroundGradient;
};

// The palette of a skin (a constant table; every skin has one).
const VersoPalette &paletteFor(VersoSkin skin);

int skinIndex(VersoSkin skin);
// The skin with that stored index, or nothing when the index is out of range.
std::optional<VersoSkin> skinFromIndex(int index);
// "ricePaper", "minimalStudy", ... (the enumeration value's name).
QString skinValueName(VersoSkin skin);
// The string-table key of the skin's label, "skin_" + value name.
QString skinLabelKey(VersoSkin skin);
// "assets/brand/verso_logo_<value name>.webp".
QString skinBrandAsset(VersoSkin skin);

int appearanceModeIndex(VersoAppearanceMode mode);
std::optional<VersoAppearanceMode> appearanceModeFromIndex(int index);
// "system", "light", "dark".
QString appearanceModeValueName(VersoAppearanceMode mode);

// Font family names behind the bundled fonts.
QString primaryFontForLocale(const QString &code);
// All nine bundled families except the locale's primary one, then the system CJK fonts.
QStringList fontFallbackForLocale(const QString &code);
// Text scale for scripts that read small at the common size; 1.0 for most codes.
double opticalScaleForLocale(const QString &code);

// Everything the UI theme is made of, without Gui types. The widgets derive the
// toolkit theme (colour scheme seeded from the accent, fonts, text styles) from this.
struct VersoThemeData {
    VersoSkin skin = VersoSkin::ricePaper;
    VersoPalette palette;
    QString fontFamily;
    QStringList fontFallback;
    // Headline: medium size, palette text, bold, letter spacing 1.0.
    int headlineWeight = 700;
    double headlineLetterSpacing = 1.0;
    // Large body text in palette text, medium body text in muted text.
    double bodyLargeLineHeight = 1.7;
    double bodyMediumLineHeight = 1.6;
};

VersoThemeData buildVersoThemeData(VersoSkin skin, const QString &langCode = QStringLiteral("zh-CN"));

} // namespace verso
