// The share card's rules without pixels: long poems, the capped translation, pixel
// ratios, file names and the share folder, links, string tables, the opening rules and
// the dialog state's actions on a manual clock.
#include "core/services/service_endpoints.h"
#include "core/share/share_card_state.h"
#include "core/share/share_export.h"
#include "core/share/share_i18n.h"
#include "core/share/share_link.h"
#include "core/share/share_poster_content.h"
#include "core/share/share_poster_metrics.h"
#include "core/state/clock.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace verso;

namespace {

QStringList linesOf(int count, int unitsEach)
{
    return QStringList(count, QString(unitsEach, QChar(u'月')));
}

TEST(ShareRules, LongPoemIsMoreThanEightLinesOrNinetySixUnits)
{
    struct Case {
        const char *name;
        QStringList lines;
        bool longPoem;
    } cases[] = {
        {"8 lines, 96 units", linesOf(8, 12), false},
        {"9 lines", linesOf(9, 5), true},
        {"8 lines, 97 units", linesOf(7, 12) << QString(13, QChar(u'月')), true},
        {"one line of 97", linesOf(1, 97), true},
        {"empty", {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isLongSharePoem(c.lines), c.longPoem);
    }
}

TEST(ShareRules, TranslationIsCappedByPoemLength)
{
    const QString ell = QStringLiteral("…");
    struct Case {
        const char *name;
        QString text;
        bool longPoem;
        QString expected;
    } cases[] = {
        {"150 stays whole", QString(150, u'a'), false, QString(150, u'a')},
        {"151 keeps 148", QString(151, u'a'), false, QString(148, u'a') + ell},
        {"the kept part is trimmed", QString(140, u'a') + QString(20, u' '), false, QString(140, u'a') + ell},
        {"long: 360 stays", QString(360, u'b'), true, QString(360, u'b')},
        {"long: 361 keeps 358", QString(361, u'b'), true, QString(358, u'b') + ell},
        {"a surrogate pair is never split", QString(147, u'c') + QStringLiteral("😀") + QString(10, u'c'), false,
         QString(147, u'c') + ell},
        {"empty", QString(), false, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(capShareTranslation(c.text, c.longPoem), c.expected);
    }
}

TEST(ShareRules, PixelRatioFollowsPosterHeight)
{
    const std::pair<double, double> cases[] = {
        {4000, 2.5}, {1500, 2.0}, {1000, 3.0}, {3500, 2.5}, {3000, 2.0},
        {1200, 3.0}, {1201, 2.0}, {5000, 2.0}, {6000, 10000.0 / 6000}, {9000, 1.2}, {20000, 1.2},
    };
    for (const auto &[height, ratio] : cases) {
        SCOPED_TRACE(height);
        EXPECT_DOUBLE_EQ(sharePixelRatio(height), ratio);
    }
}

TEST(ShareRules, FileNameKeepsOnlySafeCharacters)
{
    struct Case {
        QString poem, locale;
        bool longPoem;
        SharePlatformPreset preset;
        QString expected;
    } cases[] = {
        {"jingyesi-libai", "zh-cn", false, SharePlatformPreset::xiaohongshuWechat,
         "Verso_jingyesi-libai_zh-cn_xiaohongshuWechat.png"},
        {"a_b", "en", false, SharePlatformPreset::xFacebook, "Verso_a_b_en_xFacebook.png"},
        {"pipaxing", "ar", true, SharePlatformPreset::tiktokDouyin, "Verso_pipaxing_ar_scroll.png"},
        {"../../etc/passwd", "en", false, SharePlatformPreset::tiktokDouyin,
         "Verso_______etc_passwd_en_tiktokDouyin.png"},
        {"静夜思 😀", "zh/cn", false, SharePlatformPreset::xFacebook, "Verso_______zh_cn_xFacebook.png"},
        {"a\\b:c", "..", true, SharePlatformPreset::xFacebook, "Verso_a_b_c____scroll.png"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.poem.toStdString());
        EXPECT_EQ(shareFileName(c.poem, c.locale, c.longPoem, c.preset), c.expected);
    }
}

TEST(ShareRules, UnsafeSlugCannotLeaveTheShareFolder)
{
    QTemporaryDir documents;
    ASSERT_TRUE(documents.isValid());
    for (const QString &slug : {QStringLiteral("../../outside"), QStringLiteral("/etc/x"), QStringLiteral("..")}) {
        SCOPED_TRACE(slug.toStdString());
        const ShareSaveResult saved = saveSharePng(QByteArrayLiteral("png"),
                                                   shareFileName(slug, QStringLiteral("en"), false,
                                                                 SharePlatformPreset::xFacebook),
                                                   documents.path());
        ASSERT_TRUE(saved.ok()) << saved.error.toStdString();
        EXPECT_EQ(QFileInfo(saved.filePath).absolutePath(),
                  QDir(documents.path()).filePath(QStringLiteral("Verso_Shares")));
    }
    // A name that is not a plain file name is refused outright.
    for (const QString &name : {QStringLiteral("../x.png"), QStringLiteral("a/b.png"), QStringLiteral(".."),
                                QStringLiteral("")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(saveSharePng(QByteArrayLiteral("png"), name, documents.path()).ok());
    }
    EXPECT_EQ(QDir(documents.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Verso_Shares")});
}

TEST(ShareRules, SaveCreatesTheFolderAndReplacesAnOldFile)
{
    QTemporaryDir documents;
    const QString nested = QDir(documents.path()).filePath(QStringLiteral("not/yet"));
    ASSERT_TRUE(saveSharePng(QByteArrayLiteral("first"), QStringLiteral("a.png"), nested).ok());
    const ShareSaveResult second = saveSharePng(QByteArrayLiteral("second"), QStringLiteral("a.png"), nested);
    ASSERT_TRUE(second.ok()) << second.error.toStdString();
    EXPECT_EQ(second.filePath, QDir::toNativeSeparators(nested + QStringLiteral("/Verso_Shares/a.png")));
    QFile file(second.filePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArrayLiteral("second"));
    EXPECT_EQ(shareSavedStatus(second.filePath), QStringLiteral("已保存至本地并调用系统分享：") + second.filePath);
}

TEST(ShareRules, UnwritableDocumentsFolderIsAnError)
{
    QTemporaryDir documents;
    // A file where the share folder should be: the folder cannot be made, whoever runs this.
    QFile blocker(QDir(documents.path()).filePath(QStringLiteral("Verso_Shares")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const ShareSaveResult saved = saveSharePng(QByteArrayLiteral("png"), QStringLiteral("a.png"), documents.path());
    EXPECT_FALSE(saved.ok());
    EXPECT_TRUE(saved.error.contains(QStringLiteral("Verso_Shares"))) << saved.error.toStdString();
    EXPECT_TRUE(shareExportErrorStatus(saved.error).startsWith(QStringLiteral("Export error: ")));
}

TEST(ShareRules, LinkComesFromTheServiceOrigin)
{
    struct Case {
        const char *base;
        const char *url;
        const char *shortUrl;
    } cases[] = {
        {"http://127.0.0.1:8765", "http://127.0.0.1:8765/zh-cn/poems/jingyesi-libai/",
         "127.0.0.1:8765/zh-cn/poems/jingyesi-libai"},
        {"https://verso.example", "https://verso.example/zh-cn/poems/jingyesi-libai/",
         "verso.example/zh-cn/poems/jingyesi-libai"},
        {"https://verso.example:443/", "https://verso.example/zh-cn/poems/jingyesi-libai/",
         "verso.example/zh-cn/poems/jingyesi-libai"},
        {"https://verso.example:8443/base", "https://verso.example:8443/zh-cn/poems/jingyesi-libai/",
         "verso.example:8443/zh-cn/poems/jingyesi-libai"},
        {"http://[::1]:9000", "http://[::1]:9000/zh-cn/poems/jingyesi-libai/", "[::1]:9000/zh-cn/poems/jingyesi-libai"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.base);
        const QString base = QString::fromLatin1(c.base);
        EXPECT_EQ(shareUrlFor(base, QStringLiteral("zh-cn"), QStringLiteral("jingyesi-libai")), QLatin1String(c.url));
        EXPECT_EQ(displayShortUrlFor(base, QStringLiteral("zh-cn"), QStringLiteral("jingyesi-libai")),
                  QLatin1String(c.shortUrl));
    }
    // A slug is one path segment whatever it holds.
    EXPECT_EQ(shareUrlFor(QStringLiteral("https://v.example"), QStringLiteral("en"), QStringLiteral("a/../b c")),
              QStringLiteral("https://v.example/en/poems/a%2F..%2Fb%20c/"));
}

TEST(ShareRules, StringTableCoversItsLocalesAndFallsBackToEnglish)
{
    const QStringList expected = QString::fromLatin1(
        "zh-CN zh-TW zh-HK ja ko vi fr de es pt it ru uk ar th ms id nl pl tr sv el cs hi bn fa he my tl en")
        .split(QLatin1Char(' '));
    EXPECT_EQ(ShareI18n::locales(), expected);
    for (const QString &code : expected)
        for (const QString &key : ShareI18n::keys()) {
            SCOPED_TRACE(QString(code + QLatin1Char(' ') + key).toStdString());
            EXPECT_FALSE(ShareI18n::t(code, key).isEmpty());
            EXPECT_NE(ShareI18n::t(code, key), key);
        }
    for (const char *code : {"ur", "da", "fi", "no", "xx"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(ShareI18n::t(QLatin1String(code), QStringLiteral("copy")), QStringLiteral("Copy Link"));
        EXPECT_EQ(ShareI18n::t(QLatin1String(code), QStringLiteral("save")), QStringLiteral("Save / Share PNG"));
    }
    EXPECT_EQ(ShareI18n::t(QStringLiteral("zh-HK"), QStringLiteral("t2")), QStringLiteral("硃砂印章"));
    EXPECT_EQ(ShareI18n::t(QStringLiteral("zh-TW"), QStringLiteral("copied")), QStringLiteral("已複製"));
    EXPECT_EQ(ShareI18n::t(QStringLiteral("ar"), QStringLiteral("scan")), QStringLiteral("امسح للاستماع بـ 30 لغة"));
    EXPECT_EQ(ShareI18n::t(QStringLiteral("en"), QStringLiteral("nope")), QStringLiteral("nope"));
    EXPECT_EQ(shareTemplateLabel(ShareCardTemplate::swissMinimal, QStringLiteral("en")), QStringLiteral("Minimal Ivory"));
}

TEST(ShareRules, PresetAndTemplateTables)
{
    struct PresetCase {
        SharePlatformPreset preset;
        double ratio;
        const char *zh, *en, *compact;
    } presets[] = {
        {SharePlatformPreset::xFacebook, 16.0 / 9.0, "16:9", "16:9", "16:9"},
        {SharePlatformPreset::xiaohongshuWechat, 0.75, "3:4 竖卡", "3:4 Card", "3:4"},
        {SharePlatformPreset::tiktokDouyin, 0.5625, "9:16 竖屏", "9:16 Story", "9:16"},
    };
    for (const PresetCase &c : presets) {
        SCOPED_TRACE(c.en);
        EXPECT_DOUBLE_EQ(sharePresetAspectRatio(c.preset), c.ratio);
        EXPECT_EQ(sharePresetLabel(c.preset, QStringLiteral("zh-HK"), false), QString::fromUtf8(c.zh));
        EXPECT_EQ(sharePresetLabel(c.preset, QStringLiteral("en"), false), QString::fromUtf8(c.en));
        EXPECT_EQ(sharePresetLabel(c.preset, QStringLiteral("zh-CN"), true), QString::fromUtf8(c.compact));
        EXPECT_EQ(sharePresetFromName(sharePresetValueName(c.preset)), c.preset);
    }
    const std::pair<VersoSkin, ShareCardTemplate> bySkin[] = {
        {VersoSkin::ricePaper, ShareCardTemplate::riceInk},
        {VersoSkin::minimalStudy, ShareCardTemplate::swissMinimal},
        {VersoSkin::celadonScroll, ShareCardTemplate::songCeladon},
        {VersoSkin::inkAsh, ShareCardTemplate::obsidianGold},
        {VersoSkin::vintageBrown, ShareCardTemplate::cinnabarSeal},
    };
    for (const auto &[skin, value] : bySkin) {
        SCOPED_TRACE(skinValueName(skin).toStdString());
        EXPECT_EQ(shareTemplateForSkin(skin), value);
        EXPECT_EQ(shareTemplateFromName(shareTemplateValueName(value)), value);
    }
    EXPECT_EQ(shareTemplateColors(ShareCardTemplate::obsidianGold).mutedInkColor, 0xB8F3EFE6u);
    EXPECT_EQ(shareTemplateLogoAsset(ShareCardTemplate::cinnabarSeal),
              QStringLiteral("assets/brand/verso_logo_ricePaper.webp"));
    EXPECT_FALSE(sharePresetFromName(QStringLiteral("square")));
}

TEST(ShareRules, MetricsByMode)
{
    const SharePosterMetrics landscape = sharePosterMetrics(SharePosterMode::landscape, false);
    EXPECT_EQ(landscape.bodyLayoutWidth, 520);
    EXPECT_EQ(landscape.character, 18);
    EXPECT_EQ(landscape.translationMaxLines, 2);
    const SharePosterMetrics portrait = sharePosterMetrics(SharePosterMode::portrait, false);
    EXPECT_EQ(portrait.bodyLayoutWidth, 400);
    EXPECT_EQ(portrait.character, 20.5);
    EXPECT_EQ(portrait.translationMaxLines, 4);
    const SharePosterMetrics scrollCompact = sharePosterMetrics(SharePosterMode::longScroll, true);
    EXPECT_EQ(scrollCompact.character, 13.5);
    EXPECT_EQ(scrollCompact.qrSide, 42);
    EXPECT_EQ(scrollCompact.innerPadX, 10);
    EXPECT_EQ(sharePosterMetrics(SharePosterMode::landscape, false).innerPadX, 20);
    EXPECT_EQ(sharePosterMode(true, SharePlatformPreset::xFacebook), SharePosterMode::longScroll);
    EXPECT_EQ(sharePosterMode(false, SharePlatformPreset::xFacebook), SharePosterMode::landscape);
    EXPECT_EQ(sharePosterMode(false, SharePlatformPreset::tiktokDouyin), SharePosterMode::portrait);

    // The card keeps its preset's proportion in any window.
    for (const QSizeF window : {QSizeF(1280, 820), QSizeF(480, 800), QSizeF(900, 600)})
        for (SharePlatformPreset preset : kAllSharePlatformPresets) {
            const QSizeF card = shareCardPosterSize(window, preset);
            ASSERT_GT(card.height(), 0);
            EXPECT_NEAR(card.width() / card.height(), sharePresetAspectRatio(preset), 1e-9);
            EXPECT_LE(card.width(), shareDialogSize(window).width());
        }
}

CharLexicon smallLexicon()
{
    QHash<QString, QStringList> entries;
    entries.insert(QStringLiteral("床"), {QStringLiteral("chuáng"), QStringLiteral("ㄔㄨㄤˊ"), QStringLiteral("cong4"),
                                         QStringLiteral("IDD"), QStringLiteral("ID")});
    entries.insert(QStringLiteral("前"), {QStringLiteral("qián"), QStringLiteral("ㄑㄧㄢˊ"), QStringLiteral("cin4"),
                                         QStringLiteral("TBLN"), QStringLiteral("TN")});
    return CharLexicon(entries);
}

Poem smallPoem()
{
    Poem poem;
    poem.id = QStringLiteral("p1");
    poem.slug = QStringLiteral("chuang-qian");
    poem.titleSc = poem.titleTw = poem.titleHk = QStringLiteral("床前");
    poem.linesSc = poem.linesTw = poem.linesHk = {QStringLiteral("床前，")};
    poem.translations.insert(QStringLiteral("en"), QStringLiteral("Before the bed"));
    return poem;
}

TEST(ShareRules, GlyphsCarryReadingsByThePhoneticSystem)
{
    LocaleItem tw;
    tw.code = QStringLiteral("zh-TW");
    tw.defaultPhonetic = QStringLiteral("bopomofo");
    LocaleItem hk;
    hk.code = QStringLiteral("zh-HK");
    hk.defaultPhonetic = QStringLiteral("jyutping");
    LocaleItem en;
    en.code = QStringLiteral("en");
    const Poem poem = smallPoem();
    const CharLexicon lexicon = smallLexicon();
    EXPECT_EQ(shareGlyphRows(poem, lexicon, tw, true, true, false).first(),
              (QList<ShareGlyph>{{QStringLiteral("ㄔㄨㄤˊ"), QStringLiteral("床"), QStringLiteral("IDD")},
                                 {QStringLiteral("ㄑㄧㄢˊ"), QStringLiteral("前"), QStringLiteral("TBLN")},
                                 {QString(), QStringLiteral("，"), QString()}}));
    EXPECT_EQ(shareGlyphRows(poem, lexicon, hk, true, true, true).first().first(),
              (ShareGlyph{QStringLiteral("cong4"), QStringLiteral("床"), QStringLiteral("ID")}));
    EXPECT_EQ(shareGlyphRows(poem, lexicon, en, false, false, false).first().first(),
              (ShareGlyph{QString(), QStringLiteral("床"), QString()}));
    // The poem's own reading in context wins over the lexicon's.
    Poem inContext = poem;
    inContext.pinyin = {QStringLiteral("chuáng qián"), QStringLiteral("zhuàng qiǎn")};
    EXPECT_EQ(shareGlyphRows(inContext, lexicon, en, true, true, false).first().first(),
              (ShareGlyph{QStringLiteral("zhuàng"), QStringLiteral("床"), QStringLiteral("IDD")}));
    EXPECT_EQ(shareSealText(QStringLiteral("zh-HK")), QStringLiteral("诗\n韵"));
    EXPECT_EQ(shareSealText(QStringLiteral("ja")), QStringLiteral("詩"));
    EXPECT_EQ(shareLongBadgeText(QStringLiteral("en"), 12), QStringLiteral("Full Scroll · 12 lines"));
    EXPECT_EQ(shareLongBadgeText(QStringLiteral("zh-CN"), 48), QStringLiteral("长卷完整版 · 共 48 句"));
    EXPECT_EQ(shareLongBadgeText(QStringLiteral("zh-TW"), 48), QStringLiteral("長卷完整版 · 共 48 句"));
}

TEST(ShareRules, NotesRuleForPosterTexts)
{
    LocaleItem en;
    en.code = QStringLiteral("en");
    PoemNotesResult notes;
    notes.title = QStringLiteral("At the Bed");
    notes.author = QStringLiteral("Li Bai");
    const SharePosterTexts withNotes = prepareSharePosterTexts(smallPoem(), en, notes);
    EXPECT_EQ(withNotes.title, QStringLiteral("At the Bed (床前)"));
    EXPECT_EQ(withNotes.author, QStringLiteral("Li Bai"));
    EXPECT_EQ(withNotes.translation, QStringLiteral("Before the bed"));
    LocaleItem zh;
    EXPECT_EQ(prepareSharePosterTexts(smallPoem(), zh, notes).title, QStringLiteral("At the Bed"));
    EXPECT_EQ(prepareSharePosterTexts(smallPoem(), en, std::nullopt).title, QStringLiteral("床前"));
}

class ShareCardStateTest : public ::testing::Test {
protected:
    ShareCardInputs inputs(VersoSkin skin = VersoSkin::ricePaper, bool cangjie = false, bool localeCangjie = false)
    {
        ShareCardInputs in;
        in.poem = smallPoem();
        in.locale.code = QStringLiteral("en");
        in.locale.slug = QStringLiteral("en");
        in.locale.defaultCangjie = localeCangjie;
        in.lexicon = smallLexicon();
        in.skin = skin;
        in.showCangjie = cangjie;
        return in;
    }
    ManualClock _clock;
};

TEST_F(ShareCardStateTest, OpeningRules)
{
    ShareCardState vintage(inputs(VersoSkin::vintageBrown), &_clock);
    EXPECT_EQ(vintage.shareTemplate(), ShareCardTemplate::cinnabarSeal);
    EXPECT_EQ(vintage.preset(), SharePlatformPreset::xiaohongshuWechat);
    EXPECT_FALSE(vintage.showCangjie());
    EXPECT_FALSE(vintage.status());
    ShareCardState localeCodes(inputs(VersoSkin::ricePaper, false, true), &_clock);
    EXPECT_TRUE(localeCodes.showCangjie());
    ShareCardState screenCodes(inputs(VersoSkin::ricePaper, true, false), &_clock);
    EXPECT_TRUE(screenCodes.showCangjie());
}

TEST_F(ShareCardStateTest, CopyConfirmsForTwoSecondsAndKeepsTheStatus)
{
    ASSERT_TRUE(ServiceEndpoints::setBaseUrlOverride(QStringLiteral("http://127.0.0.1:8765")));
    ShareCardState state(inputs(), &_clock);
    QSignalSpy changed(&state, &ShareCardState::changed);
    state.linkCopied();
    EXPECT_TRUE(state.copied());
    EXPECT_EQ(state.status(), QStringLiteral("✓ Copied: http://127.0.0.1:8765/en/poems/chuang-qian/"));
    _clock.advance(1999);
    EXPECT_TRUE(state.copied());
    _clock.advance(1);
    EXPECT_FALSE(state.copied());
    EXPECT_TRUE(state.status());
    EXPECT_EQ(changed.count(), 2);

    // Each copy schedules its own reset: the first one ends the second's look early.
    state.linkCopied();
    _clock.advance(1500);
    state.linkCopied();
    _clock.advance(500);
    EXPECT_FALSE(state.copied());
    ServiceEndpoints::setBaseUrlOverride({});
}

TEST_F(ShareCardStateTest, ChoosingAPresetClearsTheStatusAndTogglesStayLocal)
{
    ShareCardState state(inputs(), &_clock);
    state.setStatus(QStringLiteral("Export error: x"));
    QSignalSpy changed(&state, &ShareCardState::changed);
    state.choosePreset(SharePlatformPreset::xiaohongshuWechat); // same preset, status goes
    EXPECT_FALSE(state.status());
    EXPECT_EQ(changed.count(), 1);
    state.choosePreset(SharePlatformPreset::xiaohongshuWechat); // nothing changes
    EXPECT_EQ(changed.count(), 1);
    state.choosePreset(SharePlatformPreset::xFacebook);
    state.setShowPhonetic(false);
    state.setShowPhonetic(false);
    state.chooseTemplate(ShareCardTemplate::obsidianGold);
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(state.fileName(), QStringLiteral("Verso_chuang-qian_en_xFacebook.png"));
    EXPECT_EQ(state.posterContent(false).mode, SharePosterMode::landscape);
    EXPECT_TRUE(state.inputs().showPhonetic);
}

} // namespace
