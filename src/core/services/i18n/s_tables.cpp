// Table S: settings texts.
#include "core/services/i18n/i18n_data.h"

namespace verso::i18n {

namespace {

constexpr std::u16string_view zhCnCodes[] = {u"zh-CN"};
constexpr TextEntry zhCn[] = {
    {u"settings", u"设置"},
    {u"languageSetting", u"显示语言"},
    {u"followSystem", u"跟随系统语言（自动）"},
    {u"appearanceSetting", u"外观模式"},
    {u"modeAuto", u"跟随系统"},
    {u"modeLight", u"浅色模式"},
    {u"modeDark", u"深色模式"},
    {u"skinSetting", u"主题皮肤"},
    {u"ttsVoiceSetting", u"TTS 朗读音色"},
    {u"poemVoiceLabel", u"原诗朗读女声（Neural）"},
    {u"close", u"完成"},
};

constexpr std::u16string_view zhHantCodes[] = {u"zh-TW", u"zh-HK"};
constexpr TextEntry zhHant[] = {
    {u"settings", u"設定"},
    {u"languageSetting", u"顯示語言"},
    {u"followSystem", u"跟隨系統語言（自動）"},
    {u"appearanceSetting", u"外觀模式"},
    {u"modeAuto", u"跟隨系統"},
    {u"modeLight", u"淺色模式"},
    {u"modeDark", u"深色模式"},
    {u"skinSetting", u"主題皮膚"},
    {u"ttsVoiceSetting", u"TTS 朗讀音色"},
    {u"poemVoiceLabel", u"原詩朗讀女聲（Neural）"},
    {u"close", u"完成"},
};

constexpr std::u16string_view enCodes[] = {u"en"};
constexpr TextEntry en[] = {
    {u"settings", u"Settings"},
    {u"languageSetting", u"Display Language"},
    {u"followSystem", u"Follow System Language (Auto)"},
    {u"appearanceSetting", u"Appearance"},
    {u"modeAuto", u"System"},
    {u"modeLight", u"Light"},
    {u"modeDark", u"Dark"},
    {u"skinSetting", u"Theme Skin"},
    {u"ttsVoiceSetting", u"Neural TTS Voice"},
    {u"poemVoiceLabel", u"Original Poem Voice"},
    {u"close", u"Done"},
};

constexpr std::u16string_view deCodes[] = {u"de"};
constexpr TextEntry de[] = {
    {u"settings", u"Einstellungen"},
    {u"languageSetting", u"Anzeigesprache"},
    {u"followSystem", u"Systemsprache folgen (Automatisch)"},
    {u"appearanceSetting", u"Erscheinungsbild"},
    {u"modeAuto", u"System"},
    {u"modeLight", u"Hell"},
    {u"modeDark", u"Dunkel"},
    {u"skinSetting", u"Design-Stil"},
    {u"ttsVoiceSetting", u"Neural-TTS-Stimme"},
    {u"poemVoiceLabel", u"Stimme für Originalgedicht"},
    {u"close", u"Fertig"},
};

constexpr std::u16string_view jaCodes[] = {u"ja"};
constexpr TextEntry ja[] = {
    {u"settings", u"設定"},
    {u"languageSetting", u"表示言語"},
    {u"followSystem", u"システム言語に従う（自動）"},
    {u"appearanceSetting", u"外観モード"},
    {u"modeAuto", u"システム"},
    {u"modeLight", u"ライト"},
    {u"modeDark", u"ダーク"},
    {u"skinSetting", u"テーマスキン"},
    {u"ttsVoiceSetting", u"音声読み上げ（Neural TTS）"},
    {u"poemVoiceLabel", u"原詩の読み上げ音声"},
    {u"close", u"完了"},
};

constexpr std::u16string_view koCodes[] = {u"ko"};
constexpr TextEntry ko[] = {
    {u"settings", u"설정"},
    {u"languageSetting", u"표시 언어"},
    {u"followSystem", u"시스템 언어 따르기 (자동)"},
    {u"appearanceSetting", u"화면 모드"},
    {u"modeAuto", u"시스템"},
    {u"modeLight", u"라이트"},
    {u"modeDark", u"다크"},
    {u"skinSetting", u"테마 스킨"},
    {u"ttsVoiceSetting", u"음성 낭독 (Neural TTS)"},
    {u"poemVoiceLabel", u"원시 낭독 음성"},
    {u"close", u"완료"},
};

constexpr std::u16string_view viCodes[] = {u"vi"};
constexpr TextEntry vi[] = {
    {u"settings", u"Cài đặt"},
    {u"languageSetting", u"Ngôn ngữ hiển thị"},
    {u"followSystem", u"Theo ngôn ngữ hệ thống (Tự động)"},
    {u"appearanceSetting", u"Giao diện"},
    {u"modeAuto", u"Hệ thống"},
    {u"modeLight", u"Sáng"},
    {u"modeDark", u"Tối"},
    {u"skinSetting", u"Chủ đề màu sắc"},
    {u"ttsVoiceSetting", u"Giọng đọc Neural TTS"},
    {u"poemVoiceLabel", u"Giọng đọc nguyên tác"},
    {u"close", u"Xong"},
};

constexpr std::u16string_view esCodes[] = {u"es"};
constexpr TextEntry es[] = {
    {u"settings", u"Ajustes"},
    {u"languageSetting", u"Idioma"},
    {u"followSystem", u"Idioma del sistema (Automático)"},
    {u"appearanceSetting", u"Apariencia"},
    {u"modeAuto", u"Automático"},
    {u"modeLight", u"Claro"},
    {u"modeDark", u"Oscuro"},
    {u"skinSetting", u"Tema visual"},
    {u"ttsVoiceSetting", u"Voz Neural TTS"},
    {u"poemVoiceLabel", u"Voz del poema original"},
    {u"close", u"Listo"},
};

constexpr std::u16string_view frCodes[] = {u"fr"};
constexpr TextEntry fr[] = {
    {u"settings", u"Paramètres"},
    {u"languageSetting", u"Langue"},
    {u"followSystem", u"Langue du système (Auto)"},
    {u"appearanceSetting", u"Apparence"},
    {u"modeAuto", u"Automatique"},
    {u"modeLight", u"Clair"},
    {u"modeDark", u"Sombre"},
    {u"skinSetting", u"Thème"},
    {u"ttsVoiceSetting", u"Voix Neural TTS"},
    {u"poemVoiceLabel", u"Voix du poème original"},
    {u"close", u"Terminer"},
};

} // namespace

std::span<const TextTable> sTables()
{
    static constexpr TextTable tables[] = {
        {zhCnCodes, zhCn},
        {zhHantCodes, zhHant},
        {enCodes, en},
        {deCodes, de},
        {jaCodes, ja},
        {koCodes, ko},
        {viCodes, vi},
        {esCodes, es},
        {frCodes, fr},
    };
    return tables;
}

} // namespace verso::i18n
