// The share poster and dialog on the built assets: every preset and template keeps its
// proportion and carries a QR code that an ordinary reader (zbarimg) decodes to the
// poem's link; long poems become scrolls; the dialog copies, saves, reports failures and
// stays usable; every control has a name.
#include "app/home_shell.h"
#include "app/share/share_card_dialog.h"
#include "app/share/share_poster_export.h"
#include "app/share/share_poster_view.h"
#include "core/models/poem_corpus.h"
#include "core/platform/asset_bundle.h"
#include "core/platform/plugin_registrar.h"
#include "core/services/prefs_service.h"
#include "core/services/service_endpoints.h"
#include "core/state/home_state.h"
#include "core/share/share_export.h"
#include "core/share/share_i18n.h"
#include "core/state/clock.h"
#include "platform/font_registry.h"
#include "support/keyboard_walk.h"
#include "support/qt_printers.h"
#include "support/test_paths.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace verso;

namespace {

// The built assets: poems, locales and the character lexicon. poem and locale look entries up by
// slug and by code.
struct Assets {
    PoemList poems;
    LocaleList locales;
    CharLexicon lexicon;

    const Poem &poem(const QString &slug) const
    {
        for (const Poem &p : poems)
            if (p.slug == slug)
                return p;
        // An unknown slug returns a shared default-constructed Poem instead of failing, so the
        // tests' own checks report the miss.
        static Poem none;
        return none;
    }
    LocaleItem locale(const QString &code) const
    {
        for (const LocaleItem &l : locales)
            if (l.code == code)
                return l;
        // An unknown code gives a default-constructed LocaleItem.
        return {};
    }
};

const Assets &assets()
{
    // Held in a static local that is filled the first time it is asked for, so every test shares
    // one parse. Fonts are installed before anything is parsed or drawn.
    static const Assets loaded = [] {
        FontRegistry::install();
        Assets a;
        a.poems = PoemCorpus::parseFile(AssetBundle::filePath(QStringLiteral("assets/data/poems_corpus.json"))).poems;
        a.locales = LocaleItem::listFromJson(*AssetBundle::read(QStringLiteral("assets/i18n/locales_30.json"))).value();
        a.lexicon = CharLexicon::fromJson(*AssetBundle::read(QStringLiteral("assets/data/char_lexicon.json"))).value();
        return a;
    }();
    return loaded;
}

const QString kShort = QStringLiteral("jingyesi-libai");
const QString kLong = QStringLiteral("pipaxing-baijuyi");
// The tests point the endpoints at kBase, so every expected QR link starts with it.
const QString kBase = QStringLiteral("http://127.0.0.1:8765");

// What an ordinary QR reader makes of the image; empty when it finds nothing.
QString decodeQr(const QString &pngPath)
{
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), pngPath});
    // If zbarimg has not finished within 60 seconds the result is empty, and an empty string never
    // equals a link.
    if (!zbar.waitForFinished(60000))
        return {};
    // In quiet raw mode the standard output is just the decoded text; trimming drops the trailing
    // newline.
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

ShareCardInputs inputsFor(const QString &slug, const QString &code, VersoSkin skin = VersoSkin::ricePaper)
{
    return {assets().poem(slug), assets().locale(code), assets().lexicon, skin, true, false, false};
}

class SharePosterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Checks that the assets loaded, overrides the base URL so share links start with kBase,
        // and checks the temp dir.
        ASSERT_FALSE(assets().poems.isEmpty());
        ASSERT_TRUE(ServiceEndpoints::setBaseUrlOverride(kBase));
        ASSERT_TRUE(_dir.isValid());
    }
    void TearDown() override { ServiceEndpoints::setBaseUrlOverride({}); }

    // Exports the poster of `state` as the dialog in a 1280 x 820 window would.
    SharePosterPng exportPoster(const ShareCardState &state, const QString &name)
    {
        // Uses posterContent(false) and the poster size for a 1280 x 820 window. The PNG is
        // written into the temp dir under `name` so zbarimg can read it.
        const SharePosterPainter painter(state.posterContent(false), state.shareTemplate());
        SharePosterPng png = exportSharePosterPng(painter, shareCardPosterSize(QSizeF(1280, 820), state.preset()));
        QFile file(_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(png.png);
        return png;
    }

    QTemporaryDir _dir;
};

struct PresetTemplate {
    SharePlatformPreset preset;
    ShareCardTemplate shareTemplate;
};

class SharePosterProportionTest : public SharePosterTest,
                                  public ::testing::WithParamInterface<PresetTemplate> {};

TEST_P(SharePosterProportionTest, FollowsPresetAndCarriesReadableQr)
{
    ShareCardState state(inputsFor(kShort, QStringLiteral("zh-CN")));
    state.choosePreset(GetParam().preset);
    state.chooseTemplate(GetParam().shareTemplate);
    const QString name = state.fileName();
    const SharePosterPng png = exportPoster(state, name);
    ASSERT_FALSE(png.png.isEmpty());
    // Width over height must match the preset's ratio within 0.01.
    EXPECT_NEAR(double(png.pixelSize.width()) / png.pixelSize.height(), sharePresetAspectRatio(GetParam().preset),
                0.01);
    EXPECT_DOUBLE_EQ(png.ratio, 3.0); // a card is never taller than 1200
    EXPECT_TRUE(name.endsWith(sharePresetValueName(GetParam().preset) + QStringLiteral(".png")));
    // The zh-CN locale appears in the link as the lower-case zh-cn segment.
    EXPECT_EQ(decodeQr(_dir.filePath(name)), kBase + QStringLiteral("/zh-cn/poems/jingyesi-libai/"));
}

// Every preset crossed with every template, one test instance each.
std::vector<PresetTemplate> allPresetTemplates()
{
    std::vector<PresetTemplate> cases;
    for (SharePlatformPreset preset : kAllSharePlatformPresets)
        for (ShareCardTemplate value : kAllShareCardTemplates)
            cases.push_back({preset, value});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(All, SharePosterProportionTest, ::testing::ValuesIn(allPresetTemplates()),
                         [](const auto &info) {
                             // Instance names join the preset and template value names with an
                             // underscore.
                             return QString(sharePresetValueName(info.param.preset) + QLatin1Char('_')
                                            + shareTemplateValueName(info.param.shareTemplate))
                                 .toStdString();
                         });

TEST_F(SharePosterTest, LongPoemIsATallScrollWithReadableQr)
{
    struct Case {
        const char *code;
        const char *slug;
    } cases[] = {{"zh-CN", "zh-cn"}, {"ar", "ar"}, {"en", "en"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        ShareCardState state(inputsFor(kLong, QLatin1String(c.code)));
        state.choosePreset(SharePlatformPreset::xFacebook); // plays no part for a long poem
        ASSERT_TRUE(state._isLongPoem());
        // The long poem has 48 lines; the badge test below expects the same count.
        EXPECT_EQ(assets().poem(kLong).linesSc.size(), 48);
        const QString name = state.fileName();
        EXPECT_TRUE(name.endsWith(QStringLiteral("scroll.png"))) << name.toStdString();
        const SharePosterPng png = exportPoster(state, name);
        ASSERT_FALSE(png.png.isEmpty());
        // A scroll is 480 logical points wide, so at ratio 3 the image is 1440 pixels wide.
        EXPECT_EQ(png.pixelSize.width(), qRound(480 * png.ratio));
        // It must be taller than three widths; at 1440 wide that means more than 4320 pixels.
        EXPECT_GT(png.pixelSize.height(), 3 * png.pixelSize.width());
        // The ratio is whatever sharePixelRatio gives for this logical height, so a tall scroll
        // need not get 3.
        EXPECT_DOUBLE_EQ(png.ratio, sharePixelRatio(png.pixelSize.height() / png.ratio));
        EXPECT_EQ(decodeQr(_dir.filePath(name)),
                  kBase + QStringLiteral("/") + QLatin1String(c.slug) + QStringLiteral("/poems/pipaxing-baijuyi/"));
    }
}

TEST_F(SharePosterTest, RightToLeftAndDarkCardsKeepReadableQr)
{
    struct Case {
        const char *code;
        ShareCardTemplate shareTemplate;
        SharePlatformPreset preset;
    } cases[] = {
        {"ar", ShareCardTemplate::riceInk, SharePlatformPreset::xiaohongshuWechat},
        {"ar", ShareCardTemplate::obsidianGold, SharePlatformPreset::xFacebook},
        {"he", ShareCardTemplate::songCeladon, SharePlatformPreset::tiktokDouyin},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        ShareCardState state(inputsFor(kShort, QLatin1String(c.code)));
        state.choosePreset(c.preset);
        state.chooseTemplate(c.shareTemplate);
        const QString name = state.fileName();
        exportPoster(state, name);
        // Right-to-left locales and the dark obsidianGold template must still decode, here to the
        // state's own link.
        EXPECT_EQ(decodeQr(_dir.filePath(name)), state._shareUrl());
    }
}

TEST_F(SharePosterTest, QrModulesAreDarkOnWhiteWhateverTheTemplate)
{
    ShareCardState state(inputsFor(kShort, QStringLiteral("en")));
    state.chooseTemplate(ShareCardTemplate::obsidianGold);
    const SharePosterPainter painter(state.posterContent(false), state.shareTemplate());
    const QSizeF size = shareCardPosterSize(QSizeF(1280, 820), state.preset());
    // Rendered at ratio 3 and converted to ARGB32, so pixel() returns plain ARGB values.
    const QImage image = painter.render(size, 3).convertToFormat(QImage::Format_ARGB32);
    // qrRect is in logical points; scaling its corner and size by 3 gives the rectangle in pixels.
    const QRect qr = QRectF(painter.qrRect(size).topLeft() * 3, painter.qrRect(size).size() * 3).toAlignedRect();
    // The top-left finder pattern: a dark corner module and a light ring inside it.
    EXPECT_EQ(image.pixel(qr.left() + 2, qr.top() + 2), 0xFF1E1C1Au);
    const int module = qr.width() / 21; // a short link fits version 1 or 2; the ring is at module 1 either way
    // For a 25-module code the width / 21 estimate is too big. Even so, 1.5 estimated modules
    // equal about 1.79 true modules, which still falls within module 1.
    const QRgb ring = image.pixel(qr.left() + module + module / 2, qr.top() + module + module / 2);
    EXPECT_EQ(ring, 0xFFFFFFFFu);
    // Just outside the modules: the plate's white padding, not the template's dark paper.
    EXPECT_EQ(image.pixel(qr.left() - 4, qr.center().y()), 0xFFFFFFFFu);
}

// ---- The dialog ----

class RecordingShare {
public:
    RecordingShare()
    {
        // The registered facility records the files and text of each share, so tests can read them
        // back.
        _registrar.registerShareFacility([this](const QStringList &files, const QString &text) {
            shared.append(files);
            texts.append(text);
        });
        PluginRegistrar::setCurrent(&_registrar);
    }
    // The registrar is unset before the object holding it is destroyed.
    ~RecordingShare() { PluginRegistrar::setCurrent(nullptr); }
    QStringList shared;
    QStringList texts;

private:
    PluginRegistrar _registrar;
};

class ShareDialogTest : public SharePosterTest {
protected:
    void SetUp() override
    {
        SharePosterTest::SetUp();
        ASSERT_TRUE(_home.isValid());
        // VERSO_HOME_ROOT points at a temp dir, and the documents folder under it is where saves
        // are expected.
        qputenv("VERSO_HOME_ROOT", _home.path().toUtf8());
    }
    QString documents() const { return _home.filePath(QStringLiteral("documents")); }

    QTemporaryDir _home;
    // A clock the tests advance by hand, so timed label changes happen exactly when advance()
    // says.
    ManualClock _clock;
    RecordingShare _share;
};

TEST_F(ShareDialogTest, CopyPutsTheLinkOnTheClipboardAndConfirmsForTwoSeconds)
{
    // No parent, a 1280 x 820 host size and the manual clock, so the two-second confirmation is
    // driven by advance().
    ShareCardDialog dialog(inputsFor(kShort, QStringLiteral("en")), nullptr, QSizeF(1280, 820), &_clock);
    dialog.show();
    QGuiApplication::clipboard()->clear();
    dialog.copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kBase + QStringLiteral("/en/poems/jingyesi-libai/"));
    EXPECT_EQ(dialog.copyButton()->text(), QStringLiteral("Copied"));
    EXPECT_EQ(dialog.statusLabel()->text(), QStringLiteral("✓ Copied: ") + dialog.state()->_shareUrl());
    EXPECT_TRUE(dialog.statusLabel()->isVisible());
    // At 1999 ms the button still says Copied. One more millisecond reaches 2000 and the label
    // reverts, while the status line stays visible.
    _clock.advance(1999);
    EXPECT_EQ(dialog.copyButton()->text(), QStringLiteral("Copied"));
    _clock.advance(1);
    EXPECT_EQ(dialog.copyButton()->text(), QStringLiteral("Copy Link"));
    EXPECT_TRUE(dialog.statusLabel()->isVisible());
}

TEST_F(ShareDialogTest, SaveWritesThePngIntoTheShareFolderAndShares)
{
    ShareCardDialog dialog(inputsFor(kShort, QStringLiteral("zh-CN")), nullptr, QSizeF(1280, 820), &_clock);
    dialog.show();
    // The logical size of the preview is kept, because the saved PNG must be exactly three times
    // it.
    const QSizeF previewed = dialog.posterView()->posterSize();
    QSignalSpy finished(&dialog, &ShareCardDialog::exportFinished);
    dialog.saveButton()->click();
    ASSERT_TRUE(finished.wait(60000));
    // The name is Verso_, the slug, the lower-case locale and the default preset's value name,
    // inside Verso_Shares.
    const QString path = QDir(documents()).filePath(QStringLiteral("Verso_Shares/Verso_jingyesi-libai_zh-cn_xiaohongshuWechat.png"));
    EXPECT_EQ(dialog.statusLabel()->text(), QStringLiteral("已保存至本地并调用系统分享：") + path);
    EXPECT_EQ(_share.shared, QStringList{path});
    // The share text is the title, a middle dot, the locale's app name, and the link in
    // parentheses.
    EXPECT_EQ(_share.texts, QStringList{QStringLiteral("静夜思 · ") + assets().locale(QStringLiteral("zh-CN")).appName
                                        + QStringLiteral(" (") + dialog.state()->_shareUrl() + QStringLiteral(")")});
    const QImage saved(path);
    ASSERT_FALSE(saved.isNull());
    // What is saved is the preview at the export ratio.
    EXPECT_EQ(saved.size(), (previewed * 3).toSize());
    EXPECT_EQ(decodeQr(path), dialog.state()->_shareUrl());
}

TEST_F(ShareDialogTest, UnwritableDocumentsFolderReportsAndTheDialogStaysUsable)
{
    ASSERT_TRUE(QDir().mkpath(documents()));
    // A plain file named Verso_Shares stands where the folder must be created, so the save fails.
    QFile blocker(QDir(documents()).filePath(QStringLiteral("Verso_Shares")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ShareCardDialog dialog(inputsFor(kShort, QStringLiteral("en")), nullptr, QSizeF(1280, 820), &_clock);
    dialog.show();
    QSignalSpy finished(&dialog, &ShareCardDialog::exportFinished);
    dialog.saveButton()->click();
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_TRUE(dialog.statusLabel()->text().startsWith(QStringLiteral("Export error: "))) << dialog.statusLabel()->text().toStdString();
    EXPECT_TRUE(_share.shared.isEmpty());
    EXPECT_TRUE(dialog.isVisible());
    // Copy still works after a failed save.
    dialog.copyButton()->click();
    EXPECT_TRUE(dialog.statusLabel()->text().startsWith(QStringLiteral("✓ Copied: ")));
    // Choosing a preset clears the status line.
    const auto chips = dialog.findChildren<QPushButton *>(QStringLiteral("shareChip"));
    ASSERT_FALSE(chips.isEmpty());
    // The first chip is the xFacebook preset; choosing it hides the status line.
    chips.first()->click();
    EXPECT_FALSE(dialog.statusLabel()->isVisible());
    EXPECT_EQ(dialog.state()->preset(), SharePlatformPreset::xFacebook);
}

TEST_F(ShareDialogTest, LongPoemShowsTheBadgeAndAScrollingPoster)
{
    ShareCardDialog dialog(inputsFor(kLong, QStringLiteral("en")), nullptr, QSizeF(1280, 820), &_clock);
    dialog.show();
    QStringList texts;
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("\u200EFull Scroll · 48 lines"))) << texts.join(u'|').toStdString();
    const auto chips = dialog.findChildren<QPushButton *>(QStringLiteral("shareChip"));
    EXPECT_EQ(chips.size(), 2); // readings and codes; no preset chips
    auto *scroll = dialog.findChild<QScrollArea *>();
    ASSERT_TRUE(scroll);
    const auto areas = dialog.findChildren<QScrollArea *>();
    // Some scroll area must keep its vertical bar always on, so the tall scroll shows that it
    // scrolls.
    const bool hasAlwaysOn = std::any_of(areas.begin(), areas.end(), [](const QScrollArea *a) {
        return a->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
    });
    EXPECT_TRUE(hasAlwaysOn);
    // In logical points: 480 wide and more than 1500 high.
    EXPECT_EQ(dialog.posterView()->posterSize().width(), 480);
    EXPECT_GT(dialog.posterView()->posterSize().height(), 1500);
}

TEST_F(ShareDialogTest, CompactWindowAndOpeningRules)
{
    ShareCardInputs in = inputsFor(kShort, QStringLiteral("zh-HK"), VersoSkin::vintageBrown);
    in.showCangjie = false;
    // A 420-wide host makes the dialog compact, and the dialog must leave at least 24 points of
    // that width free.
    ShareCardDialog dialog(in, nullptr, QSizeF(420, 800), &_clock);
    dialog.show();
    EXPECT_TRUE(dialog.isCompact());
    // With the vintageBrown skin, the dialog opens on the cinnabarSeal template.
    EXPECT_EQ(dialog.state()->shareTemplate(), ShareCardTemplate::cinnabarSeal);
    EXPECT_TRUE(dialog.state()->showCangjie()); // zh-HK asks for codes
    QStringList chipTexts;
    for (const QPushButton *chip : dialog.findChildren<QPushButton *>(QStringLiteral("shareChip")))
        chipTexts.append(chip->text());
    // The 3:4 proportion is still offered in compact mode.
    EXPECT_TRUE(chipTexts.contains(QStringLiteral("3:4"))) << chipTexts.join(u'|').toStdString();
    EXPECT_LE(dialog.width(), 420 - 24);
}

TEST_F(ShareDialogTest, EveryControlHasANameAndTogglesReportTheirState)
{
    // Checked in a left-to-right, a right-to-left and a Chinese locale.
    for (const char *code : {"en", "ar", "zh-CN"}) {
        SCOPED_TRACE(code);
        ShareCardDialog dialog(inputsFor(kShort, QLatin1String(code)), nullptr, QSizeF(1280, 820), &_clock);
        dialog.show();
        for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>()) {
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(button);
            ASSERT_TRUE(a);
            EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << button->metaObject()->className();
            if (button->isCheckable()) {
                EXPECT_EQ(a->state().checked, button->isChecked());
            }
            // A button with no focus policy could never be reached by Tab.
            EXPECT_NE(button->focusPolicy(), Qt::NoFocus);
        }
        const QList<QWidget *> widgets = dialog.findChildren<QWidget *>();
        // The QR image is recognised by its accessible name, qr code.
        EXPECT_TRUE(std::any_of(widgets.begin(), widgets.end(),
                                [](QWidget *w) { return w->accessibleName() == QStringLiteral("qr code"); }));
    }
}

TEST_F(ShareDialogTest, TabReachesEveryControlEnterPressesItEscapeCloses)
{
    ShareCardDialog dialog(inputsFor(kShort, QStringLiteral("en")), nullptr, QSizeF(1280, 820), &_clock);
    dialog.show();
    dialog.activateWindow();
    // The window must be active before the Tab order is read, since keyboard focus lives only in
    // the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    const QList<QWidget *> order = test::tabOrderFromFocus();
    for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
        EXPECT_TRUE(test::reachedByKeyboard(button, order)) << button->accessibleName().toStdString();
    // The proportions and the templates are choices of one: radio buttons to a screen reader.
    for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>()) {
        // 16:9 stands for the preset group and Rice Ink for the template group.
        if (button->accessibleName() == QStringLiteral("16:9") || button->accessibleName() == QStringLiteral("Rice Ink")) {
            EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->role(), QAccessible::RadioButton);
        }
    }
    // The link can be selected from the keyboard too.
    EXPECT_TRUE(order.contains(dialog.findChild<QLabel *>(QStringLiteral("shareLink"))));

    // Enter on a template chip chooses it; on the copy button it copies.
    const QList<QAbstractButton *> buttons = dialog.findChildren<QAbstractButton *>();
    const auto obsidian = std::find_if(buttons.begin(), buttons.end(), [](QAbstractButton *b) {
        return b->accessibleName() == QStringLiteral("Obsidian Gold");
    });
    ASSERT_NE(obsidian, buttons.end());
    (*obsidian)->setFocus(Qt::TabFocusReason);
    // Return on the focused chip chooses it and checks it.
    QTest::keyClick(*obsidian, Qt::Key_Return);
    EXPECT_EQ(dialog.state()->shareTemplate(), ShareCardTemplate::obsidianGold);
    EXPECT_TRUE((*obsidian)->isChecked());
    QGuiApplication::clipboard()->clear();
    dialog.copyButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(dialog.copyButton(), Qt::Key_Return);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), dialog.state()->_shareUrl());
    EXPECT_TRUE(dialog.isVisible()) << "Enter on a button must not close the dialog";
    // Escape sent to a button closes the whole dialog.
    QTest::keyClick(dialog.copyButton(), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ShareDialogTest, ChipsChangeOnlyThePoster)
{
    ShareCardInputs in = inputsFor(kShort, QStringLiteral("en"));
    ShareCardDialog dialog(in, nullptr, QSizeF(1280, 820), &_clock);
    dialog.show();
    const auto chips = dialog.findChildren<QPushButton *>(QStringLiteral("shareChip"));
    // Chip order: presets at 0 to 2, readings at 3, codes at 4.
    ASSERT_EQ(chips.size(), 5);
    chips[3]->click(); // readings off
    EXPECT_FALSE(dialog.state()->showPhonetic());
    // rows.first().first() is the first character cell of the first row.
    EXPECT_TRUE(dialog.posterView()->poster()->content().rows.first().first().reading.isEmpty());
    chips[4]->click(); // codes on
    EXPECT_FALSE(dialog.posterView()->poster()->content().rows.first().first().code.isEmpty());
    chips[0]->click();
    EXPECT_TRUE(chips[0]->isChecked());
    EXPECT_FALSE(chips[1]->isChecked());
    // The xFacebook preset lays the poster out in landscape.
    EXPECT_EQ(dialog.posterView()->poster()->content().mode, SharePosterMode::landscape);
    // Space on a focused chip works like a click.
    chips[2]->setFocus();
    QTest::keyClick(chips[2], Qt::Key_Space);
    EXPECT_EQ(dialog.state()->preset(), SharePlatformPreset::tiktokDouyin);
}

TEST_F(ShareDialogTest, ToolbarShareButtonOpensThePreviewAndSavesThePng)
{
    // A temp prefs store with zh-CN saved, so the shell opens in zh-CN and links use /zh-cn/.
    LocalPrefs::setStorePath(_home.filePath(QStringLiteral("prefs.sqlite")));
    LocalPrefs::saveLocaleCode(QStringLiteral("zh-CN"));
    {
        // The inner scope destroys the shell before the prefs store path is reset.
        HomeShell shell({}, &_clock);
        shell.resize(1280, 820);
        shell.show();
        QSignalSpy loaded(shell.state(), &HomeState::loadingFinished);
        ASSERT_TRUE(loaded.wait(30000));
        // The shell's toggles are recorded before opening, to show that changes in the dialog stay
        // inside it.
        const bool toggles[] = {shell.state()->showPhonetic(), shell.state()->showCangjie()};
        auto *share = shell.findChild<QToolButton *>(QStringLiteral("shareButton"));
        ASSERT_TRUE(share);
        share->click();
        auto *dialog = shell.findChild<ShareCardDialog *>();
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->isModal());
        const Poem *poem = shell.state()->currentPoem();
        ASSERT_TRUE(poem);
        // The poster content and the dialog state carry the same link.
        EXPECT_EQ(dialog->posterView()->poster()->content().shareUrl, dialog->state()->_shareUrl());
        EXPECT_TRUE(dialog->state()->_shareUrl().endsWith(QStringLiteral("/zh-cn/poems/") + poem->slug + u'/'));

        // The dialog's toggles are its own.
        dialog->state()->setShowPhonetic(!toggles[0]);
        EXPECT_EQ(shell.state()->showPhonetic(), toggles[0]);

        QSignalSpy finished(dialog, &ShareCardDialog::exportFinished);
        dialog->saveButton()->click();
        ASSERT_TRUE(finished.wait(60000));
        // The file is saved under the state's own file name, inside Verso_Shares.
        const QString saved = QDir(documents()).filePath(QStringLiteral("Verso_Shares/") + dialog->state()->fileName());
        EXPECT_TRUE(QFile::exists(saved)) << saved.toStdString();
        EXPECT_EQ(decodeQr(saved), dialog->state()->_shareUrl());
        dialog->reject();
    }
    // Resets the prefs store path so later tests do not use this temp store.
    LocalPrefs::setStorePath(QString());
}

} // namespace
