#pragma once
// The poster's colour templates and the platform presets (the poster's proportion), as
// constant tables. Colours are ARGB words; the painter turns them into QColor.
#include "core/theme/app_themes.h"

#include <QString>
#include <array>
#include <optional>

namespace verso {

// In chip order.
enum class ShareCardTemplate { riceInk = 0, songCeladon = 1, cinnabarSeal = 2, obsidianGold = 3, swissMinimal = 4 };

inline constexpr std::array<ShareCardTemplate, 5> kAllShareCardTemplates = {
    ShareCardTemplate::riceInk, ShareCardTemplate::songCeladon, ShareCardTemplate::cinnabarSeal,
    ShareCardTemplate::obsidianGold, ShareCardTemplate::swissMinimal};

struct ShareTemplateColors {
    Argb paperColor = 0;
    Argb panelColor = 0;
    Argb inkColor = 0;
    Argb mutedInkColor = 0;
    Argb sealColor = 0;
};

const ShareTemplateColors &shareTemplateColors(ShareCardTemplate value);
// "t0" ... "t4": the template's key in the share string table.
QString shareTemplateLabelKey(ShareCardTemplate value);
// ShareI18n::t(code, labelKey).
QString shareTemplateLabel(ShareCardTemplate value, const QString &code);
// "riceInk", "songCeladon", ...
QString shareTemplateValueName(ShareCardTemplate value);
std::optional<ShareCardTemplate> shareTemplateFromName(const QString &name);
// The template a dialog opens with for the screen's skin.
ShareCardTemplate shareTemplateForSkin(VersoSkin skin);
// The brand logo drawn on the poster ("assets/brand/verso_logo_<skin>.webp").
QString shareTemplateLogoAsset(ShareCardTemplate value);

// In chip order.
enum class SharePlatformPreset { xFacebook = 0, xiaohongshuWechat = 1, tiktokDouyin = 2 };

inline constexpr std::array<SharePlatformPreset, 3> kAllSharePlatformPresets = {
    SharePlatformPreset::xFacebook, SharePlatformPreset::xiaohongshuWechat,
    SharePlatformPreset::tiktokDouyin};

// "16:9", "3:4", "9:16".
QString sharePresetShortLabel(SharePlatformPreset value);
// Width / height: 16/9, 0.75, 0.5625.
double sharePresetAspectRatio(SharePlatformPreset value);
// The chip label: the short label when compact, else a longer one (Chinese for "zh*").
QString sharePresetLabel(SharePlatformPreset value, const QString &code, bool compact);
// "xFacebook", "xiaohongshuWechat", "tiktokDouyin".
QString sharePresetValueName(SharePlatformPreset value);
std::optional<SharePlatformPreset> sharePresetFromName(const QString &name);

} // namespace verso
