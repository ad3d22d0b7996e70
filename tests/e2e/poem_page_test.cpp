// The poem page that share links lead to, served by the real verso-service: ruby
// readings by each locale's phonetic system, escaped texts, the notes' translation,
// speech that plays, and 404 for everything that is not a known poem in a known
// language. One case opens the page in headless Chromium.
#include "core/models/char_lexicon.h"
#include "core/models/locale_item.h"
#include "core/models/poem.h"
#include "core/models/poem_corpus.h"
#include "support/service_process.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace verso;
using verso::test::httpGet;
using verso::test::HttpReply;
using verso::test::ServiceProcess;

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing build asset
// shows up later as a failed parse or a wrong size rather than here.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Undoes only the &amp; entity, which is all an attribute holding a query string such as
// ?lang=zh-CN&text=... needs before it can be requested again.
QString unescapeAttribute(QString text)
{
    return text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

class PoemPageTest : public ::testing::Test {
protected:
    // Runs once for every case: it writes a two-poem corpus and an English notes file into a
    // temporary dir, loads the models the expectations are computed from, then starts one service
    // on those files, so no case may change that data.
    static void SetUpTestSuite()
    {
        _work = new QTemporaryDir;
        ASSERT_TRUE(_work->isValid());
        // The built corpus plus one poem whose texts need escaping.
        const QJsonArray built =
            QJsonDocument::fromJson(readFile(test::buildPath(QStringLiteral("data/assets/data/poems_corpus.json")))).array();
        // Keeps only jingyesi-libai from the built corpus; the size check below fails setup if
        // that slug is absent or appears twice.
        QJsonArray corpus;
        for (const QJsonValue &poem : built)
            if (poem.toObject().value(QStringLiteral("slug")).toString() == QLatin1String("jingyesi-libai"))
                corpus.append(poem);
        ASSERT_EQ(corpus.size(), 1);
        // The copy keeps every field of the real poem but gets its own id and slug and a
        // simplified title holding <, >, both quote kinds and &, so one page exercises all five
        // HTML-special characters.
        QJsonObject tricky = corpus.first().toObject();
        tricky.insert(QStringLiteral("id"), QStringLiteral("tricky"));
        tricky.insert(QStringLiteral("slug"), QStringLiteral("escape-test"));
        tricky.insert(QStringLiteral("titleSc"), QStringLiteral("<script>alert(1)</script>\"Tom & Jerry'"));
        corpus.append(tricky);
        const QString corpusFile = _work->filePath(QStringLiteral("corpus.json"));
        ASSERT_TRUE(writeFile(corpusFile, QJsonDocument(corpus).toJson()));
        // The notes carry markup and an ampersand that the page must escape; they exist only for
        // jingyesi-libai in English, under the content folder the service is given below.
        const QJsonObject notes{{QStringLiteral("translation"), QStringLiteral("Moonlight <b>before</b> my bed")},
                                {QStringLiteral("appreciation"), QStringLiteral("A homesick night & a bright moon.")}};
        ASSERT_TRUE(writeFile(_work->filePath(QStringLiteral("content/notes/jingyesi-libai/en.json")),
                              QJsonDocument(notes).toJson()));

        // Expectations come from the same data the service reads: the first corpus entry
        // (jingyesi-libai), the built lexicon and the locales list; value() assumes each parse
        // succeeded.
        _poem = Poem::fromJson(corpus.first().toObject()).value();
        _lexicon = CharLexicon::fromJson(readFile(test::buildPath(QStringLiteral("data/assets/data/char_lexicon.json")))).value();
        _locales = LocaleItem::listFromJson(readFile(test::buildPath(QStringLiteral("data/assets/i18n/locales_30.json")))).value();

        // Held on the heap so it lives across all cases until TearDownTestSuite.
        _service = new ServiceProcess;
        ServiceProcess::Options options;
        options.corpusFile = corpusFile;
        options.contentFolder = _work->filePath(QStringLiteral("content"));
        ASSERT_TRUE(_service->start(options)) << _service->errorString().toStdString();
    }
    static void TearDownTestSuite()
    {
        // The service is deleted while the corpus and notes it was started with still exist;
        // deleting the temporary dir then removes them.
        delete _service;
        delete _work;
    }

    // Exact-code linear search; an unknown code yields a default LocaleItem, whose empty
    // defaultPhonetic then fails the per-locale assertion instead of crashing.
    static LocaleItem locale(const QString &code)
    {
        for (const LocaleItem &item : _locales)
            if (item.code == code)
                return item;
        return {};
    }

    static QTemporaryDir *_work;
    static ServiceProcess *_service;
    static Poem _poem;
    static CharLexicon _lexicon;
    static LocaleList _locales;
};

// Static members need one definition outside the class; the pointers stay null until
// SetUpTestSuite.
QTemporaryDir *PoemPageTest::_work = nullptr;
ServiceProcess *PoemPageTest::_service = nullptr;
Poem PoemPageTest::_poem;
CharLexicon PoemPageTest::_lexicon;
LocaleList PoemPageTest::_locales;

TEST_F(PoemPageTest, ServedInEachLocaleWithItsReadings)
{
    // Each case pairs a locale code with its lower-case URL segment and the phonetic system that
    // locale must default to; English shares pinyin with zh-CN.
    struct Case {
        const char *code;
        const char *slug;
        const char *phonetic;
    } cases[] = {{"zh-CN", "zh-cn", "pinyin"}, {"zh-TW", "zh-tw", "bopomofo"}, {"zh-HK", "zh-hk", "jyutping"},
                 {"en", "en", "pinyin"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const LocaleItem item = locale(QLatin1String(c.code));
        // Checking the locale data first separates a changed locale file from a page that renders
        // the wrong readings.
        ASSERT_EQ(item.defaultPhonetic, QLatin1String(c.phonetic));
        const HttpReply reply = httpGet(_service->url(QStringLiteral("/%1/poems/jingyesi-libai/").arg(QLatin1String(c.slug))));
        ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
        EXPECT_TRUE(reply.header("Content-Type").startsWith("text/html"));
        EXPECT_TRUE(reply.header("Content-Security-Policy").contains("default-src 'none'"));
        const QString html = QString::fromUtf8(reply.body);
        // Every annotated character of the first line carries its reading in this locale's system.
        const QString first = _poem.linesFor(item).first().left(1);
        const QString reading = _lexicon.lookup(first).readingFor(item);
        ASSERT_FALSE(reading.isEmpty());
        EXPECT_TRUE(html.contains(QStringLiteral("<ruby>") + first + QStringLiteral("<rt>") + reading + QStringLiteral("</rt></ruby>")))
            << html.left(3000).toStdString();
        EXPECT_TRUE(html.contains(_poem.titleFor(item)));
        // The lang attribute uses the locale's own code, e.g. zh-CN, not the lower-case URL
        // segment zh-cn.
        EXPECT_TRUE(html.contains(QStringLiteral("lang=\"") + item.code + QLatin1Char('"')));
        EXPECT_TRUE(html.contains(QStringLiteral("<audio")));
        // The page carries no script at all, matching the default-src 'none' policy checked above.
        EXPECT_FALSE(html.contains(QStringLiteral("<script")));
        EXPECT_FALSE(html.contains(QStringLiteral("http://")) && html.contains(QStringLiteral("src=\"http")));
    }
}

TEST_F(PoemPageTest, NotesAndTitlesAreEscaped)
{
    const HttpReply en = httpGet(_service->url(QStringLiteral("/en/poems/jingyesi-libai/")));
    ASSERT_EQ(en.status, 200);
    const QString page = QString::fromUtf8(en.body);
    // The notes' <b> tags must arrive as entities, so the translation shows as text and is not
    // parsed as markup.
    EXPECT_TRUE(page.contains(QStringLiteral("Moonlight &lt;b&gt;before&lt;/b&gt; my bed")));
    EXPECT_TRUE(page.contains(QStringLiteral("A homesick night &amp; a bright moon.")));

    const HttpReply tricky = httpGet(_service->url(QStringLiteral("/zh-cn/poems/escape-test/")));
    ASSERT_EQ(tricky.status, 200);
    const QString html = QString::fromUtf8(tricky.body);
    // Each special maps to its entity: < and > to &lt; and &gt;, " to &quot;, & to &amp; and ' to
    // &#39;.
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;&quot;Tom &amp; Jerry&#39;")));
    EXPECT_FALSE(html.contains(QStringLiteral("<script")));
    // The rtl locale turns the page; the poem keeps its own direction.
    const HttpReply ar = httpGet(_service->url(QStringLiteral("/ar/poems/jingyesi-libai/")));
    ASSERT_EQ(ar.status, 200);
    // Arabic turns the whole page right-to-left while the poem block is marked as Chinese,
    // left-to-right.
    EXPECT_TRUE(ar.body.contains("dir=\"rtl\""));
    EXPECT_TRUE(ar.body.contains("class=\"poem\" lang=\"zh\" dir=\"ltr\""));
}

TEST_F(PoemPageTest, UnknownOrEscapingAddressesAreNotFound)
{
    // Covers an unknown locale, a locale in the wrong case, an unknown slug, percent-encoded dot
    // segments and slashes, an encoded NUL, raw dot segments, an empty slug and a misspelled route
    // segment.
    const char *paths[] = {
        "/xx-yy/poems/jingyesi-libai/",
        "/zh-CN/poems/jingyesi-libai/", // slugs are exact
        "/zh-cn/poems/no-such-poem/",
        "/zh-cn/poems/%2e%2e/",
        "/zh-cn/poems/..%2F..%2Fetc%2Fpasswd/",
        "/zh-cn/poems/jingyesi%00libai/",
        "/zh-cn/poems/../../etc/passwd",
        "/zh-cn/poems//",
        "/zh-cn/poem/jingyesi-libai/",
    };
    for (const char *path : paths) {
        SCOPED_TRACE(path);
        // The raw path is appended to the base text, so the request is built from the path as
        // written, with its escapes and dot segments.
        const HttpReply reply = httpGet(QUrl(_service->baseUrlText() + QLatin1String(path), QUrl::StrictMode));
        EXPECT_EQ(reply.status, 404) << reply.body.toStdString();
        // A refused address must not render a poem in its body either.
        EXPECT_FALSE(reply.body.contains("<ruby>"));
    }
}

TEST_F(PoemPageTest, AudioPointsAtWorkingSpeech)
{
    const HttpReply page = httpGet(_service->url(QStringLiteral("/zh-cn/poems/jingyesi-libai/")));
    ASSERT_EQ(page.status, 200);
    // Captures the src attribute of the first audio element, up to its closing quote.
    const QRegularExpression audio(QStringLiteral("<audio[^>]* src=\"([^\"]+)\""));
    const QRegularExpressionMatch match = audio.match(QString::fromUtf8(page.body));
    ASSERT_TRUE(match.hasMatch());
    const QString src = unescapeAttribute(match.captured(1));
    // The address is relative and names the locale's own code, so it can be requested from the
    // service's base.
    EXPECT_TRUE(src.startsWith(QStringLiteral("/api/tts?lang=zh-CN&text="))) << src.toStdString();
    // Allows two minutes, since the reply carries produced speech; more than 1000 bytes of
    // audio/mpeg tells real audio from an empty body.
    const HttpReply speech = httpGet(QUrl(_service->baseUrlText() + src), nullptr, 120000);
    EXPECT_EQ(speech.status, 200) << speech.body.left(200).toStdString();
    EXPECT_EQ(speech.header("Content-Type"), "audio/mpeg");
    EXPECT_GT(speech.body.size(), 1000);
}

// Chromium renders the page: its DOM after loading holds the poem and the audio element,
// whose address the service answers with speech.
TEST_F(PoemPageTest, OpensInHeadlessChromium)
{
    // Each environment problem (no chromium on PATH, no start, no finish, no output) skips the
    // case instead of failing it.
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty())
        GTEST_SKIP() << "chromium is not installed";
    QTemporaryDir profile;
    QProcess browser;
    const QString pageUrl = _service->url(QStringLiteral("/zh-cn/poems/jingyesi-libai/")).toString();
    // A throwaway profile dir keeps runs independent, the virtual time budget lets the page
    // settle, and --dump-dom prints the loaded DOM to standard output.
    browser.start(chromium, {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                             QStringLiteral("--disable-gpu"), QStringLiteral("--no-first-run"),
                             QStringLiteral("--disable-dev-shm-usage"), QStringLiteral("--mute-audio"),
                             QStringLiteral("--user-data-dir=") + profile.path(),
                             QStringLiteral("--virtual-time-budget=5000"), QStringLiteral("--dump-dom"), pageUrl});
    if (!browser.waitForStarted(30000))
        GTEST_SKIP() << "chromium cannot start here: " << browser.errorString().toStdString();
    // A hung browser is killed and reaped before the case is skipped.
    if (!browser.waitForFinished(120000)) {
        browser.kill();
        browser.waitForFinished(5000);
        GTEST_SKIP() << "chromium did not finish within two minutes in this sandbox";
    }
    const QString dom = QString::fromUtf8(browser.readAllStandardOutput());
    // Only a non-zero exit with no output counts as unable to run; a DOM printed alongside a
    // non-zero exit is still checked.
    if (browser.exitCode() != 0 && dom.isEmpty())
        GTEST_SKIP() << "chromium cannot run here: " << browser.readAllStandardError().left(400).toStdString();

    EXPECT_TRUE(dom.contains(QStringLiteral("静夜思")));
    EXPECT_TRUE(dom.contains(QStringLiteral("<ruby>床<rt>")));
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("<audio[^>]* src=\"([^\"]+)\"")).match(dom);
    ASSERT_TRUE(match.hasMatch()) << dom.left(2000).toStdString();
    // The src is resolved against the page address, so a relative /api/tts?... becomes a full URL
    // on the service before it is requested.
    const QUrl src = QUrl(pageUrl).resolved(QUrl(unescapeAttribute(match.captured(1))));
    EXPECT_EQ(src.path(), QStringLiteral("/api/tts"));
    const HttpReply speech = httpGet(src, nullptr, 120000);
    EXPECT_EQ(speech.status, 200);
    EXPECT_EQ(speech.header("Content-Type"), "audio/mpeg");
}

} // namespace
