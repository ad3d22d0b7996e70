// The two files of a cached speech result appear together or not at all.
#include "speech_cache_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using verso::service::readSpeechFiles;
using verso::service::writeSpeechFiles;

namespace {

// Lists files and folders together, sorted by name, so a leftover temporary file or a blocking
// folder shows up in the comparisons below.
QStringList filesIn(const QTemporaryDir &folder)
{
    return QDir(folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(SpeechCacheFilesTest, BothFilesAreWrittenAndReadBack)
{
    QTemporaryDir folder;
    const std::filesystem::path mp3 = folder.filePath(QStringLiteral("k.mp3")).toStdString();
    const std::filesystem::path timings = folder.filePath(QStringLiteral("k.json")).toStdString();
    ASSERT_TRUE(writeSpeechFiles(mp3, "audio", timings, "{\"timings\":[]}"));
    std::string audio;
    std::string json;
    ASSERT_TRUE(readSpeechFiles(mp3, audio, timings, json));
    EXPECT_EQ(audio, "audio");
    EXPECT_EQ(json, "{\"timings\":[]}");
    // Exactly the two final names remain, in name order, with no temporary file beside them.
    EXPECT_EQ(filesIn(folder), (QStringList{QStringLiteral("k.json"), QStringLiteral("k.mp3")}));
}

TEST(SpeechCacheFilesTest, AFailedWriteLeavesNeitherFileNorTemporaries)
{
    // A folder where a final file should go makes that file's rename fail.
    const struct {
        const char *name;
        const char *blocked;
    } cases[] = {{"audio cannot be placed", "k.mp3"}, {"timings cannot be placed", "k.json"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        // Puts a folder, with a subfolder in it, at the name the write would rename one of its
        // files to.
        ASSERT_TRUE(QDir(folder.path()).mkpath(QString::fromLatin1(c.blocked) + QStringLiteral("/inside")));
        const std::filesystem::path mp3 = folder.filePath(QStringLiteral("k.mp3")).toStdString();
        const std::filesystem::path timings = folder.filePath(QStringLiteral("k.json")).toStdString();
        EXPECT_FALSE(writeSpeechFiles(mp3, "audio", timings, "{}"));
        // Only the blocking folder may remain: neither the other final file nor any temporary file
        // survives the failed write.
        EXPECT_EQ(filesIn(folder), QStringList{QString::fromLatin1(c.blocked)});
        std::string audio;
        std::string json;
        // With one of the two files absent, reading reports no result.
        EXPECT_FALSE(readSpeechFiles(mp3, audio, timings, json));
    }
}

TEST(SpeechCacheFilesTest, AMissingOrEmptyFileIsNoResult)
{
    QTemporaryDir folder;
    const std::filesystem::path mp3 = folder.filePath(QStringLiteral("k.mp3")).toStdString();
    const std::filesystem::path timings = folder.filePath(QStringLiteral("k.json")).toStdString();
    std::string audio;
    std::string json;
    // Nothing has been written yet, so both files are missing.
    EXPECT_FALSE(readSpeechFiles(mp3, audio, timings, json));
    ASSERT_TRUE(writeSpeechFiles(mp3, "audio", timings, "{}"));
    // Truncates the timings file to zero bytes after a successful write, so an empty file counts
    // as no result even while the audio file is there.
    QFile(QString::fromStdString(timings.string())).resize(0);
    EXPECT_FALSE(readSpeechFiles(mp3, audio, timings, json));
}

} // namespace
