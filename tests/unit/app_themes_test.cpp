/*
 * Checks the theme tables against literal expectations: each skin's palette and the alpha rules
 * that tie its colour roles together, the round trip between skins or appearance modes and their
 * stored integer indexes, the per-locale primary font, optical scale and fallback chain, and how
 * buildVersoThemeData joins a skin's palette with a locale's fonts. The rows here repeat the theme
 * code's values, so changing a colour, an index or a font mapping there means changing the
 * matching row here.
 */
#include "core/theme/app_themes.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace verso;

namespace {

// Argb keeps alpha in the top byte, so shifting right by 24 leaves only alpha; for example
// 0x1A1E1C1A gives 0x1A (26), which passes the border check below.
int alpha(Argb colour)
{
    return int(colour >> 24);
}

} // namespace

TEST(AppThemes, EverySkinHasACompletePalette)
{
    // Each row pins one skin's display name, three colour roles, its brightness and whether it has
    // a background gradient; in this table the two dark skins are exactly the two with a gradient.
    const struct {
        VersoSkin skin;
        const char *name;
        Argb background, accent, border;
        VersoBrightness brightness;
        bool gradient;
    } cases[] = {
        {VersoSkin::ricePaper, "素笺雅韵", 0xFFF9F6F0, 0xFFB83B2A, 0x1A1E1C1A, VersoBrightness::light, false},
        {VersoSkin::minimalStudy, "极简书房", 0xFFF4F6F8, 0xFF2E6F65, 0x14111315, VersoBrightness::light, false},
        {VersoSkin::celadonScroll, "青绿画卷", 0xFF143839, 0xFFE2BE78, 0x29FFFFFF, VersoBrightness::dark, true},
        {VersoSkin::inkAsh, "水墨灰韵", 0xFF1D2024, 0xFFD4A373, 0x24FFFFFF, VersoBrightness::dark, true},
        {VersoSkin::vintageBrown, "古卷檀棕", 0xFFF2E8DC, 0xFF9E4B26, 0x1F3A271C, VersoBrightness::light, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(skinValueName(c.skin).toStdString());
        const VersoPalette &p = paletteFor(c.skin);
        EXPECT_EQ(p.name, QString::fromUtf8(c.name));
        EXPECT_EQ(p.background, c.background);
        EXPECT_EQ(p.accent, c.accent);
        EXPECT_EQ(p.border, c.border);
        EXPECT_EQ(p.brightness, c.brightness);
        EXPECT_EQ(p.backgroundGradient.has_value(), c.gradient);
        // Opaque roles are opaque; borders are translucent hairlines.
        for (Argb opaque : {p.background, p.surface, p.surfaceAlt, p.text, p.accent})
            EXPECT_EQ(alpha(opaque), 0xFF);
        // Border alpha must stay below 0x40 (64 of 255); the table's borders run from 0x14 to
        // 0x29.
        EXPECT_LT(alpha(p.border), 0x40);
        EXPECT_GT(alpha(p.mutedText), 0);
        // Light borders are translucent text, dark ones translucent white.
        const Argb borderRgb = p.border & 0x00FFFFFF;
        EXPECT_EQ(borderRgb, p.brightness == VersoBrightness::light ? (p.text & 0x00FFFFFF)
                                                                    : Argb(0x00FFFFFF));
    }
    EXPECT_EQ(paletteFor(VersoSkin::celadonScroll).mutedText, 0xB8F4F1EAu);
    EXPECT_EQ(paletteFor(VersoSkin::inkAsh).backgroundGradient,
              (VersoGradient{{0xFF191C20, 0xFF23272C, 0xFF2B3036}}));
}

// Skins and appearance modes are stored as integers, so each value must map back to itself, a few
// indexes are pinned exactly, and invalid ones give an empty optional rather than a default.
TEST(AppThemes, StoredIndexesRoundTripAndOutOfRangeIsNothing)
{
    for (VersoSkin skin : kAllSkins)
        EXPECT_EQ(skinFromIndex(skinIndex(skin)), skin);
    for (VersoAppearanceMode mode : kAllAppearanceModes)
        EXPECT_EQ(appearanceModeFromIndex(appearanceModeIndex(mode)), mode);
    EXPECT_EQ(skinIndex(VersoSkin::inkAsh), 3);
    EXPECT_EQ(appearanceModeIndex(VersoAppearanceMode::dark), 2);
    // Index 5 is rejected, in line with the five skins listed in the palette test; for modes, 3 is
    // rejected and dark is 2, so modes use 0 to 2.
    for (int bad : {-1, 5, 7})
        EXPECT_FALSE(skinFromIndex(bad).has_value()) << bad;
    for (int bad : {-1, 3})
        EXPECT_FALSE(appearanceModeFromIndex(bad).has_value()) << bad;
    // Both the label key and the brand asset path embed the skin's value name, as in "skin_" plus
    // "celadonScroll".
    EXPECT_EQ(skinLabelKey(VersoSkin::celadonScroll), QStringLiteral("skin_celadonScroll"));
    EXPECT_EQ(skinBrandAsset(VersoSkin::vintageBrown),
              QStringLiteral("assets/brand/verso_logo_vintageBrown.webp"));
}

TEST(AppThemes, FontsPerLocale)
{
    // Locale codes match exactly and by case: "zh-CN" gets VersoSans but "zh-cn" falls to
    // VersoLatin, as do unlisted codes such as "ru", "ur", "zh-SG" and the empty code, all at
    // scale 1.0.
    const struct {
        const char *code;
        const char *primary;
        double scale;
    } cases[] = {
        {"zh-CN", "VersoSans", 1.0},      {"zh-HK", "VersoSans", 1.0},
        {"ja", "VersoSans", 1.0},         {"ko", "VersoKR", 1.0},
        {"ar", "VersoArabic", 1.06},      {"fa", "VersoArabic", 1.06},
        {"he", "VersoHebrew", 1.04},      {"hi", "VersoDevanagari", 1.06},
        {"bn", "VersoBengali", 1.06},     {"th", "VersoThai", 1.06},
        {"my", "VersoMyanmar", 1.06},     {"ur", "VersoLatin", 1.0},
        {"zh-SG", "VersoLatin", 1.0},     {"ru", "VersoLatin", 1.0},
        {"el", "VersoLatin", 1.0},        {"zh-cn", "VersoLatin", 1.0},
        {"", "VersoLatin", 1.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const QString code = QString::fromUtf8(c.code);
        EXPECT_EQ(primaryFontForLocale(code), QString::fromUtf8(c.primary));
        EXPECT_DOUBLE_EQ(opticalScaleForLocale(code), c.scale);
        const QStringList chain = fontFallbackForLocale(code);
        // Eight bundled families without the primary one, then five system fonts.
        ASSERT_EQ(chain.size(), 13);
        // The primary face is left out of its own fallback chain, so it is never tried twice.
        EXPECT_FALSE(chain.contains(primaryFontForLocale(code)));
        // mid(8) takes entries 8 to 12, the five system fonts that close every chain.
        EXPECT_EQ(chain.mid(8), (QStringList{"PingFang SC", "Hiragino Sans GB", "Microsoft YaHei",
                                             "Noto Sans CJK SC", "sans-serif"}));
    }
    // Latin-script locales still reach a CJK face first, and Urdu reaches the Arabic one.
    EXPECT_EQ(fontFallbackForLocale(QStringLiteral("zh-SG")).first(), QStringLiteral("VersoSans"));
    EXPECT_TRUE(fontFallbackForLocale(QStringLiteral("ur")).contains(QStringLiteral("VersoArabic")));
    // For zh-CN, whose primary is VersoSans, the chain opens with VersoLatin instead, since the
    // primary is removed from the chain.
    EXPECT_EQ(fontFallbackForLocale(QStringLiteral("zh-CN")).first(), QStringLiteral("VersoLatin"));
}

TEST(AppThemes, ThemeDataFollowsSkinAndLocale)
{
    // With no locale argument the build takes VersoSans, the same primary as the Chinese and
    // Japanese codes.
    const VersoThemeData root = buildVersoThemeData(VersoSkin::celadonScroll);
    EXPECT_EQ(root.fontFamily, QStringLiteral("VersoSans"));
    EXPECT_EQ(root.palette.brightness, VersoBrightness::dark); // a light-mode choice, dark palette
    // The font family and fallback chain come from the locale alone, while the palette comes from
    // the skin alone.
    const VersoThemeData arabic = buildVersoThemeData(VersoSkin::ricePaper, QStringLiteral("ar"));
    EXPECT_EQ(arabic.fontFamily, QStringLiteral("VersoArabic"));
    EXPECT_EQ(arabic.fontFallback, fontFallbackForLocale(QStringLiteral("ar")));
    EXPECT_EQ(arabic.palette.accent, paletteFor(VersoSkin::ricePaper).accent);
}
