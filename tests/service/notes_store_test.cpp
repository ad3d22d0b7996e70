// The service's notes answers read a content file the way the reader reads an answer:
// the eight keys, text for values of other types, and numbers of any size as text (the
// cast of a huge number to an integer was undefined behaviour, caught under UBSan).
#include "notes_store.h"

#include "core/services/poem_notes_service.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using verso::PoemNotesResult;
using verso::service::lookUpNotes;
using verso::service::NotesLookup;

namespace {

TEST(NotesStoreTest, AnswersCarryTheEightKeysWithEveryValueAsText)
{
    const struct {
        const char *name;
        QByteArray file;
        QJsonObject expected; // beside the defaults ("" and false)
    } cases[] = {
        {"texts", R"({"title":"Quiet Night Thoughts","hasExternal":true,"extra":1})",
         {{"title", "Quiet Night Thoughts"}, {"hasExternal", true}}},
        {"whole number", R"({"notes":12})", {{"notes", "12"}}},
        {"huge number", R"({"notes":7.1e307,"theme":-1e300})",
         {{"notes", "7.0999999999999996e+307"}, {"theme", "-1.0000000000000001e+300"}}},
        {"fraction", R"({"author":0.5})", {{"author", "0.5"}}},
        {"other types", R"({"title":null,"theme":[1,"a"],"emotion":{"k":false},"hasExternal":"true"})",
         {{"theme", "[1,\"a\"]"}, {"emotion", "{\"k\":false}"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir content;
        ASSERT_TRUE(QDir(content.path()).mkpath(QStringLiteral("notes/p1")));
        QFile file(content.filePath(QStringLiteral("notes/p1/en.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.file);
        file.close();

        std::string json;
        ASSERT_EQ(lookUpNotes(content.path().toStdString(), "p1", "en", json), NotesLookup::Found);
        const QJsonObject answer = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
        QJsonObject expected = PoemNotesResult().toJson();
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
            expected.insert(it.key(), it.value());
        EXPECT_EQ(answer, expected);
        // The huge numbers read back to the same value.
        if (c.file.contains("7.1e307")) {
            EXPECT_EQ(answer.value(QStringLiteral("notes")).toString().toDouble(), 7.1e307);
        }
    }
}

TEST(NotesStoreTest, MissingAndDamagedFilesAreToldApart)
{
    QTemporaryDir content;
    ASSERT_TRUE(QDir(content.path()).mkpath(QStringLiteral("notes/p1")));
    std::string json;
    EXPECT_EQ(lookUpNotes(content.path().toStdString(), "p1", "en", json), NotesLookup::Missing);
    for (const QByteArray &bytes : {QByteArray("[1,2]"), QByteArray("{\"title\":"), QByteArray(5 * 1024 * 1024, ' ')}) {
        QFile file(content.filePath(QStringLiteral("notes/p1/en.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        EXPECT_EQ(lookUpNotes(content.path().toStdString(), "p1", "en", json), NotesLookup::Damaged)
            << bytes.left(20).toStdString();
    }
}

} // namespace
