/*
 * Maps skins and appearance modes to their stored indices, value names and asset paths, holds the
 * five palettes in a function-local static table, and picks typography per locale code. paletteFor
 * indexes the table by skinIndex, so the table's order must follow the enumerator values.
 * buildVersoThemeData joins a skin's palette with the locale's primary font and fallback chain;
 * the remaining style fields keep their defaults.
 */
#include "core/theme/app_themes.h"

namespace verso {

namespace {

// Built once on first call. Each entry lists name, background, surface, surfaceAlt, text,
// mutedText, accent, border, brightness and gradient in the struct's field order, and only the two
// dark entries carry a gradient.
const std::array<VersoPalette, 5> &palettes()
{
    // Indexed by the skin's stored index. Borders are translucent text (light skins) or
    // translucent white (dark skins).
    static const std::array<VersoPalette, 5> table = {
        VersoPalette{QStringLiteral("素笺雅韵"), 0xFFF9F6F0, 0xFFFFFDF9, 0xFFF2ECE1, 0xFF1E1C1A,
                     0xFF6E655B, 0xFFB83B2A, 0x1A1E1C1A, VersoBrightness::light, std::nullopt},
        VersoPalette{QStringLiteral("极简书房"), 0xFFF4F6F8, 0xFFFFFFFF, 0xFFEDF1F4, 0xFF111315,
                     0xFF5F6B76, 0xFF2E6F65, 0x14111315, VersoBrightness::light, std::nullopt},
        VersoPalette{QStringLiteral("青绿画卷"), 0xFF143839, 0xFF1D4A48, 0xFF265C58, 0xFFF4F1EA,
                     0xB8F4F1EA, 0xFFE2BE78, 0x29FFFFFF, VersoBrightness::dark,
                     VersoGradient{{0xFF102B2C, 0xFF1C4B48, 0xFF2B6560}}},
        VersoPalette{QStringLiteral("水墨灰韵"), 0xFF1D2024, 0xFF272B30, 0xFF32373E, 0xFFECEFF3,
                     0xFFA6B0BC, 0xFFD4A373, 0x24FFFFFF, VersoBrightness::dark,
                     VersoGradient{{0xFF191C20, 0xFF23272C, 0xFF2B3036}}},
        VersoPalette{QStringLiteral("古卷檀棕"), 0xFFF2E8DC, 0xFFFAF3EA, 0xFFE8DAC8, 0xFF3A271C,
                     0xFF7A5E4B, 0xFF9E4B26, 0x1F3A271C, VersoBrightness::light, std::nullopt},
    };
    return table;
}

} // namespace

const VersoPalette &paletteFor(VersoSkin skin)
{
    // skinIndex is the enumerator value 0..4, which matches the five-entry table for every
    // declared skin.
    return palettes()[std::size_t(skinIndex(skin))];
}

int skinIndex(VersoSkin skin)
{
    return static_cast<int>(skin);
}

std::optional<VersoSkin> skinFromIndex(int index)
{
    // Rejects negatives and anything past the last skin, so 5 gives nothing.
    if (index < 0 || index >= int(kAllSkins.size()))
        return std::nullopt;
    return kAllSkins[std::size_t(index)];
}

QString skinValueName(VersoSkin skin)
{
    // The fallback after the switch is reached only by a value outside the declared enumerators,
    // such as one cast from an integer.
    switch (skin) {
    case VersoSkin::ricePaper:
        return QStringLiteral("ricePaper");
    case VersoSkin::minimalStudy:
        return QStringLiteral("minimalStudy");
    case VersoSkin::celadonScroll:
        return QStringLiteral("celadonScroll");
    case VersoSkin::inkAsh:
        return QStringLiteral("inkAsh");
    case VersoSkin::vintageBrown:
        return QStringLiteral("vintageBrown");
    }
    return QStringLiteral("ricePaper");
}

QString skinLabelKey(VersoSkin skin)
{
    // For example "skin_inkAsh".
    return QStringLiteral("skin_") + skinValueName(skin);
}

QString skinBrandAsset(VersoSkin skin)
{
    // For example "assets/brand/verso_logo_celadonScroll.webp".
    return QStringLiteral("assets/brand/verso_logo_") + skinValueName(skin)
           + QStringLiteral(".webp");
}

int appearanceModeIndex(VersoAppearanceMode mode)
{
    return static_cast<int>(mode);
}

std::optional<VersoAppearanceMode> appearanceModeFromIndex(int index)
{
    if (index < 0 || index >= int(kAllAppearanceModes.size()))
        return std::nullopt;
    return kAllAppearanceModes[std::size_t(index)];
}

QString appearanceModeValueName(VersoAppearanceMode mode)
{
    switch (mode) {
    case VersoAppearanceMode::system:
        return QStringLiteral("system");
    case VersoAppearanceMode::light:
        return QStringLiteral("light");
    case VersoAppearanceMode::dark:
        return QStringLiteral("dark");
    }
    return QStringLiteral("system");
}

namespace {

// The nine bundled families in fallback order.
const QStringList &bundledFamilies()
{
    static const QStringList families = {
        QStringLiteral("VersoSans"),       QStringLiteral("VersoLatin"),
        QStringLiteral("VersoKR"),         QStringLiteral("VersoArabic"),
        QStringLiteral("VersoHebrew"),     QStringLiteral("VersoDevanagari"),
        QStringLiteral("VersoBengali"),    QStringLiteral("VersoThai"),
        QStringLiteral("VersoMyanmar"),
    };
    return families;
}

} // namespace

QString primaryFontForLocale(const QString &code)
{
    // Codes compare exactly and case-sensitively, so "zh-cn" or a bare "zh" falls through to
    // VersoLatin.
    if (code == u"zh-CN" || code == u"zh-TW" || code == u"zh-HK" || code == u"ja")
        return QStringLiteral("VersoSans");
    if (code == u"ko")
        return QStringLiteral("VersoKR");
    if (code == u"ar" || code == u"fa")
        return QStringLiteral("VersoArabic");
    if (code == u"he")
        return QStringLiteral("VersoHebrew");
    if (code == u"hi")
        return QStringLiteral("VersoDevanagari");
    if (code == u"bn")
        return QStringLiteral("VersoBengali");
    if (code == u"th")
        return QStringLiteral("VersoThai");
    if (code == u"my")
        return QStringLiteral("VersoMyanmar");
    // Every code not listed above, the empty one included, gets VersoLatin.
    return QStringLiteral("VersoLatin");
}

QStringList fontFallbackForLocale(const QString &code)
{
    const QString primary = primaryFontForLocale(code);
    QStringList chain;
    // For "ko" the chain is VersoSans, VersoLatin, VersoArabic and the other five bundled
    // families, eight in all, followed by the five system names.
    for (const QString &family : bundledFamilies())
        if (family != primary)
            chain.append(family);
    // Chinese text keeps a CJK face even where the bundled ones are missing.
    chain << QStringLiteral("PingFang SC") << QStringLiteral("Hiragino Sans GB")
          << QStringLiteral("Microsoft YaHei") << QStringLiteral("Noto Sans CJK SC")
          << QStringLiteral("sans-serif");
    return chain;
}

double opticalScaleForLocale(const QString &code)
{
    // The larger scale applies only to these exact codes; all others keep 1.0.
    if (code == u"ar" || code == u"fa" || code == u"th" || code == u"my" || code == u"hi"
        || code == u"bn")
        return 1.06;
    if (code == u"he")
        return 1.04;
    return 1.0;
}

VersoThemeData buildVersoThemeData(VersoSkin skin, const QString &langCode)
{
    VersoThemeData data;
    data.skin = skin;
    data.palette = paletteFor(skin);
    // The fonts depend only on langCode and the palette only on skin.
    data.fontFamily = primaryFontForLocale(langCode);
    data.fontFallback = fontFallbackForLocale(langCode);
    return data;
}

} // namespace verso
