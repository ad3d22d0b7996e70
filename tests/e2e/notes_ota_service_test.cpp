// Notes and corpus updates against the real companion service on loopback.
#include "core/models/poem_corpus.h"
#include "core/services/corpus_ota_service.h"
#include "core/services/poem_notes_service.h"
#include "core/services/prefs_service.h"
#include "core/services/service_endpoints.h"
#include "support/await.h"
#include "support/service_process.h"

#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using verso::CorpusOtaService;
using verso::LocalPrefs;
using verso::PoemNotesService;
using verso::test::ServiceProcess;
using verso::test::await;

namespace {

// Creates the parent folders first so nested paths such as content/notes/<slug>/en.json can be
// written. A failed open ends only this helper, because ASSERT_TRUE returns from the void
// function, so the test keeps running without the file.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// `count` distinct poems in the corpus format.
QByteArray generatedCorpus(int count)
{
    QByteArray json;
    // Reserves about 260 bytes per poem up front. For example, 300000 poems reserve roughly 78 MB
    // in one allocation. The qsizetype cast keeps the product from being computed in int.
    json.reserve(qsizetype(count) * 260);
    json += '[';
    for (int i = 0; i < count; ++i) {
        // Puts a comma before every entry but the first, so a count of 0 gives "[]".
        if (i)
            json += ',';
        const QByteArray n = QByteArray::number(i);
        // Poems differ only by number: ids run g0 to g(count-1) and slugs run g-0 upward. None of
        // them is jing-ye-si, so the curated notes never match a corpus slug.
        json += "{\"id\":\"g" + n + "\",\"slug\":\"g-" + n + "\",\"titleSc\":\"第" + n
                + "首\",\"titleTw\":\"第" + n + "首\",\"titleHk\":\"第" + n
                + "首\",\"linesSc\":[\"白日依山尽，黄河入海流。\",\"欲穷千里目，更上一层楼。\"],"
                  "\"authorSc\":\"王之涣\",\"authorTc\":\"王之渙\",\"dynastySc\":\"唐\",\"dynastyTc\":\"唐\"}";
    }
    json += ']';
    return json;
}

class NotesAndUpdates : public ::testing::Test {
protected:
    // Points the home root and the preference store into the temporary folder. The notes service
    // is reset before each test.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("VERSO_HOME_ROOT", home.filePath(QStringLiteral("home")).toUtf8());
        LocalPrefs::setStorePath(home.filePath(QStringLiteral("prefs.sqlite")));
        PoemNotesService::resetForTesting();
    }
    void TearDown() override
    {
        // Clears the base URL override and the store path. Otherwise later tests in the same
        // process would still point at this test's stopped service and removed folder.
        verso::ServiceEndpoints::setBaseUrlOverride(QString());
        LocalPrefs::setStorePath(QString());
    }

    // The service reads notes from home/content and serves the given corpus file. Returns false
    // when the service does not start or the base URL override is not accepted.
    bool startService(const QString &corpusFile)
    {
        ServiceProcess::Options options;
        options.contentFolder = home.filePath(QStringLiteral("content"));
        options.corpusFile = corpusFile;
        if (!service.start(options))
            return false;
        return verso::ServiceEndpoints::setBaseUrlOverride(service.baseUrlText());
    }

    QTemporaryDir home;
    ServiceProcess service;
};

} // namespace

TEST_F(NotesAndUpdates, NotesArriveForCuratedPoemsOnly)
{
    const QByteArray curated =
        R"({"title":"Quiet Night Thoughts","author":"Li Bai","translation":"Before my bed the moonlight gleams.","appreciation":"Homesickness in twenty characters.","notes":"床: a well railing or a bed."})";
    // Notes exist for only one slug and one language. The two checks below expect nothing for
    // another language (fr) and nothing for an unknown slug.
    writeFile(home.filePath(QStringLiteral("content/notes/jing-ye-si/en.json")), curated);
    const QString corpus = home.filePath(QStringLiteral("corpus.json"));
    writeFile(corpus, generatedCorpus(3));
    ASSERT_TRUE(startService(corpus)) << qPrintable(service.errorString());

    const auto notes = await(PoemNotesService::fetchNotes(QStringLiteral("jing-ye-si"), QStringLiteral("en")));
    ASSERT_TRUE(notes.has_value());
    EXPECT_EQ(notes->title, QStringLiteral("Quiet Night Thoughts"));
    EXPECT_EQ(notes->translation, QStringLiteral("Before my bed the moonlight gleams."));
    EXPECT_FALSE(notes->hasExternal);

    EXPECT_FALSE(await(PoemNotesService::fetchNotes(QStringLiteral("jing-ye-si"), QStringLiteral("fr"))));
    EXPECT_FALSE(await(PoemNotesService::fetchNotes(QStringLiteral("no-such-poem"), QStringLiteral("en"))));
    // A slug that tries to leave the content folder is refused by the service: nothing.
    EXPECT_FALSE(await(PoemNotesService::fetchNotes(QStringLiteral("../../etc"), QStringLiteral("en"))));
}

TEST_F(NotesAndUpdates, ForcedUpdateReplacesTheCorpusAndThenStaysUpToDate)
{
    const QString corpus = home.filePath(QStringLiteral("corpus.json"));
    const QByteArray served = generatedCorpus(2000);
    writeFile(corpus, served);
    ASSERT_TRUE(startService(corpus)) << qPrintable(service.errorString());

    // Claims 12 local poems with the flag set; the served 2000 differ, so the corpus is
    // downloaded. The cache must then hold the served bytes unchanged, and the version must be
    // stored in the preferences.
    const auto first = await(CorpusOtaService::checkAndUpdate(12, true));
    ASSERT_TRUE(first.updated) << qPrintable(first.error.value_or(QString()));
    ASSERT_TRUE(first.poems.has_value());
    EXPECT_EQ(first.poems->size(), 2000);
    EXPECT_FALSE(first.version.isEmpty());
    EXPECT_NE(first.version, QStringLiteral("ota"));
    EXPECT_EQ(CorpusOtaService::readCachedCorpusJsonImpl().value_or(QByteArray()), served);
    EXPECT_EQ(LocalPrefs::getText(LocalPrefs::kCorpusOtaVersion), first.version);

    // The next silent check with the new count finds nothing to do.
    const auto second = await(CorpusOtaService::checkAndUpdate(2000, false));
    EXPECT_FALSE(second.updated);
    EXPECT_EQ(second.version, first.version);
    EXPECT_FALSE(second.error.has_value());

    // Reads back the cached file written by the forced update and parses it to the same 2000
    // poems.
    const auto cached = await(CorpusOtaService::loadCachedPoems());
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(cached->size(), 2000);
}

TEST_F(NotesAndUpdates, FullSizeCorpusDownloadsAndParses)
{
    // About the size of the whole dataset: 300,000 poems.
    const QString corpus = home.filePath(QStringLiteral("full.json"));
    writeFile(corpus, generatedCorpus(300000));
    ASSERT_TRUE(startService(corpus)) << qPrintable(service.errorString());
    // The service works the manifest of a new file out first (hashing and counting 80 MB),
    // which on a loaded test machine takes longer than the reader's usual 8 s.
    CorpusOtaService::setLimits({std::chrono::milliseconds(60000), std::chrono::milliseconds(120000)});

    // Waits up to 120000 ms, matching the longer of the raised limits, instead of the default
    // wait.
    const auto result = await(CorpusOtaService::checkAndUpdate(12, false), 120000);
    ASSERT_TRUE(result.updated) << qPrintable(result.error.value_or(QString()));
    EXPECT_EQ(result.poems->size(), 300000);
    // The last id, g299999, shows that all 300000 entries arrived in their order and none was
    // dropped.
    EXPECT_EQ(result.poems->last().id, QStringLiteral("g299999"));
}
