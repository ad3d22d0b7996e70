// Hostile inputs, reader by reader: files that are not regular files or that never end,
// JSON nested a hundred thousand levels deep, and bodies past their size limits. Each read
// ends with its reader's usual error, promptly, and never with a crash.
#include "core/models/input_limits.h"
#include "core/models/models.h"
#include "core/platform/bounded_file.h"
#include "core/platform/standard_method_codec.h"
#include "core/services/http_fetch.h"
#include "core/services/poem_notes_service.h"
#include "core/services/prefs_service.h"
#include "core/services/service_endpoints.h"
#include "core/services/tts/verso_tts_service.h"
#include "support/await.h"
#include "support/scripted_http_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace std::chrono_literals;
using verso::BoundedFile;
using verso::test::ScriptedHttpServer;
using verso::test::await;

namespace {

// Depth of every deeply nested input in this file; each reader is expected to refuse this depth
// with its usual error rather than crash.
constexpr int kDeep = 100000;

QByteArray nested(char open, char close)
{
    // Yields kDeep opening characters then kDeep closing ones; for example, nested('[', ']') is
    // 200,000 bytes of balanced brackets, well formed in everything but depth.
    return QByteArray(kDeep, open) + QByteArray(kDeep, close);
}

// Failure is recorded with EXPECT, because gtest ASSERT macros need a void function. The path is
// returned either way, and the QFile closes on return, so the bytes are written before any reader
// opens the path.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

} // namespace

TEST(HostileFiles, OnlyRegularFilesWithinTheLimitAreRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString small = writeFile(dir, QStringLiteral("small.json"), "[1]");
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    // The pipe is never opened for writing, so a reader that opened it and waited for data would
    // block instead of failing promptly.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = dir.filePath(QStringLiteral("link"));
    // The link resolves to the 3-byte regular file, so it must be read like the file itself.
    ASSERT_TRUE(QFile::link(small, link));
    // A sparse file: its size is checked before a byte is read.
    const QString sparse = dir.filePath(QStringLiteral("sparse"));
    {
        QFile file(sparse);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Sets a size of 3,221,225,472 bytes without writing any, far over the 1,048,576-byte
        // limit used for this case.
        ASSERT_TRUE(file.resize(qint64(3) << 30));
    }

    // Here maxBytes is the limit passed to read, and expectError is the prefix the error text must
    // start with.
    const struct {
        const char *name;
        QString path;
        qint64 maxBytes;
        const char *expectError; // nullptr: read
    } cases[] = {
        {"regular file", small, 3, nullptr},
        {"symbolic link to a regular file", link, 3, nullptr},
        {"one byte past the limit", small, 2, "larger than 2 bytes"},
        {"sparse 3 GiB file", sparse, 1 << 20, "larger than 1048576 bytes"},
        {"FIFO without a writer", fifo, 1 << 20, "not a regular file"},
        {"endless device", QStringLiteral("/dev/zero"), 1 << 20, "not a regular file"},
        {"random device", QStringLiteral("/dev/urandom"), 1 << 20, "not a regular file"},
        {"directory", dir.path(), 1 << 20, "not a regular file"},
        {"missing", dir.filePath(QStringLiteral("none")), 1 << 20, "cannot read: "},
        {"no name", QString(), 1 << 20, "no file named"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const verso::BoundedRead read = BoundedFile::read(c.path, c.maxBytes, 64);
        if (!c.expectError) {
            // On failure, ASSERT leaves the whole test, so the dereference below never sees an
            // empty optional.
            ASSERT_TRUE(read.bytes.has_value()) << read.error.toStdString();
            EXPECT_EQ(*read.bytes, QByteArray("[1]"));
            // The last argument of read was 64, so the returned 3-byte buffer must also have at
            // least 64 spare bytes of capacity.
            EXPECT_GE(read.bytes->capacity() - read.bytes->size(), 64);
            continue;
        }
        EXPECT_FALSE(read.bytes.has_value());
        // The check uses a prefix, so "cannot read: " matches whatever system reason follows it.
        EXPECT_TRUE(read.error.startsWith(QString::fromUtf8(c.expectError))) << read.error.toStdString();
    }
}

// The corpus, lexicon and locale readers on hostile files: each rejects with its usual
// error text.
TEST(HostileFiles, EveryFileReaderRejectsDeepNestingAndStrangeFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // The deep arrays sit under key "x" of poem 0, and the expected error names both the poem
    // index and the key.
    const QByteArray deepCorpus = "[{\"id\":\"a\",\"linesSc\":[],\"x\":" + nested('[', ']') + "}]";
    QByteArray deepObjects = "[{\"id\":\"a\",\"linesSc\":[],\"x\":";
    for (int i = 0; i < kDeep; ++i)
        deepObjects += "{\"k\":";
    // Here "1" is the innermost value, kDeep braces close the nested objects, and "}]" closes the
    // poem object and the corpus array.
    deepObjects += "1" + QByteArray(kDeep, '}') + "}]";
    const QByteArray deepLexicon = "{\"月\":" + nested('[', ']') + "}";
    const QByteArray deepLocales = "[{\"code\":\"en\",\"ui\":" + nested('[', ']') + "}]";

    using Reader = std::function<QString(const QString &path)>;
    // Only parseFile opens the file itself; the lexicon and locale readers go through
    // BoundedFile::read with their own limits and parse only if bytes come back. Every reader
    // returns an empty string when it accepts a file, and that fails the case.
    const Reader corpus = [](const QString &path) { return verso::PoemCorpus::parseFile(path).error; };
    const Reader lexicon = [](const QString &path) -> QString {
        const verso::BoundedRead file = BoundedFile::read(path, verso::limits::kMaxLexiconBytes);
        if (!file.bytes)
            return file.error;
        QString error;
        return verso::CharLexicon::fromJson(QByteArrayView(*file.bytes), &error) ? QString() : error;
    };
    const Reader locales = [](const QString &path) -> QString {
        const verso::BoundedRead file = BoundedFile::read(path, verso::limits::kMaxLocaleListBytes);
        if (!file.bytes)
            return file.error;
        QString error;
        return verso::LocaleItem::listFromJson(QByteArrayView(*file.bytes), &error) ? QString() : error;
    };

    const struct {
        const char *name;
        Reader read;
        QString path;
        const char *expectInError;
    } cases[] = {
        {"corpus: arrays 100,000 deep under an unknown key", corpus,
         writeFile(dir, QStringLiteral("c1"), deepCorpus), "poem 0: key \"x\": malformed JSON"},
        {"corpus: objects 100,000 deep under an unknown key", corpus,
         writeFile(dir, QStringLiteral("c2"), deepObjects), "poem 0: key \"x\": malformed JSON"},
        {"corpus: FIFO", corpus, fifo, "not a regular file"},
        {"corpus: endless device", corpus, QStringLiteral("/dev/zero"), "not a regular file"},
        {"lexicon: 100,000 deep", lexicon, writeFile(dir, QStringLiteral("l1"), deepLexicon),
         "expected an array of strings"},
        {"lexicon: random device", lexicon, QStringLiteral("/dev/urandom"), "not a regular file"},
        {"lexicon: FIFO", lexicon, fifo, "not a regular file"},
        {"locales: 100,000 deep", locales, writeFile(dir, QStringLiteral("o1"), deepLocales),
         "malformed JSON"},
        {"locales: endless device", locales, QStringLiteral("/dev/zero"), "not a regular file"},
        {"locales: FIFO", locales, fifo, "not a regular file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString error = c.read(c.path);
        // The check uses contains rather than a prefix because parse errors carry a leading
        // location such as "poem 0: key".
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.expectInError))) << error.toStdString();
    }
}

TEST(HostileFiles, CorpusNestingIsBoundedAtTheLimit)
{
    // The corpus array and the poem object count as two levels.
    const int inner = verso::limits::kMaxJsonDepth - 2;
    // Puts depth arrays under key "x". Counting the two outer levels, corpusWith(inner) nests
    // exactly kMaxJsonDepth deep and must parse, while inner + 1 must fail.
    const auto corpusWith = [](int depth) -> QByteArray {
        return "[{\"id\":\"a\",\"linesSc\":[\"x\"],\"x\":" + QByteArray(depth, '[') + QByteArray(depth, ']')
               + "}]";
    };
    EXPECT_TRUE(verso::PoemCorpus::parse(corpusWith(inner)).ok());
    const verso::CorpusReadResult tooDeep = verso::PoemCorpus::parse(corpusWith(inner + 1));
    EXPECT_FALSE(tooDeep.ok());
    // The error names the key whose value went too deep, not just the poem.
    EXPECT_EQ(tooDeep.errorKey, QStringLiteral("x"));
}

// Readers of service answers held in memory: word timings and the channel encoding.
TEST(HostileAnswers, DeepTimingsAndCodecValuesAreRefused)
{
    const verso::SpokenChunk piece{QStringLiteral("床前明月光"), 0, 5};
    // The timings reader signals refusal with an empty result, not with an error string.
    EXPECT_TRUE(verso::VersoTtsService::_parseTimingsJson(
                    QStringLiteral("{\"timings\":") + QString::fromLatin1(nested('[', ']')) + u'}', piece)
                    .isEmpty());

    // 0x0c is a list tag; each list of one element nests the next.
    QByteArray deepList;
    for (int i = 0; i < kDeep; ++i)
        deepList += QByteArray("\x0c\x01", 2);
    deepList += '\x00';
    QString error;
    // Refusal here means no value and an error that mentions the depth bound.
    EXPECT_FALSE(verso::StandardMethodCodec::decodeValue(deepList, &error).has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("nesting deeper than"))) << error.toStdString();
}

// The notes endpoint answering hostile bodies: each fetch yields nothing.
TEST(HostileAnswers, NotesBodiesThatAreDeepEndlessOrHugeYieldNothing)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Points preferences at a store inside the temporary directory, so the service does not touch
    // a shared one.
    verso::LocalPrefs::setStorePath(home.filePath(QStringLiteral("prefs.sqlite")));
    ScriptedHttpServer server;
    verso::ServiceEndpoints::setBaseUrlOverride(server.baseUrl());
    // The body cap is 262,144 bytes and is installed as the default for every fetch below.
    constexpr qint64 kCap = 256 * 1024;
    verso::HttpFetch::setDefaultLimits({2000ms, 2000ms, kCap});

    // The head opens a JSON string that never closes, and 16 KiB chunks follow without end, so
    // only the body limit can end this case.
    ScriptedHttpServer::Reply endless{200, "{\"title\":\""};
    endless.streamChunk = QByteArray(16 * 1024, 'a');
    endless.streamBytes = -1;
    ScriptedHttpServer::Reply announced{200, "{}"};
    // Announces 1,099,511,627,776 bytes while sending only "{}", so this case tests the announced
    // length on its own.
    announced.announcedLength = qint64(1) << 40;
    const struct {
        const char *name;
        ScriptedHttpServer::Reply reply;
    } cases[] = {
        {"100,000 deep", {200, "{\"notes\":" + nested('[', ']') + "}"}},
        {"endless body", endless},
        {"announced length past the limit", announced},
        {"past the limit", {200, "{\"title\":\"" + QByteArray(kCap, 'a') + "\"}"}},
    };
    // Each case gets its own slug, poem-1 to poem-4.
    int slug = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        verso::PoemNotesService::resetForTesting();
        // Each case replaces the reply for the notes path, so the fetch below sees only this row's
        // body.
        server.setReply(QStringLiteral("/api/poem-notes"), c.reply);
        const auto notes = await(verso::PoemNotesService::fetchNotes(
            QStringLiteral("poem-%1").arg(++slug), QStringLiteral("en")));
        EXPECT_FALSE(notes.has_value());
    }
    // Keeping the server's total under 268,435,456 bytes shows the client stopped taking the
    // endless stream instead of draining it.
    EXPECT_LT(server.bytesSent(), qint64(256) << 20);
    // Clears both global settings made at the start, so later tests in the same process reach
    // neither this server nor this store.
    verso::ServiceEndpoints::setBaseUrlOverride(QString());
    verso::LocalPrefs::setStorePath(QString());
}
