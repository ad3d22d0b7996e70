// Table S: settings texts.
#include "core/services/i18n/i18n_data.h"

namespace verso::i18n {

namespace {

// Every table in this file has the same eleven keys in the same order, from settings to close.
// Only zh-CN reads this simplified-character table.
constexpr std::u16string_view zhCnCodes[] = {u"zh-CN"};
// Texts keep full-width parentheses, as in followSystem.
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

// The only codes array with two entries: zh-TW and zh-HK share one traditional-character table, so
// any edit here reaches both.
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

// The English table. The key close is shown as "Done" here, not as a word for closing.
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

// ttsVoiceSetting keeps the Latin "Neural TTS" inside full-width parentheses.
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

// Korean uses half-width parentheses with a space before them, unlike the Chinese and Japanese
// tables.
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

// modeAuto reads as "System", as in English, while followSystem ends with "(Tự động)".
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

// modeAuto here is "Automatique", unlike the English "System". Accented letters sit directly in
// the UTF-16 literals, with no escapes.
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

// skinSetting is "Design-Stil"; hyphenated compounds such as "Neural-TTS-Stimme" stay within a
// single text.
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

// Spanish and Portuguese both use "Tema visual" for skinSetting, but they are separate tables with
// separate codes.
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

// The only code is the bare "pt"; no region-qualified code shares this table.
constexpr std::u16string_view ptCodes[] = {u"pt"};
constexpr TextEntry pt[] = {
    {u"settings", u"Configurações"},
    {u"languageSetting", u"Idioma de exibição"},
    {u"followSystem", u"Seguir idioma do sistema (automático)"},
    {u"appearanceSetting", u"Aparência"},
    {u"modeAuto", u"Sistema"},
    {u"modeLight", u"Claro"},
    {u"modeDark", u"Escuro"},
    {u"skinSetting", u"Tema visual"},
    {u"ttsVoiceSetting", u"Voz Neural TTS"},
    {u"poemVoiceLabel", u"Voz do poema original"},
    {u"close", u"Concluir"},
};

// close is "Fine", which is spelled like an English word; the text is Italian and belongs to this
// table only.
constexpr std::u16string_view itCodes[] = {u"it"};
constexpr TextEntry it[] = {
    {u"settings", u"Impostazioni"},
    {u"languageSetting", u"Lingua"},
    {u"followSystem", u"Segui la lingua di sistema (automatico)"},
    {u"appearanceSetting", u"Aspetto"},
    {u"modeAuto", u"Sistema"},
    {u"modeLight", u"Chiaro"},
    {u"modeDark", u"Scuro"},
    {u"skinSetting", u"Tema"},
    {u"ttsVoiceSetting", u"Voce Neural TTS"},
    {u"poemVoiceLabel", u"Voce della poesia originale"},
    {u"close", u"Fine"},
};

// Russian and Ukrainian share the close text "Готово" yet stay separate tables.
constexpr std::u16string_view ruCodes[] = {u"ru"};
constexpr TextEntry ru[] = {
    {u"settings", u"Настройки"},
    {u"languageSetting", u"Язык интерфейса"},
    {u"followSystem", u"Как в системе (авто)"},
    {u"appearanceSetting", u"Оформление"},
    {u"modeAuto", u"Системное"},
    {u"modeLight", u"Светлое"},
    {u"modeDark", u"Тёмное"},
    {u"skinSetting", u"Тема оформления"},
    {u"ttsVoiceSetting", u"Голос Neural TTS"},
    {u"poemVoiceLabel", u"Голос оригинала"},
    {u"close", u"Готово"},
};

// "uk" is listed as its own single-entry codes array, like every locale here except the
// traditional Chinese pair.
constexpr std::u16string_view ukCodes[] = {u"uk"};
constexpr TextEntry uk[] = {
    {u"settings", u"Налаштування"},
    {u"languageSetting", u"Мова інтерфейсу"},
    {u"followSystem", u"Як у системі (авто)"},
    {u"appearanceSetting", u"Вигляд"},
    {u"modeAuto", u"Системний"},
    {u"modeLight", u"Світлий"},
    {u"modeDark", u"Темний"},
    {u"skinSetting", u"Тема оформлення"},
    {u"ttsVoiceSetting", u"Голос Neural TTS"},
    {u"poemVoiceLabel", u"Голос оригіналу"},
    {u"close", u"Готово"},
};

// Polish diacritics, as in "Język", are stored directly in the UTF-16 literals like all other
// texts.
constexpr std::u16string_view plCodes[] = {u"pl"};
constexpr TextEntry pl[] = {
    {u"settings", u"Ustawienia"},
    {u"languageSetting", u"Język interfejsu"},
    {u"followSystem", u"Język systemu (automatycznie)"},
    {u"appearanceSetting", u"Wygląd"},
    {u"modeAuto", u"Systemowy"},
    {u"modeLight", u"Jasny"},
    {u"modeDark", u"Ciemny"},
    {u"skinSetting", u"Motyw"},
    {u"ttsVoiceSetting", u"Głos Neural TTS"},
    {u"poemVoiceLabel", u"Głos oryginalnego wiersza"},
    {u"close", u"Gotowe"},
};

// skinSetting is "Motiv", close to the Polish "Motyw", but each table is independent and editing
// one leaves the other as it is.
constexpr std::u16string_view csCodes[] = {u"cs"};
constexpr TextEntry cs[] = {
    {u"settings", u"Nastavení"},
    {u"languageSetting", u"Jazyk rozhraní"},
    {u"followSystem", u"Podle jazyka systému (automaticky)"},
    {u"appearanceSetting", u"Vzhled"},
    {u"modeAuto", u"Systém"},
    {u"modeLight", u"Světlý"},
    {u"modeDark", u"Tmavý"},
    {u"skinSetting", u"Motiv"},
    {u"ttsVoiceSetting", u"Hlas Neural TTS"},
    {u"poemVoiceLabel", u"Hlas původní básně"},
    {u"close", u"Hotovo"},
};

// languageSetting and appearanceSetting both begin with "Weergave", so those two rows read alike.
constexpr std::u16string_view nlCodes[] = {u"nl"};
constexpr TextEntry nl[] = {
    {u"settings", u"Instellingen"},
    {u"languageSetting", u"Weergavetaal"},
    {u"followSystem", u"Systeemtaal volgen (automatisch)"},
    {u"appearanceSetting", u"Weergave"},
    {u"modeAuto", u"Systeem"},
    {u"modeLight", u"Licht"},
    {u"modeDark", u"Donker"},
    {u"skinSetting", u"Thema"},
    {u"ttsVoiceSetting", u"Neural TTS-stem"},
    {u"poemVoiceLabel", u"Stem van het originele gedicht"},
    {u"close", u"Klaar"},
};

// Swedish, Danish and Norwegian texts differ by a few letters, but each has its own table and its
// own code.
constexpr std::u16string_view svCodes[] = {u"sv"};
constexpr TextEntry sv[] = {
    {u"settings", u"Inställningar"},
    {u"languageSetting", u"Visningsspråk"},
    {u"followSystem", u"Följ systemspråket (automatiskt)"},
    {u"appearanceSetting", u"Utseende"},
    {u"modeAuto", u"System"},
    {u"modeLight", u"Ljust"},
    {u"modeDark", u"Mörkt"},
    {u"skinSetting", u"Tema"},
    {u"ttsVoiceSetting", u"Neural TTS-röst"},
    {u"poemVoiceLabel", u"Röst för originaldikten"},
    {u"close", u"Klar"},
};

// The Danish table uses "Lyst" and "Mørkt" for the modes, as the Norwegian one does, and still
// keeps its own copy.
constexpr std::u16string_view daCodes[] = {u"da"};
constexpr TextEntry da[] = {
    {u"settings", u"Indstillinger"},
    {u"languageSetting", u"Visningssprog"},
    {u"followSystem", u"Følg systemsproget (automatisk)"},
    {u"appearanceSetting", u"Udseende"},
    {u"modeAuto", u"System"},
    {u"modeLight", u"Lyst"},
    {u"modeDark", u"Mørkt"},
    {u"skinSetting", u"Tema"},
    {u"ttsVoiceSetting", u"Neural TTS-stemme"},
    {u"poemVoiceLabel", u"Stemme til originaldigtet"},
    {u"close", u"Færdig"},
};

// The arrays are named no and noCodes; no is an ordinary identifier in C++, and the code it
// carries is "no".
constexpr std::u16string_view noCodes[] = {u"no"};
constexpr TextEntry no[] = {
    {u"settings", u"Innstillinger"},
    {u"languageSetting", u"Visningsspråk"},
    {u"followSystem", u"Følg systemspråket (automatisk)"},
    {u"appearanceSetting", u"Utseende"},
    {u"modeAuto", u"System"},
    {u"modeLight", u"Lyst"},
    {u"modeDark", u"Mørkt"},
    {u"skinSetting", u"Tema"},
    {u"ttsVoiceSetting", u"Neural TTS-stemme"},
    {u"poemVoiceLabel", u"Stemme for originaldiktet"},
    {u"close", u"Ferdig"},
};

// "Neural TTS -ääni" keeps a space before the hyphen; the text is stored exactly as written.
constexpr std::u16string_view fiCodes[] = {u"fi"};
constexpr TextEntry fi[] = {
    {u"settings", u"Asetukset"},
    {u"languageSetting", u"Näyttökieli"},
    {u"followSystem", u"Seuraa järjestelmän kieltä (automaattinen)"},
    {u"appearanceSetting", u"Ulkoasu"},
    {u"modeAuto", u"Järjestelmä"},
    {u"modeLight", u"Vaalea"},
    {u"modeDark", u"Tumma"},
    {u"skinSetting", u"Teema"},
    {u"ttsVoiceSetting", u"Neural TTS -ääni"},
    {u"poemVoiceLabel", u"Alkuperäisen runon ääni"},
    {u"close", u"Valmis"},
};

// Greek-script texts; only "Neural TTS" stays in Latin letters, as in most tables.
constexpr std::u16string_view elCodes[] = {u"el"};
constexpr TextEntry el[] = {
    {u"settings", u"Ρυθμίσεις"},
    {u"languageSetting", u"Γλώσσα εμφάνισης"},
    {u"followSystem", u"Γλώσσα συστήματος (αυτόματα)"},
    {u"appearanceSetting", u"Εμφάνιση"},
    {u"modeAuto", u"Σύστημα"},
    {u"modeLight", u"Φωτεινό"},
    {u"modeDark", u"Σκούρο"},
    {u"skinSetting", u"Θέμα"},
    {u"ttsVoiceSetting", u"Φωνή Neural TTS"},
    {u"poemVoiceLabel", u"Φωνή πρωτότυπου ποιήματος"},
    {u"close", u"Τέλος"},
};

// Turkish texts use title case, as in "Görüntüleme Dili", as the English table does.
constexpr std::u16string_view trCodes[] = {u"tr"};
constexpr TextEntry tr[] = {
    {u"settings", u"Ayarlar"},
    {u"languageSetting", u"Görüntüleme Dili"},
    {u"followSystem", u"Sistem Dilini Kullan (Otomatik)"},
    {u"appearanceSetting", u"Görünüm"},
    {u"modeAuto", u"Sistem"},
    {u"modeLight", u"Açık"},
    {u"modeDark", u"Koyu"},
    {u"skinSetting", u"Tema"},
    {u"ttsVoiceSetting", u"Neural TTS Sesi"},
    {u"poemVoiceLabel", u"Orijinal Şiir Sesi"},
    {u"close", u"Bitti"},
};

// The first of four right-to-left tables (ar, fa, he, ur). Texts that embed "Neural TTS" mix
// directions and are laid out by bidirectional text rules when drawn.
constexpr std::u16string_view arCodes[] = {u"ar"};
constexpr TextEntry ar[] = {
    {u"settings", u"الإعدادات"},
    {u"languageSetting", u"لغة العرض"},
    {u"followSystem", u"اتباع لغة النظام (تلقائي)"},
    {u"appearanceSetting", u"المظهر"},
    {u"modeAuto", u"النظام"},
    {u"modeLight", u"فاتح"},
    {u"modeDark", u"داكن"},
    {u"skinSetting", u"سمة الواجهة"},
    {u"ttsVoiceSetting", u"صوت القراءة (Neural TTS)"},
    {u"poemVoiceLabel", u"صوت القصيدة الأصلية"},
    {u"close", u"تم"},
};

// The Persian table; ttsVoiceSetting puts "Neural TTS" after the Persian word, without
// parentheses.
constexpr std::u16string_view faCodes[] = {u"fa"};
constexpr TextEntry fa[] = {
    {u"settings", u"تنظیمات"},
    {u"languageSetting", u"زبان نمایش"},
    {u"followSystem", u"پیروی از زبان سیستم (خودکار)"},
    {u"appearanceSetting", u"ظاهر"},
    {u"modeAuto", u"سیستم"},
    {u"modeLight", u"روشن"},
    {u"modeDark", u"تیره"},
    {u"skinSetting", u"پوسته"},
    {u"ttsVoiceSetting", u"صدای Neural TTS"},
    {u"poemVoiceLabel", u"صدای شعر اصلی"},
    {u"close", u"تمام"},
};

// The Hebrew table; its texts carry no Latin parentheses, and only ttsVoiceSetting embeds Latin
// letters.
constexpr std::u16string_view heCodes[] = {u"he"};
constexpr TextEntry he[] = {
    {u"settings", u"הגדרות"},
    {u"languageSetting", u"שפת התצוגה"},
    {u"followSystem", u"לפי שפת המערכת (אוטומטי)"},
    {u"appearanceSetting", u"מראה"},
    {u"modeAuto", u"מערכת"},
    {u"modeLight", u"בהיר"},
    {u"modeDark", u"כהה"},
    {u"skinSetting", u"ערכת עיצוב"},
    {u"ttsVoiceSetting", u"קול Neural TTS"},
    {u"poemVoiceLabel", u"קול השיר המקורי"},
    {u"close", u"סיום"},
};

// The Urdu table; ttsVoiceSetting puts "Neural TTS" first, so the line starts with left-to-right
// text inside a right-to-left string.
constexpr std::u16string_view urCodes[] = {u"ur"};
constexpr TextEntry ur[] = {
    {u"settings", u"ترتیبات"},
    {u"languageSetting", u"ڈسپلے کی زبان"},
    {u"followSystem", u"سسٹم کی زبان (خودکار)"},
    {u"appearanceSetting", u"ظاہری شکل"},
    {u"modeAuto", u"سسٹم"},
    {u"modeLight", u"ہلکا"},
    {u"modeDark", u"گہرا"},
    {u"skinSetting", u"تھیم"},
    {u"ttsVoiceSetting", u"Neural TTS آواز"},
    {u"poemVoiceLabel", u"اصل نظم کی آواز"},
    {u"close", u"ہو گیا"},
};

// Devanagari texts; hi and ur use different scripts, each in its own table.
constexpr std::u16string_view hiCodes[] = {u"hi"};
constexpr TextEntry hi[] = {
    {u"settings", u"सेटिंग्स"},
    {u"languageSetting", u"प्रदर्शन भाषा"},
    {u"followSystem", u"सिस्टम भाषा का पालन करें (स्वचालित)"},
    {u"appearanceSetting", u"रूप"},
    {u"modeAuto", u"सिस्टम"},
    {u"modeLight", u"हल्का"},
    {u"modeDark", u"गहरा"},
    {u"skinSetting", u"थीम"},
    {u"ttsVoiceSetting", u"Neural TTS आवाज़"},
    {u"poemVoiceLabel", u"मूल कविता की आवाज़"},
    {u"close", u"हो गया"},
};

// Bengali texts, with the same eleven keys in the same order as every other table.
constexpr std::u16string_view bnCodes[] = {u"bn"};
constexpr TextEntry bn[] = {
    {u"settings", u"সেটিংস"},
    {u"languageSetting", u"প্রদর্শনের ভাষা"},
    {u"followSystem", u"সিস্টেমের ভাষা অনুসরণ (স্বয়ংক্রিয়)"},
    {u"appearanceSetting", u"চেহারা"},
    {u"modeAuto", u"সিস্টেম"},
    {u"modeLight", u"হালকা"},
    {u"modeDark", u"গাঢ়"},
    {u"skinSetting", u"থিম"},
    {u"ttsVoiceSetting", u"Neural TTS কণ্ঠ"},
    {u"poemVoiceLabel", u"মূল কবিতার কণ্ঠ"},
    {u"close", u"সম্পন্ন"},
};

// Thai writes no spaces between words; only "Neural TTS" keeps its own spaces inside the text.
constexpr std::u16string_view thCodes[] = {u"th"};
constexpr TextEntry th[] = {
    {u"settings", u"การตั้งค่า"},
    {u"languageSetting", u"ภาษาที่แสดง"},
    {u"followSystem", u"ตามภาษาของระบบ (อัตโนมัติ)"},
    {u"appearanceSetting", u"รูปลักษณ์"},
    {u"modeAuto", u"ระบบ"},
    {u"modeLight", u"สว่าง"},
    {u"modeDark", u"มืด"},
    {u"skinSetting", u"ธีม"},
    {u"ttsVoiceSetting", u"เสียง Neural TTS"},
    {u"poemVoiceLabel", u"เสียงอ่านบทกวีต้นฉบับ"},
    {u"close", u"เสร็จสิ้น"},
};

// Burmese-script texts; parentheses in followSystem are half-width with a preceding space.
constexpr std::u16string_view myCodes[] = {u"my"};
constexpr TextEntry my[] = {
    {u"settings", u"ဆက်တင်များ"},
    {u"languageSetting", u"ပြသမည့်ဘာသာစကား"},
    {u"followSystem", u"စနစ်ဘာသာစကားအတိုင်း (အလိုအလျောက်)"},
    {u"appearanceSetting", u"အသွင်အပြင်"},
    {u"modeAuto", u"စနစ်"},
    {u"modeLight", u"အလင်း"},
    {u"modeDark", u"အမှောင်"},
    {u"skinSetting", u"အပြင်အဆင်"},
    {u"ttsVoiceSetting", u"Neural TTS အသံ"},
    {u"poemVoiceLabel", u"မူရင်းကဗျာအသံ"},
    {u"close", u"ပြီးပါပြီ"},
};

// Malay and Indonesian share texts such as "Selesai" and "Gelap" but have separate codes arrays
// and tables.
constexpr std::u16string_view msCodes[] = {u"ms"};
constexpr TextEntry ms[] = {
    {u"settings", u"Tetapan"},
    {u"languageSetting", u"Bahasa Paparan"},
    {u"followSystem", u"Ikut Bahasa Sistem (Auto)"},
    {u"appearanceSetting", u"Penampilan"},
    {u"modeAuto", u"Sistem"},
    {u"modeLight", u"Cerah"},
    {u"modeDark", u"Gelap"},
    {u"skinSetting", u"Tema"},
    {u"ttsVoiceSetting", u"Suara Neural TTS"},
    {u"poemVoiceLabel", u"Suara Puisi Asal"},
    {u"close", u"Selesai"},
};

// The arrays are named id and idCodes; inside this unnamed namespace the names collide with
// nothing outside the file.
constexpr std::u16string_view idCodes[] = {u"id"};
constexpr TextEntry id[] = {
    {u"settings", u"Pengaturan"},
    {u"languageSetting", u"Bahasa Tampilan"},
    {u"followSystem", u"Ikuti Bahasa Sistem (Otomatis)"},
    {u"appearanceSetting", u"Tampilan"},
    {u"modeAuto", u"Sistem"},
    {u"modeLight", u"Terang"},
    {u"modeDark", u"Gelap"},
    {u"skinSetting", u"Tema"},
    {u"ttsVoiceSetting", u"Suara Neural TTS"},
    {u"poemVoiceLabel", u"Suara Puisi Asli"},
    {u"close", u"Selesai"},
};

// The Tagalog table, the last one declared and the last in sTables.
constexpr std::u16string_view tlCodes[] = {u"tl"};
constexpr TextEntry tl[] = {
    {u"settings", u"Mga Setting"},
    {u"languageSetting", u"Wika ng Display"},
    {u"followSystem", u"Sundin ang Wika ng System (Awtomatiko)"},
    {u"appearanceSetting", u"Itsura"},
    {u"modeAuto", u"System"},
    {u"modeLight", u"Maliwanag"},
    {u"modeDark", u"Madilim"},
    {u"skinSetting", u"Tema"},
    {u"ttsVoiceSetting", u"Boses ng Neural TTS"},
    {u"poemVoiceLabel", u"Boses ng Orihinal na Tula"},
    {u"close", u"Tapos"},
};

} // namespace

std::span<const TextTable> sTables()
{
    // Static storage lets the returned span outlive the call. There are 33 tables in declaration
    // order, zh-CN first; each pairs a codes array with its entries, so 34 codes are covered.
    static constexpr TextTable tables[] = {
        {zhCnCodes, zhCn},
        {zhHantCodes, zhHant},
        {enCodes, en},
        {jaCodes, ja},
        {koCodes, ko},
        {viCodes, vi},
        {frCodes, fr},
        {deCodes, de},
        {esCodes, es},
        {ptCodes, pt},
        {itCodes, it},
        {ruCodes, ru},
        {ukCodes, uk},
        {plCodes, pl},
        {csCodes, cs},
        {nlCodes, nl},
        {svCodes, sv},
        {daCodes, da},
        {noCodes, no},
        {fiCodes, fi},
        {elCodes, el},
        {trCodes, tr},
        {arCodes, ar},
        {faCodes, fa},
        {heCodes, he},
        {urCodes, ur},
        {hiCodes, hi},
        {bnCodes, bn},
        {thCodes, th},
        {myCodes, my},
        {msCodes, ms},
        {idCodes, id},
        {tlCodes, tl},
    };
    // The array converts to a span over all 33 tables; neither the array nor the span is copied
    // per call.
    return tables;
}

} // namespace verso::i18n
