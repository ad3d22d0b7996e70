/*
 * Maps the share poster's template and platform-preset enums to constant data: colour rows,
 * string-table label keys, stable value names, the default template for a skin, logo assets, ratio
 * labels and aspect ratios. The tables and arrays are indexed by the enum's integer value, so
 * their order must follow the enum declaration order. shareTemplateFromName and
 * sharePresetFromName invert the value-name functions by scanning every enumerator, so a name
 * produced by one is read back by the other.
 */
#include "core/share/share_template.h"

#include "core/share/share_i18n.h"

namespace verso {

namespace {

// Rows are indexed by int(ShareCardTemplate) and their fields follow ShareTemplateColors' order; a
// new template needs a row here as well as in kTemplateNames and kAllShareCardTemplates.
constexpr std::array<ShareTemplateColors, 5> kColors = {{
    {0xFFF9F5EC, 0xFFF1E9DA, 0xFF1E1C1A, 0xFF6E655B, 0xFFB83B2A},
    {0xFF163F3D, 0xFF1F524F, 0xFFF4F1EA, 0xCCF4F1EA, 0xFFE2BE78},
    {0xFFFAF0E8, 0xFFF3E2D5, 0xFF2B1815, 0xFF7D534B, 0xFFC03221},
    {0xFF12151A, 0xFF1C212A, 0xFFF3EFE6, 0xB8F3EFE6, 0xFFD9B26F},
    {0xFFFFFFFF, 0xFFF5F6F8, 0xFF111315, 0xFF5F6B76, 0xFF2B6560},
}};

// The names that shareTemplateFromName matches against; they must stay distinct, since the first
// match wins.
constexpr std::array<const char *, 5> kTemplateNames = {"riceInk", "songCeladon", "cinnabarSeal",
                                                        "obsidianGold", "swissMinimal"};
constexpr std::array<const char *, 3> kPresetNames = {"xFacebook", "xiaohongshuWechat", "tiktokDouyin"};

} // namespace

const ShareTemplateColors &shareTemplateColors(ShareCardTemplate value)
{
    // No range check: `value` must be one of the five enumerators.
    return kColors[std::size_t(value)];
}

QString shareTemplateLabelKey(ShareCardTemplate value)
{
    // For example, swissMinimal (4) gives "t4".
    return QLatin1Char('t') + QString::number(int(value));
}

QString shareTemplateLabel(ShareCardTemplate value, const QString &code)
{
    return ShareI18n::t(code, shareTemplateLabelKey(value));
}

QString shareTemplateValueName(ShareCardTemplate value)
{
    return QLatin1String(kTemplateNames[std::size_t(value)]);
}

std::optional<ShareCardTemplate> shareTemplateFromName(const QString &name)
{
    // Exact, case-sensitive comparison: "RiceInk" or an unknown name gives nullopt.
    for (ShareCardTemplate value : kAllShareCardTemplates)
        if (shareTemplateValueName(value) == name)
            return value;
    return std::nullopt;
}

ShareCardTemplate shareTemplateForSkin(VersoSkin skin)
{
    switch (skin) {
    case VersoSkin::ricePaper: return ShareCardTemplate::riceInk;
    case VersoSkin::minimalStudy: return ShareCardTemplate::swissMinimal;
    case VersoSkin::celadonScroll: return ShareCardTemplate::songCeladon;
    case VersoSkin::inkAsh: return ShareCardTemplate::obsidianGold;
    case VersoSkin::vintageBrown: return ShareCardTemplate::cinnabarSeal;
    }
    // Reached only by a value outside the enumerators.
    return ShareCardTemplate::riceInk;
}

QString shareTemplateLogoAsset(ShareCardTemplate value)
{
    switch (value) {
    case ShareCardTemplate::riceInk:
    // These two templates share the ricePaper logo, so five templates use four assets.
    case ShareCardTemplate::cinnabarSeal: return skinBrandAsset(VersoSkin::ricePaper);
    case ShareCardTemplate::songCeladon: return skinBrandAsset(VersoSkin::celadonScroll);
    case ShareCardTemplate::obsidianGold: return skinBrandAsset(VersoSkin::inkAsh);
    case ShareCardTemplate::swissMinimal: return skinBrandAsset(VersoSkin::minimalStudy);
    }
    return skinBrandAsset(VersoSkin::ricePaper);
}

QString sharePresetShortLabel(SharePlatformPreset value)
{
    switch (value) {
    case SharePlatformPreset::xFacebook: return QStringLiteral("16:9");
    case SharePlatformPreset::xiaohongshuWechat: return QStringLiteral("3:4");
    case SharePlatformPreset::tiktokDouyin: return QStringLiteral("9:16");
    }
    // An out-of-range value gets an empty label.
    return {};
}

double sharePresetAspectRatio(SharePlatformPreset value)
{
    switch (value) {
    case SharePlatformPreset::xFacebook: return 16.0 / 9.0;
    case SharePlatformPreset::xiaohongshuWechat: return 0.75;
    case SharePlatformPreset::tiktokDouyin: return 0.5625;
    }
    // The fallback matches the 3:4 preset.
    return 0.75;
}

QString sharePresetLabel(SharePlatformPreset value, const QString &code, bool compact)
{
    // xFacebook always gets the short "16:9", compact or not.
    if (compact || value == SharePlatformPreset::xFacebook)
        return sharePresetShortLabel(value);
    // A prefix test, so "zh", "zh_CN" and "zh_TW" all choose Chinese; it is case-sensitive.
    const bool chinese = code.startsWith(QLatin1String("zh"));
    if (value == SharePlatformPreset::xiaohongshuWechat)
        return chinese ? QStringLiteral("3:4 竖卡") : QStringLiteral("3:4 Card");
    // Covers tiktokDouyin and any out-of-range value.
    return chinese ? QStringLiteral("9:16 竖屏") : QStringLiteral("9:16 Story");
}

QString sharePresetValueName(SharePlatformPreset value)
{
    return QLatin1String(kPresetNames[std::size_t(value)]);
}

std::optional<SharePlatformPreset> sharePresetFromName(const QString &name)
{
    for (SharePlatformPreset value : kAllSharePlatformPresets)
        if (sharePresetValueName(value) == name)
            return value;
    return std::nullopt;
}

} // namespace verso
