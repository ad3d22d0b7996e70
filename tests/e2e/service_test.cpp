// verso-service end to end: the real service on a free loopback port, asked by the
// reader's HTTP client (QNetworkAccessManager).
#include "support/service_process.h"
#include "support/test_paths.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using verso::test::fixturePath;
using verso::test::httpGet;
using verso::test::HttpReply;
using verso::test::ServiceProcess;

namespace {

// Runs the verso-service binary end to end and checks its HTTP endpoints with the same Qt network
// client the reader uses. ServiceTest and its parameterised subclasses share one service, started
// once per suite with fixture content and corpus; the other suites start their own ServiceProcess,
// with options for the cache folder or extra arguments, and stop it before the test ends. Requests
// go through httpGet, and JSON bodies pass through jsonObject and timingsOf, which record a
// failure but still return so a test can go on. Whether a request caused a fresh synthesis is read
// from the X-Verso-Synthesised header or from the syntheses counter at /api/stats. Each query
// value is percent-encoded before QUrlQuery gets it, so characters such as '&', '=' or '+' in a
// text reach the service as escapes rather than as query syntax.
QUrlQuery query(std::initializer_list<std::pair<QString, QString>> items)
{
    QUrlQuery result;
    for (const auto &[key, value] : items)
        result.addQueryItem(key, QString::fromUtf8(QUrl::toPercentEncoding(value)));
    return result;
}

// On a parse error or a non-object body this records a test failure and still returns, here an
// empty object, so later checks in the same test go on and report too.
QJsonObject jsonObject(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << body.toStdString();
    EXPECT_TRUE(document.isObject()) << body.toStdString();
    return document.object();
}

// One entry of a timings reply, taken from its JSON keys "t", "d" and "s"; the speech test adds t
// and d of the last entry and compares the sum with the decoded audio length in milliseconds.
struct Timing {
    qint64 t = 0;
    qint64 d = 0;
    QString s;
};

// A missing or non-array "timings" value records a failure and gives an empty list, which every
// caller then rejects with ASSERT_FALSE(isEmpty()). An entry with a wrong field type is still
// appended, holding the default that toInteger or toString returns.
QList<Timing> timingsOf(const QByteArray &body)
{
    QList<Timing> timings;
    const QJsonValue list = jsonObject(body).value(QStringLiteral("timings"));
    EXPECT_TRUE(list.isArray()) << body.toStdString();
    for (const QJsonValue &item : list.toArray()) {
        const QJsonObject word = item.toObject();
        EXPECT_TRUE(word.value(QStringLiteral("t")).isDouble());
        EXPECT_TRUE(word.value(QStringLiteral("d")).isDouble());
        EXPECT_TRUE(word.value(QStringLiteral("s")).isString());
        timings.append({word.value(QStringLiteral("t")).toInteger(), word.value(QStringLiteral("d")).toInteger(),
                        word.value(QStringLiteral("s")).toString()});
    }
    return timings;
}

// Milliseconds of audio in an MP3, by decoding it with GStreamer to 8 kHz mono PCM.
qint64 decodedDurationMs(const QByteArray &mp3)
{
    // Returning -1 also fails the caller's comparisons against the spoken length, so a missing
    // tool cannot pass as a match.
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
    if (launcher.isEmpty()) {
        ADD_FAILURE() << "gst-launch-1.0 is missing (Debian package gstreamer1.0-tools)";
        return -1;
    }
    // The folder and both files are removed when it goes out of scope, so the raw output is
    // measured before returning.
    QTemporaryDir folder;
    const QString input = folder.filePath(QStringLiteral("speech.mp3"));
    const QString output = folder.filePath(QStringLiteral("speech.raw"));
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly) || file.write(mp3) != mp3.size())
        return -1;
    file.close();
    QProcess gst;
    // decodebin picks the decoder from the data; converting and resampling to one fixed raw format
    // lets the output size stand for the length of the audio alone.
    gst.start(launcher, {QStringLiteral("-q"), QStringLiteral("filesrc"), QStringLiteral("location=") + input,
                         QStringLiteral("!"), QStringLiteral("decodebin"), QStringLiteral("!"),
                         QStringLiteral("audioconvert"), QStringLiteral("!"), QStringLiteral("audioresample"),
                         QStringLiteral("!"), QStringLiteral("audio/x-raw,format=S16LE,channels=1,rate=8000"),
                         QStringLiteral("!"), QStringLiteral("filesink"), QStringLiteral("location=") + output});
    if (!gst.waitForFinished(60000) || gst.exitCode() != 0) {
        ADD_FAILURE() << "GStreamer could not decode the MP3: " << gst.readAllStandardError().toStdString();
        return -1;
    }
    // Two bytes per 16-bit mono sample at 8000 samples per second: a 16000-byte file is 8000
    // samples, 8000 * 1000 / 8000 = 1000 ms.
    return QFileInfo(output).size() / 2 * 1000 / 8000;
}

// Used to build the expected per-character text: "春眠不觉晓，" becomes "春眠不觉晓", since the comma is
// punctuation.
bool isPunctuationOrSpace(QChar c)
{
    return c.isSpace() || c.isPunct();
}

// The service lives for the whole suite, so its cache and its syntheses counter carry over from
// test to test; tests that count syntheses compare a before-and-after difference, never an
// absolute value.
class ServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // ASSERT in a static setup only returns from this function; the pointer is set first so
        // TearDownTestSuite has an object to stop and delete either way.
        service = new ServiceProcess;
        ServiceProcess::Options options;
        options.contentFolder = fixturePath(QStringLiteral("service/content"));
        options.corpusFile = fixturePath(QStringLiteral("service/corpus.json"));
        ASSERT_TRUE(service->start(options)) << service->errorString().toStdString();
    }

    static void TearDownTestSuite()
    {
        // stop() sends SIGTERM; a false result comes with the service's whole log for diagnosis.
        EXPECT_TRUE(service->stop()) << "verso-service did not stop cleanly on SIGTERM:\n"
                                     << service->log().toStdString();
        delete service;
        service = nullptr;
    }

    static HttpReply get(const QString &path, const QUrlQuery &q = {})
    {
        return httpGet(service->url(path, q));
    }

    // A query whose raw form is sent as written (for bytes QUrlQuery would re-encode).
    static HttpReply getRaw(const QString &path, const QString &rawQuery)
    {
        // TolerantMode keeps escapes such as %00, %FF or %2F exactly as written, which the
        // bad-request table depends on to reach the service's own validation.
        QUrl url = service->url(path);
        url.setQuery(rawQuery, QUrl::TolerantMode);
        return httpGet(url);
    }

    static qint64 synthesesSoFar()
    {
        // Gives -1 if the reply has no numeric "syntheses" field, so a broken stats endpoint shows
        // as a mismatch rather than as zero.
        return jsonObject(get(QStringLiteral("/api/stats")).body).value(QStringLiteral("syntheses")).toInteger(-1);
    }

    // Inline so the static pointer needs no separate definition; shared by every fixture derived
    // from this class.
    static inline ServiceProcess *service = nullptr;
};

TEST_F(ServiceTest, SpeechIsRealMp3AsLongAsItsTimings)
{
    // The audio and timings requests use the same language and text, so the second can be answered
    // from the first synthesis's stored result.
    const QString text = QStringLiteral("春眠不觉晓，处处闻啼鸟。");
    const HttpReply audio = get(QStringLiteral("/api/tts"), query({{QStringLiteral("lang"), QStringLiteral("zh-CN")},
                                                                   {QStringLiteral("text"), text}}));
    ASSERT_EQ(audio.status, 200) << audio.body.toStdString();
    EXPECT_EQ(audio.header("Content-Type"), "audio/mpeg");
    EXPECT_GT(audio.body.size(), 200);
    // "1" marks a reply produced by a new synthesis; the matching timings request below must carry
    // "0".
    EXPECT_EQ(audio.header("X-Verso-Synthesised"), "1");
    // The first frame is an Info tag, so players know the length before playing.
    EXPECT_TRUE(audio.body.left(256).contains("Info")) << audio.body.left(64).toHex().toStdString();

    const HttpReply timingsReply = get(QStringLiteral("/api/tts-timings"),
                                       query({{QStringLiteral("lang"), QStringLiteral("zh-CN")},
                                              {QStringLiteral("text"), text}}));
    ASSERT_EQ(timingsReply.status, 200);
    EXPECT_TRUE(timingsReply.header("Content-Type").startsWith("application/json"));
    // The timings come from the synthesis that made the audio, not from a second one.
    EXPECT_EQ(timingsReply.header("X-Verso-Synthesised"), "0");
    const QList<Timing> timings = timingsOf(timingsReply.body);
    ASSERT_FALSE(timings.isEmpty());

    // The end of the last spoken word; the audio may run 100 ms shorter or 400 ms longer than this
    // before the test calls it a different synthesis.
    const qint64 spokenMs = timings.last().t + timings.last().d;
    const qint64 decodedMs = decodedDurationMs(audio.body);
    // The decoder adds at most a frame or two of padding; a different synthesis would
    // differ by far more than this.
    EXPECT_GE(decodedMs, spokenMs - 100);
    EXPECT_LE(decodedMs, spokenMs + 400);
}

// With perCharacter false only the order, spelling and durations of the entries are checked, not
// how the text is split into words.
struct TimingCase {
    const char *name;
    const char *lang;
    const char *text;
    bool perCharacter;  // every spoken character gets its own entry
};

// Lets gtest print the case name in failure messages instead of a byte dump of the struct.
void PrintTo(const TimingCase &c, std::ostream *out)
{
    *out << c.name;
}

class TimingsTest : public ServiceTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(TimingsTest, WordsAreSpelledAsInTheTextAndAdvanceInOrder)
{
    const TimingCase &c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    const HttpReply reply = get(QStringLiteral("/api/tts-timings"),
                                query({{QStringLiteral("lang"), QString::fromLatin1(c.lang)}, {QStringLiteral("text"), text}}));
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    const QList<Timing> timings = timingsOf(reply.body);
    ASSERT_FALSE(timings.isEmpty());

    // Each entry is searched from the end of the previous match, so entries must appear in the
    // text in order and must not overlap; a word spoken twice needs two occurrences in the text.
    qsizetype cursor = 0;
    qint64 lastStart = -1;
    QString spoken;
    for (const Timing &word : timings) {
        SCOPED_TRACE(word.s.toStdString());
        // Equal start times are allowed; only going backwards fails.
        EXPECT_GE(word.t, lastStart);
        EXPECT_GE(word.d, 1);
        EXPECT_FALSE(word.s.isEmpty());
        EXPECT_EQ(word.s, word.s.trimmed());
        // indexOf gives -1 when the word is absent, which is below any cursor, so the ASSERT also
        // catches words that are not in the text at all.
        const qsizetype found = text.indexOf(word.s, cursor);
        ASSERT_GE(found, cursor) << "not found in order in the text";
        cursor = found + word.s.size();
        lastStart = word.t;
        spoken += word.s;
    }
    // For Chinese the entries joined together must equal the text with every space and punctuation
    // mark dropped, so no character is skipped, merged away or repeated.
    if (c.perCharacter) {
        QString expected;
        for (QChar ch : text) {
            if (!isPunctuationOrSpace(ch))
                expected += ch;
        }
        EXPECT_EQ(spoken, expected);
    }
}

// The cases cover digits and currency, Latin and Cyrillic letters with diacritics, leading spaces
// and characters outside the Basic Multilingual Plane, which take two UTF-16 units each and so
// test that positions are not counted in bytes.
const TimingCase timingCases[] = {
    {"Mandarin", "zh-CN", "春眠不觉晓，处处闻啼鸟。夜来风雨声，花落知多少。", true},
    {"MandarinTraditional", "zh-TW", "春眠不覺曉，處處聞啼鳥。", true},
    {"Cantonese", "zh-HK", "春眠不覺曉，處處聞啼鳥。", true},
    {"ChineseWithoutPunctuation", "zh-CN", "床前明月光疑是地上霜", true},
    {"EnglishWithNumbers", "en", "In 1999 I paid $25.50 for 3 books, naïvely.", false},
    {"GermanUmlauts", "de", "Im Frühling schläft man bis zum Morgengrauen.", false},
    {"AstralCharacters", "en", "  𝒜 hello 😀 world", false},
    {"Russian", "ru", "Весенним сном не замечаешь рассвета.", false},
};

// The generator names each instance after its case; the names must stay letters and digits only
// for gtest to accept them.
INSTANTIATE_TEST_SUITE_P(Service, TimingsTest, ::testing::ValuesIn(timingCases),
                         [](const ::testing::TestParamInfo<TimingCase> &info) { return std::string(info.param.name); });

TEST_F(ServiceTest, EveryVoiceTableCodeSpeaks)
{
    // One request per listed language code, each expected to return audio; a code added to or
    // dropped from the service's voice table is not found here unless added to this list.
    const char *codes[] = {"zh-CN", "zh-TW", "zh-HK", "en", "de", "fr", "es", "ar", "ms", "my", "vi", "id",
                           "ja", "ko", "ru", "pt", "it", "nl", "pl", "tr", "th", "hi", "bn", "ur",
                           "fa", "sv", "da", "fi", "no", "el", "uk", "he", "tl", "cs"};
    for (const char *code : codes) {
        SCOPED_TRACE(code);
        // A short text with a digit, so each voice has to speak at least one word and one number.
        const HttpReply reply = get(QStringLiteral("/api/tts"), query({{QStringLiteral("lang"), QString::fromLatin1(code)},
                                                                       {QStringLiteral("text"), QStringLiteral("Verso 1")}}));
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        EXPECT_GT(reply.body.size(), 200);
    }
}

struct BadRequest {
    const char *name;
    const char *path;
    const char *rawQuery;
    int status;
};

void PrintTo(const BadRequest &c, std::ostream *out)
{
    *out << c.name;
}

class BadRequestTest : public ServiceTest, public ::testing::WithParamInterface<BadRequest> {};

// After every refused request the manifest must still answer 200, showing the bad input did not
// bring the service down or leave it unable to serve.
TEST_P(BadRequestTest, GetsAClearClientErrorAndTheServiceStaysUp)
{
    const BadRequest &c = GetParam();
    const HttpReply reply = getRaw(QString::fromLatin1(c.path), QString::fromLatin1(c.rawQuery));
    EXPECT_EQ(reply.status, c.status) << reply.body.toStdString();
    EXPECT_FALSE(jsonObject(reply.body).value(QStringLiteral("error")).toString().isEmpty());
    EXPECT_EQ(get(QStringLiteral("/api/corpus/manifest")).status, 200);
}

// 2001 bytes of text, one past the 2000 bytes that the longest-text test shows are accepted.
const std::string tooLongText = "lang=en&text=" + std::string(2001, 'a');
// The same 2001 bytes made of three-byte UTF-8 sequences, but only 667 characters, so the limit
// must be counted in UTF-8 bytes rather than characters.
const std::string tooLongChinese = [] {
    std::string q = "lang=zh-CN&text=";
    for (int i = 0; i < 667; ++i)
        q += "%E6%98%A5";  // 667 × 3 = 2001 bytes
    return q;
}();

// Past the server's 8 KiB request-line limit the request is refused before it is read.
const std::string farTooLongChinese = [] {
    std::string q = "lang=zh-CN&text=";
    for (int i = 0; i < 1000; ++i)
        q += "%E6%98%A5";
    return q;
}();

// Malformed or unsafe input gets 400, text past the byte limit 413, a request line past the server
// limit 414, and a well-formed request for something that does not exist 404.
const BadRequest badRequests[] = {
    {"SpeechWithoutText", "/api/tts", "lang=en", 400},
    {"SpeechWithoutLang", "/api/tts", "text=hello", 400},
    {"SpeechWithoutAnything", "/api/tts", "", 400},
    {"SpeechUnknownLang", "/api/tts", "lang=xx&text=hello", 400},
    {"SpeechLangWrongCase", "/api/tts", "lang=zh-cn&text=hello", 400},
    {"SpeechLangPath", "/api/tts", "lang=..%2F..%2Fetc&text=hello", 400},
    {"SpeechEmptyText", "/api/tts", "lang=en&text=", 400},
    {"SpeechTooLong", "/api/tts", tooLongText.c_str(), 413},
    {"SpeechTooLongChinese", "/api/tts", tooLongChinese.c_str(), 413},
    {"SpeechRequestLineTooLong", "/api/tts", farTooLongChinese.c_str(), 414},
    {"SpeechInvalidUtf8", "/api/tts", "lang=en&text=%FF%FEhello", 400},
    {"SpeechOverlongUtf8", "/api/tts", "lang=en&text=%C0%AF", 400},
    {"SpeechSurrogateUtf8", "/api/tts", "lang=en&text=%ED%A0%80", 400},
    {"SpeechTruncatedUtf8", "/api/tts", "lang=zh-CN&text=%E6%98", 400},
    {"SpeechNul", "/api/tts", "lang=en&text=a%00b", 400},
    {"TimingsWithoutText", "/api/tts-timings", "lang=en", 400},
    {"TimingsUnknownLang", "/api/tts-timings", "lang=klingon&text=hello", 400},
    {"TimingsTooLong", "/api/tts-timings", tooLongText.c_str(), 413},
    {"TimingsInvalidUtf8", "/api/tts-timings", "lang=en&text=%80", 400},
    {"NotesWithoutSlug", "/api/poem-notes", "lang=en", 400},
    {"NotesWithoutLang", "/api/poem-notes", "slug=jing-ye-si", 400},
    {"NotesSlugClimbsOut", "/api/poem-notes", "slug=..%2Foutside&lang=en", 400},
    {"NotesSlugDotDot", "/api/poem-notes", "slug=..&lang=en", 400},
    {"NotesSlugAbsolute", "/api/poem-notes", "slug=%2Fetc&lang=en", 400},
    {"NotesSlugWithSlash", "/api/poem-notes", "slug=jing-ye-si%2F..&lang=en", 400},
    {"NotesSlugNul", "/api/poem-notes", "slug=jing-ye-si%00&lang=en", 400},
    {"NotesSlugEmpty", "/api/poem-notes", "slug=&lang=en", 400},
    {"NotesLangClimbsOut", "/api/poem-notes", "slug=jing-ye-si&lang=..%2F..%2Foutside%2Fen", 400},
    {"NotesLangNul", "/api/poem-notes", "slug=jing-ye-si&lang=en%00", 400},
    {"NotesUnknownPoem", "/api/poem-notes", "slug=no-such-poem&lang=en", 404},
    {"NotesUnknownLanguage", "/api/poem-notes", "slug=jing-ye-si&lang=fr", 404},
    {"UnknownEndpoint", "/api/nothing-here", "", 404},
};

INSTANTIATE_TEST_SUITE_P(Service, BadRequestTest, ::testing::ValuesIn(badRequests),
                         [](const ::testing::TestParamInfo<BadRequest> &info) { return std::string(info.param.name); });

TEST_F(ServiceTest, MethodsOtherThanGetAreNotAllowed)
{
    const struct {
        const char *method;
        const char *path;
        QByteArray body;
    } cases[] = {
        {"POST", "/api/tts?lang=en&text=hello", "x"},
        {"PUT", "/api/corpus/poems.json", "[]"},
        {"DELETE", "/api/corpus/manifest", {}},
        {"PATCH", "/api/poem-notes?slug=jing-ye-si&lang=en", "{}"},
        {"OPTIONS", "/api/tts-timings?lang=en&text=hello", {}},
        {"HEAD", "/api/tts?lang=en&text=hello", {}},
        {"POST", "/api/nothing-here", {}},
    };
    // Read before any request so the test can show that none of the refused methods reached the
    // synthesiser.
    const qint64 before = synthesesSoFar();
    QNetworkAccessManager manager;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        // The text before the '?' is the path and the rest the query; a case without '?' gets an
        // empty query.
        QUrl url = service->url(QString::fromLatin1(c.path).section(QLatin1Char('?'), 0, 0));
        url.setQuery(QString::fromLatin1(c.path).section(QLatin1Char('?'), 1));
        QNetworkRequest request(url);
        // A content type is set on every request so the ones that carry a body are sent as
        // ordinary uploads.
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setTransferTimeout(30000);
        // A custom "HEAD" would wait for the body its Content-Length announces.
        QNetworkReply *reply = QByteArray(c.method) == "HEAD" ? manager.head(request)
                                                               : manager.sendCustomRequest(request, c.method, c.body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A reply that already finished emitted its signal before the connection, and exec() would
        // then wait for good.
        if (!reply->isFinished())
            loop.exec();
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 405);
        // Every refusal must name GET as the only method the service allows.
        EXPECT_EQ(reply->rawHeader("Allow"), "GET");
        // A HEAD reply carries no body, so only the other methods are checked for a JSON error.
        if (QByteArray(c.method) != "HEAD") {
            EXPECT_FALSE(jsonObject(reply->readAll()).value(QStringLiteral("error")).toString().isEmpty());
        }
        delete reply;
    }
    // None of them reached an endpoint.
    EXPECT_EQ(synthesesSoFar(), before);
    EXPECT_EQ(get(QStringLiteral("/api/corpus/manifest")).status, 200);
}

TEST_F(ServiceTest, LongestAcceptedTextIsSpokenWithTimingsToItsEnd)
{
    // Each step adds 6 bytes while the total stays within 2000: after 333 steps it is 1998 bytes,
    // 2004 would be too many, and trimming the final space leaves 1997 bytes and 666 words.
    QString text;
    while (text.toUtf8().size() + 6 <= 2000)
        text += QStringLiteral("la di ");
    text = text.trimmed();
    ASSERT_LE(text.toUtf8().size(), 2000);
    const HttpReply reply = get(QStringLiteral("/api/tts-timings"),
                                query({{QStringLiteral("lang"), QStringLiteral("en")}, {QStringLiteral("text"), text}}));
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    const QList<Timing> timings = timingsOf(reply.body);
    // Positions stay right to the end of a long input: one entry per written word.
    EXPECT_EQ(timings.size(), text.split(QLatin1Char(' ')).size());
}

TEST_F(ServiceTest, TwoConcurrentRequestsForOneNewTextSynthesiseOnce)
{
    const qint64 before = synthesesSoFar();
    // The current time in the text makes it one the service has not been asked for before, so a
    // synthesis must happen.
    const QUrlQuery q = query({{QStringLiteral("lang"), QStringLiteral("en")},
                               {QStringLiteral("text"), QStringLiteral("A text asked for twice at once, %1 times over, "
                                                                       "long enough that the second request arrives "
                                                                       "while the first is still being spoken.")
                                                            .arg(QDateTime::currentMSecsSinceEpoch())}});
    QNetworkAccessManager first;
    QNetworkAccessManager second;
    // Two separate managers give two separate connections, so both requests are in the service at
    // the same moment.
    QNetworkReply *a = first.get(QNetworkRequest(service->url(QStringLiteral("/api/tts"), q)));
    QNetworkReply *b = second.get(QNetworkRequest(service->url(QStringLiteral("/api/tts"), q)));
    QEventLoop loop;
    int finished = 0;
    // The loop ends only when both replies have finished, in whichever order they arrive.
    for (QNetworkReply *reply : {a, b}) {
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&] {
            if (++finished == 2)
                loop.quit();
        });
    }
    loop.exec();

    EXPECT_EQ(a->error(), QNetworkReply::NoError);
    EXPECT_EQ(b->error(), QNetworkReply::NoError);
    // Both clients must receive the same bytes, so the second request was given the first
    // request's result.
    EXPECT_EQ(a->readAll(), b->readAll());
    const QByteArray flags = a->rawHeader("X-Verso-Synthesised") + b->rawHeader("X-Verso-Synthesised");
    // Exactly one of the two replies may say it synthesised, in either order.
    EXPECT_TRUE(flags == "10" || flags == "01") << flags.toStdString();
    // The counter moves by exactly one for the two requests together.
    EXPECT_EQ(synthesesSoFar(), before + 1);
    delete a;
    delete b;
}

TEST_F(ServiceTest, NotesCarryTheEightKeys)
{
    const HttpReply reply = get(QStringLiteral("/api/poem-notes"), query({{QStringLiteral("slug"), QStringLiteral("jing-ye-si")},
                                                                          {QStringLiteral("lang"), QStringLiteral("en")}}));
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    EXPECT_TRUE(reply.header("Content-Type").startsWith("application/json"));
    const QJsonObject notes = jsonObject(reply.body);
    // The reply must equal this object exactly, so a missing key, an extra key or a changed value
    // all fail.
    const QJsonObject expected{
        {QStringLiteral("title"), QStringLiteral("Quiet Night Thoughts")},
        {QStringLiteral("author"), QStringLiteral("Li Bai")},
        {QStringLiteral("theme"), QStringLiteral("Homesickness")},
        {QStringLiteral("emotion"), QStringLiteral("Longing")},
        {QStringLiteral("translation"), QStringLiteral("Before my bed the moonlight gleams, like frost upon the ground.")},
        {QStringLiteral("appreciation"), QStringLiteral("Four plain lines carry the whole weight of homesickness.")},
        {QStringLiteral("notes"), QStringLiteral("床: a well-side railing or a bed; both readings are defended.")},
        {QStringLiteral("hasExternal"), true},
    };
    EXPECT_EQ(notes, expected);
}

TEST_F(ServiceTest, NotesValuesOfOtherTypesBecomeText)
{
    const HttpReply reply = get(QStringLiteral("/api/poem-notes"), query({{QStringLiteral("slug"), QStringLiteral("jing-ye-si")},
                                                                          {QStringLiteral("lang"), QStringLiteral("zh-CN")}}));
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    const QJsonObject notes = jsonObject(reply.body);
    // All eight keys are present even when the stored notes lack some of them or hold them as
    // other JSON types.
    EXPECT_EQ(notes.size(), 8);
    // Values that are not strings come back as text, and a missing value or one of another type as
    // an empty string.
    EXPECT_EQ(notes.value(QStringLiteral("notes")), QJsonValue(QStringLiteral("12")));
    EXPECT_EQ(notes.value(QStringLiteral("theme")), QJsonValue(QString()));
    EXPECT_EQ(notes.value(QStringLiteral("emotion")), QJsonValue(QString()));
    // Only the literal true counts; the text "true" does not.
    EXPECT_EQ(notes.value(QStringLiteral("hasExternal")), QJsonValue(false));
    // Markup in a value is passed through as plain text, unchanged.
    EXPECT_EQ(notes.value(QStringLiteral("appreciation")), QJsonValue(QStringLiteral("<b>不是粗体</b>")));
}

TEST_F(ServiceTest, CorpusIsServedByteForByteAndCountedInTheManifest)
{
    QFile file(fixturePath(QStringLiteral("service/corpus.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    const HttpReply corpus = get(QStringLiteral("/api/corpus/poems.json"));
    ASSERT_EQ(corpus.status, 200);
    EXPECT_EQ(corpus.body, bytes);
    // Content-Length must match the file size, so the reply is the whole file.
    EXPECT_EQ(corpus.header("Content-Length").toLongLong(), bytes.size());

    const HttpReply manifest = get(QStringLiteral("/api/corpus/manifest"));
    ASSERT_EQ(manifest.status, 200);
    const QJsonObject object = jsonObject(manifest.body);
    // The manifest counts the poems as the length of the corpus's top-level JSON array.
    EXPECT_EQ(object.value(QStringLiteral("count")).toInteger(), QJsonDocument::fromJson(bytes).array().size());
    // The version is exactly 16 lowercase hexadecimal digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{16}$"))
                    .match(object.value(QStringLiteral("version")).toString())
                    .hasMatch());
}

TEST(ServiceCorpusTest, ManifestFollowsAReplacedCorpusFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("poems.json"));
    // The corpus is written beside the target and then renamed over it, so the service never reads
    // a half-written file; the old file is removed first because QFile::rename does not replace an
    // existing file.
    auto writeCorpus = [&](int poems) {
        QJsonArray array;
        for (int i = 0; i < poems; ++i)
            array.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("p%1").arg(i)}});
        QFile file(path + QStringLiteral(".tmp"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(array).toJson());
        file.close();
        QFile::remove(path);
        ASSERT_TRUE(QFile::rename(path + QStringLiteral(".tmp"), path));
    };
    writeCorpus(3);

    ServiceProcess service;
    ServiceProcess::Options options;
    options.corpusFile = path;
    ASSERT_TRUE(service.start(options)) << service.errorString().toStdString();
    const QJsonObject first = jsonObject(httpGet(service.url(QStringLiteral("/api/corpus/manifest"))).body);
    EXPECT_EQ(first.value(QStringLiteral("count")).toInteger(), 3);

    // The file is replaced while the service runs; the next manifest must show the new count of 7
    // and a different version without a restart.
    writeCorpus(7);
    const QJsonObject second = jsonObject(httpGet(service.url(QStringLiteral("/api/corpus/manifest"))).body);
    EXPECT_EQ(second.value(QStringLiteral("count")).toInteger(), 7);
    EXPECT_NE(second.value(QStringLiteral("version")), first.value(QStringLiteral("version")));
    EXPECT_TRUE(service.stop());
}

TEST(ServiceCorpusTest, MissingOrBrokenCorpusIsAnErrorNotACrash)
{
    QTemporaryDir folder;
    const QString broken = folder.filePath(QStringLiteral("broken.json"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"not\": \"an array\"}");
    file.close();

    struct Case {
        const char *name;
        QString corpus;
        int manifestStatus;
        int corpusStatus;
    };
    // A missing corpus is 404 for both endpoints; a file that is not an array makes the manifest
    // 500, while the file itself is still served with 200.
    const Case cases[] = {
        {"missing", folder.filePath(QStringLiteral("absent.json")), 404, 404},
        {"not an array", broken, 500, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ServiceProcess service;
        ServiceProcess::Options options;
        options.corpusFile = c.corpus;
        ASSERT_TRUE(service.start(options)) << service.errorString().toStdString();
        EXPECT_EQ(httpGet(service.url(QStringLiteral("/api/corpus/manifest"))).status, c.manifestStatus);
        EXPECT_EQ(httpGet(service.url(QStringLiteral("/api/corpus/poems.json"))).status, c.corpusStatus);
        EXPECT_TRUE(service.stop());
    }
}

TEST(ServiceCacheTest, SpeechSurvivesARestartOnDisk)
{
    ServiceProcess service;
    const QUrl path = QUrl(QStringLiteral("/api/tts"));
    const QUrlQuery q = query({{QStringLiteral("lang"), QStringLiteral("zh-HK")}, {QStringLiteral("text"), QStringLiteral("處處聞啼鳥")}});

    ASSERT_TRUE(service.start()) << service.errorString().toStdString();
    const HttpReply first = httpGet(service.url(path.path(), q));
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.header("X-Verso-Synthesised"), "1");
    EXPECT_TRUE(service.stop());

    // The same ServiceProcess object is started again, and the cached speech must be found: the
    // reply says "0" and has the same bytes.
    ASSERT_TRUE(service.start()) << service.errorString().toStdString();
    const HttpReply again = httpGet(service.url(path.path(), q));
    ASSERT_EQ(again.status, 200);
    EXPECT_EQ(again.header("X-Verso-Synthesised"), "0");
    EXPECT_EQ(again.body, first.body);
    // No temporary files are left beside the cached ones.
    QStringList leftovers;
    QDirIterator it(service.cacheFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        // Only .mp3 and .json files may remain in the cache folder; any other name counts as a
        // leftover.
        if (!name.endsWith(QLatin1String(".mp3")) && !name.endsWith(QLatin1String(".json")))
            leftovers << name;
    }
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(service.stop());
}

// A file of `size` bytes that takes no disk space, last written at `stamp`.
void writeSparse(const QString &path, qint64 size, const QDateTime &stamp)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
    ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
}

TEST(ServiceCacheTest, DiskCacheStaysWithinItsBoundOldestFirst)
{
    constexpr qint64 kib = 1024;
    QTemporaryDir cache;
    // Results are laid out under tts/, in subfolders here named "ab", with an .mp3 and a .json per
    // result.
    const QString speech = cache.filePath(QStringLiteral("tts/ab/"));
    const auto result = [&](const char *key) -> QString { return speech + QLatin1String(key); };
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Two old results, together just under the 1 MiB bound.
    writeSparse(result("ab01.mp3"), 500 * kib, now.addDays(-30));
    writeSparse(result("ab01.json"), 10 * kib, now.addDays(-30));
    writeSparse(result("ab02.mp3"), 500 * kib, now.addDays(-20));
    writeSparse(result("ab02.json"), 10 * kib, now.addDays(-20));

    ServiceProcess service;
    ServiceProcess::Options options;
    options.cacheFolder = cache.path();
    // The bound in megabytes; 1 makes the arithmetic above exact.
    options.extraArguments = {QStringLiteral("--cache-max-mb"), QStringLiteral("1")};
    ASSERT_TRUE(service.start(options)) << service.errorString().toStdString();
    EXPECT_TRUE(QFileInfo::exists(result("ab01.mp3"))) << "under the bound nothing goes";

    // A new result pushes the folder over the bound: the oldest result goes, with its
    // timings, and the rest stays.
    const QUrlQuery q = query({{QStringLiteral("lang"), QStringLiteral("zh-CN")},
                               {QStringLiteral("text"), QStringLiteral("春眠不觉晓，处处闻啼鸟。")}});
    const HttpReply first = httpGet(service.url(QStringLiteral("/api/tts"), q));
    ASSERT_EQ(first.status, 200);
    // The 30-day-old result is the oldest, so both its files go; the 20-day-old pair stays.
    EXPECT_FALSE(QFileInfo::exists(result("ab01.mp3")));
    EXPECT_FALSE(QFileInfo::exists(result("ab01.json")));
    EXPECT_TRUE(QFileInfo::exists(result("ab02.mp3")));
    EXPECT_TRUE(QFileInfo::exists(result("ab02.json")));
    EXPECT_TRUE(service.stop());

    // A folder found over the bound at start is trimmed the same way, and the speech
    // just made is still served from disk.
    writeSparse(result("ab00.mp3"), 600 * kib, now.addDays(-40));
    ASSERT_TRUE(service.start(options)) << service.errorString().toStdString();
    EXPECT_FALSE(QFileInfo::exists(result("ab00.mp3")));
    EXPECT_TRUE(QFileInfo::exists(result("ab02.mp3")));
    const HttpReply again = httpGet(service.url(QStringLiteral("/api/tts"), q));
    ASSERT_EQ(again.status, 200);
    // The speech made earlier survived the trimming at start and is still served without a new
    // synthesis.
    EXPECT_EQ(again.header("X-Verso-Synthesised"), "0");
    EXPECT_EQ(again.body, first.body);
    EXPECT_TRUE(service.stop());
}

TEST(ServiceCommandLineTest, BadOptionsAreRefusedWithAMessage)
{
    struct Case {
        const char *name;
        QStringList arguments;
    };
    // Every case must end with exit code 2, nothing on standard output and a message on standard
    // error that starts with the program's name.
    const Case cases[] = {
        {"unknown option", {QStringLiteral("--frobnicate")}},
        {"listen without port", {QStringLiteral("--listen"), QStringLiteral("127.0.0.1")}},
        {"port out of range", {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:70000")}},
        {"certificate without key", {QStringLiteral("--tls-cert"), QStringLiteral("/nonexistent.pem")}},
        {"cache bound zero", {QStringLiteral("--cache-max-mb"), QStringLiteral("0")}},
        {"cache bound not a number", {QStringLiteral("--cache-max-mb=lots")}},
        {"unusable certificate", {QStringLiteral("--tls-cert"), QStringLiteral("/nonexistent.pem"),
                                  QStringLiteral("--tls-key"), QStringLiteral("/nonexistent.key")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QProcess process;
        process.start(verso::test::buildPath(QStringLiteral("verso-service")), c.arguments);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 2);
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
        EXPECT_TRUE(process.readAllStandardError().startsWith("verso-service: "));
    }
}


TEST(ServiceTlsTest, ServesHttpsWithTheGivenCertificate)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    ASSERT_FALSE(openssl.isEmpty()) << "the openssl tool is missing (Debian package openssl)";
    QTemporaryDir folder;
    const QString certificate = folder.filePath(QStringLiteral("cert.pem"));
    const QString key = folder.filePath(QStringLiteral("key.pem"));
    QProcess make;
    make.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                         QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("1"),
                         QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                         QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                         QStringLiteral("-keyout"), key, QStringLiteral("-out"), certificate});
    ASSERT_TRUE(make.waitForFinished(60000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();

    ServiceProcess service;
    ServiceProcess::Options options;
    options.corpusFile = fixturePath(QStringLiteral("service/corpus.json"));
    options.extraArguments = {QStringLiteral("--tls-cert"), certificate, QStringLiteral("--tls-key"), key};
    ASSERT_TRUE(service.start(options)) << service.errorString().toStdString();
    // Given a certificate and key, the service must report an https base URL.
    EXPECT_EQ(service.baseUrl().scheme(), QStringLiteral("https"));

    QNetworkRequest request(service.url(QStringLiteral("/api/corpus/manifest")));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // The certificate is trusted for this one request only, not for the default configuration the
    // next request uses.
    tls.addCaCertificates(certificate);
    request.setSslConfiguration(tls);
    const HttpReply trusted = httpGet(request);
    EXPECT_EQ(trusted.status, 200) << trusted.error.toStdString();
    // The fixture corpus holds 5 poems.
    EXPECT_EQ(jsonObject(trusted.body).value(QStringLiteral("count")).toInteger(), 5);

    // Without trusting the certificate the reader's client refuses the connection.
    const HttpReply untrusted = httpGet(service.url(QStringLiteral("/api/corpus/manifest")));
    // Status 0 means no HTTP reply was received at all; the refusal shows only in the error text.
    EXPECT_EQ(untrusted.status, 0);
    EXPECT_FALSE(untrusted.error.isEmpty());
    EXPECT_TRUE(service.stop());
}


// Child processes of `pid` (the speech worker of a running service).
QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> children;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + QStringLiteral("/children")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &child : file.readAll().split(' ')) {
            if (!child.trimmed().isEmpty())
                children.append(child.trimmed().toLongLong());
        }
    }
    return children;
}

void killChildren(qint64 pid)
{
    const QList<qint64> children = childrenOf(pid);
    // ASSERT in a void helper only returns from it; gtest still marks the calling test failed.
    ASSERT_FALSE(children.isEmpty()) << "no speech worker found";
    for (qint64 child : children)
        ::kill(static_cast<pid_t>(child), SIGKILL);
}

qint64 synthesesOf(ServiceProcess &service)
{
    return jsonObject(httpGet(service.url(QStringLiteral("/api/stats"))).body).value(QStringLiteral("syntheses")).toInteger(-1);
}

HttpReply speak(ServiceProcess &service, const QString &text)
{
    return httpGet(service.url(QStringLiteral("/api/tts"),
                               query({{QStringLiteral("lang"), QStringLiteral("en")}, {QStringLiteral("text"), text}})));
}

TEST(ServiceWorkerTest, ASynthesiserThatDiesIsReplaced)
{
    ServiceProcess service;
    ASSERT_TRUE(service.start()) << service.errorString().toStdString();
    // A first request makes sure a worker has been started before it is killed.
    ASSERT_EQ(speak(service, QStringLiteral("first words")).status, 200);

    killChildren(service.processId());
    const HttpReply next = speak(service, QStringLiteral("second words"));
    EXPECT_EQ(next.status, 200) << next.body.toStdString();
    // The killed worker's replacement must do a real synthesis for the new text.
    EXPECT_EQ(next.header("X-Verso-Synthesised"), "1");
    EXPECT_TRUE(service.stop());
}

TEST(ServiceWorkerTest, ASynthesiserKilledMidSpeechIsReplacedAndTheTextSpoken)
{
    ServiceProcess service;
    ASSERT_TRUE(service.start()) << service.errorString().toStdString();
    ASSERT_EQ(speak(service, QStringLiteral("warm up")).status, 200);
    // The counter is read after the warm-up, so the next increase belongs to the long text.
    const qint64 before = synthesesOf(service);

    QString longText;
    // "seven eight " is 12 ASCII bytes; the loop stops before 2000, inside the accepted length, so
    // the synthesis is long.
    while (longText.size() + 12 < 2000)
        longText += QStringLiteral("seven eight ");
    QNetworkAccessManager manager;
    QNetworkReply *pending = manager.get(QNetworkRequest(service.url(
        QStringLiteral("/api/tts"), query({{QStringLiteral("lang"), QStringLiteral("en")}, {QStringLiteral("text"), longText}}))));
    // The counter moves when the synthesis starts; a long text keeps the worker busy.
    while (synthesesOf(service) == before && !pending->isFinished()) {
    }
    // The worker is killed after its synthesis has begun; the request must still succeed with "1",
    // spoken by a new worker.
    killChildren(service.processId());
    // The spy is made after the kill; if the reply has already finished, its signal is gone and
    // the wait is skipped.
    QSignalSpy finished(pending, &QNetworkReply::finished);
    if (!pending->isFinished()) {
        ASSERT_TRUE(finished.wait(60000));
    }
    EXPECT_EQ(pending->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200)
        << pending->readAll().toStdString();
    EXPECT_EQ(pending->rawHeader("X-Verso-Synthesised"), "1");
    delete pending;
    EXPECT_TRUE(service.stop());
}


TEST(ServiceLogTest, OneLinePerRequestWithStatusAndTime)
{
    ServiceProcess service;
    ServiceProcess::Options options;
    options.contentFolder = fixturePath(QStringLiteral("service/content"));
    ASSERT_TRUE(service.start(options)) << service.errorString().toStdString();
    // The notes endpoint reads the fixture content folder, so a known slug gives 200 and one
    // logged line.
    EXPECT_EQ(httpGet(service.url(QStringLiteral("/api/poem-notes"),
                                  query({{QStringLiteral("slug"), QStringLiteral("chun-xiao")}, {QStringLiteral("lang"), QStringLiteral("en")}})))
                  .status,
              200);
    // Written before the reply went out, so a client holding the reply finds it.
    EXPECT_TRUE(service.log().contains("GET /api/poem-notes 200 "));
    QUrl forged = service.url(QStringLiteral("/api/poem-notes"));
    // The slug holds an encoded newline followed by text laid out like a log line, in an attempt
    // to write a second entry.
    forged.setQuery(QStringLiteral("slug=x%0A2026-01-01T00:00:00Z%20GET%20/forged%20200&lang=en"), QUrl::TolerantMode);
    EXPECT_EQ(httpGet(forged).status, 400);
    // Only after the process has ended is every line it wrote in the log.
    ASSERT_TRUE(service.stop());  // the log is complete once the process has ended

    QStringList requestLines;
    for (const QString &line : QString::fromUtf8(service.log()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Lines starting with the program's own prefix are the service's messages; the rest are
        // request lines.
        if (!line.startsWith(QLatin1String("verso-service:")))
            requestLines << line;
    }
    ASSERT_EQ(requestLines.size(), 2) << service.log().toStdString();
    // Each request line is a UTC timestamp, the method, the path, the status, the time in
    // milliseconds, the reply size in bytes, and further text.
    const QRegularExpression shape(QStringLiteral("^\\S+Z GET /api/poem-notes (200|400) [0-9.]+ms \\d+B "));
    for (const QString &line : requestLines)
        EXPECT_TRUE(shape.match(line).hasMatch()) << line.toStdString();
    // The newline in the slug is masked, so the request cannot forge a log line.
    EXPECT_TRUE(requestLines[1].contains(QLatin1String(" 400 ")));
    // The newline in the logged query appears as '?', so the forged text stays on the one request
    // line.
    EXPECT_TRUE(requestLines[1].contains(QLatin1String("slug=x?2026")));
}

} // namespace
