// Learning a poem by heart: the SM-2 schedule against the published formulas at fixed
// dates, the masks each review uses, the store in the real SQLite preference file (its
// migration keeps the preferences, two readers never lose a grade, a newer file is left
// alone) and the CSV/JSON exchange (round trip and the errors a hand-edited file makes).
#include "core/learning/learning_exchange.h"
#include "core/learning/learning_store.h"
#include "core/learning/recitation_schedule.h"
#include "core/services/prefs_service.h"
#include "core/state/poem_export.h"
#include "core/state/recitation_mask.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace verso;

namespace {

// Parses an ISO date. A malformed string gives an invalid QDate, which makes the comparisons fail
// rather than throw.
QDate day(const char *iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// One review and the card it leaves: the published SM-2 numbers worked by hand.
struct Step {
    // The review day; the fields below describe the card after grading on it.
    const char *date;
    RecallGrade grade;
    int repetitions;
    int interval;
    double easiness;
    const char *due;
    // The mask that maskFor gives for the card left by this review.
    MaskLevel nextMask;
};

// The numbers follow SM-2. A first success gives 1 day, a second gives 6, and later ones give
// ceil(previous interval × easiness). Good keeps the easiness, Easy raises 2.5 to 2.6, and Hard
// lowers 2.6 to 2.46: 0.1 − 2 × (0.08 + 2 × 0.02) = −0.14, the change for quality 3. Again resets
// repetitions to 0 and the interval to 1 but keeps the easiness. The mask goes from EveryOther at
// zero repetitions to AllButFirst at one, then Blank.
TEST(RecitationSchedule, FollowsSm2AtFixedDates)
{
    const Step steps[] = {
        {"2024-01-01", RecallGrade::Good, 1, 1, 2.5, "2024-01-02", MaskLevel::AllButFirst},
        {"2024-01-02", RecallGrade::Good, 2, 6, 2.5, "2024-01-08", MaskLevel::Blank},
        {"2024-01-08", RecallGrade::Good, 3, 15, 2.5, "2024-01-23", MaskLevel::Blank},          // ceil(6 x 2.5)
        {"2024-01-23", RecallGrade::Easy, 4, 39, 2.6, "2024-03-02", MaskLevel::Blank},          // ceil(15 x 2.6)
        {"2024-03-02", RecallGrade::Hard, 5, 96, 2.46, "2024-06-06", MaskLevel::Blank},         // ceil(39 x 2.46)
        {"2024-06-06", RecallGrade::Again, 0, 1, 2.46, "2024-06-07", MaskLevel::EveryOther},    // EF kept
        {"2024-06-07", RecallGrade::Good, 1, 1, 2.46, "2024-06-08", MaskLevel::AllButFirst},
    };
    LearningCard card = RecitationSchedule::start(QStringLiteral("jingyesi-libai"), day("2024-01-01"));
    EXPECT_EQ(card.due, day("2024-01-01"));
    // A new card is due on the day it is added and starts at the lightest mask.
    EXPECT_EQ(RecitationSchedule::maskFor(card), MaskLevel::EveryOther);
    int reviews = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.date);
        card = RecitationSchedule::graded(card, step.grade, day(step.date));
        ++reviews;
        EXPECT_EQ(card.repetitions, step.repetitions);
        EXPECT_EQ(card.intervalDays, step.interval);
        EXPECT_NEAR(card.easiness, step.easiness, 1e-9);
        EXPECT_EQ(card.due, day(step.due));
        EXPECT_EQ(card.lastReview, day(step.date));
        EXPECT_EQ(card.reviews, reviews);
        EXPECT_EQ(RecitationSchedule::maskFor(card), step.nextMask);
    }
    // Only the Again review counts as a lapse.
    EXPECT_EQ(card.lapses, 1);
    // A card is due on its due date and after it, not the day before.
    EXPECT_TRUE(RecitationSchedule::isDue(card, day("2024-06-08")));
    EXPECT_FALSE(RecitationSchedule::isDue(card, day("2024-06-07")));
}

// Twenty Hard grades, each given on the due date: easiness must stop exactly at kLeastEasiness,
// and the interval must stay at or below 36500 days despite the compounding.
TEST(RecitationSchedule, EasinessNeverFallsBelowTheFloor)
{
    LearningCard card = RecitationSchedule::start(QStringLiteral("p"), day("2024-01-01"));
    for (int k = 0; k < 20; ++k)
        card = RecitationSchedule::graded(card, RecallGrade::Hard, card.due);
    EXPECT_DOUBLE_EQ(card.easiness, RecitationSchedule::kLeastEasiness);
    EXPECT_LE(card.intervalDays, 36500);
}

// Punctuation is never hidden. EveryOther counts only non-punctuation characters across the whole
// line, so after the comma the count goes on and 疑 is hidden. AllButFirst keeps only the first
// character of the line, not of each clause. Blank hides every character that is not punctuation.
TEST(RecitationMask, HidesMoreAtEachLevel)
{
    const QString line = QStringLiteral("床前明月光，疑是地上霜，");
    EXPECT_EQ(RecitationMask::maskedLine(line, MaskLevel::None), line);
    EXPECT_EQ(RecitationMask::maskedLine(line, MaskLevel::EveryOther), QStringLiteral("床□明□光，□是□上□，"));
    EXPECT_EQ(RecitationMask::maskedLine(line, MaskLevel::AllButFirst), QStringLiteral("床□□□□，□□□□□，"));
    EXPECT_EQ(RecitationMask::maskedLine(line, MaskLevel::Blank), QStringLiteral("□□□□□，□□□□□，"));
}

// Each test gets a new temporary directory, removed with the fixture, so store files never carry
// over between tests.
class LearningStoreTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("verso_prefs.sqlite")); }
    QTemporaryDir dir;
};

// LocalPrefs first writes a locale and bookmarks into the same SQLite file. Opening a
// LearningStore on that file must add its schema without losing them. An empty path points
// LocalPrefs away between the steps, so the two sides use the file in turn.
TEST_F(LearningStoreTest, MigrationKeepsThePreferences)
{
    LocalPrefs::setStorePath(path());
    ASSERT_TRUE(LocalPrefs::setText(QStringLiteral("verso_locale"), QStringLiteral("zh-HK")));
    LocalPrefs::saveBookmarks({QStringLiteral("a"), QStringLiteral("b")});
    LocalPrefs::setStorePath({});
    {
        LearningStore store(path());
        ASSERT_TRUE(store.isWritable());
        EXPECT_EQ(store.schemaVersion(), LearningStore::kSchemaVersion);
        EXPECT_TRUE(store.add(QStringLiteral("jingyesi-libai"), day("2024-01-01")));
        // Adding an existing poem id returns false. The card keeps its first added date, which is
        // checked after reopening.
        EXPECT_FALSE(store.add(QStringLiteral("jingyesi-libai"), day("2024-01-02")));
    }
    LocalPrefs::setStorePath(path());
    EXPECT_EQ(LocalPrefs::getText(QStringLiteral("verso_locale")), QStringLiteral("zh-HK"));
    EXPECT_EQ(LocalPrefs::loadBookmarks(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    LocalPrefs::setStorePath({});
    // Opening again changes nothing.
    LearningStore again(path());
    ASSERT_EQ(again.cards().size(), 1u);
    EXPECT_EQ(again.cards().front().added, day("2024-01-01"));
}

// Two stores on one file grade the same card in turn. Six reviews and six repetitions seen through
// the first store mean each grade built on the latest saved card, not a stale copy.
TEST_F(LearningStoreTest, TwoReadersNeverLoseAGrade)
{
    LearningStore first(path());
    LearningStore second(path());
    ASSERT_TRUE(first.add(QStringLiteral("p"), day("2024-01-01")));
    for (int k = 0; k < 6; ++k) {
        LearningStore &store = k % 2 ? second : first;
        ASSERT_TRUE(store.grade(QStringLiteral("p"), RecallGrade::Good, day("2024-01-01").addDays(k)));
    }
    const std::optional<LearningCard> card = first.card(QStringLiteral("p"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->reviews, 6);
    EXPECT_EQ(card->repetitions, 6);
    // Grading an unknown poem id fails instead of creating a card.
    EXPECT_FALSE(first.grade(QStringLiteral("unknown"), RecallGrade::Good, day("2024-01-01")));
}

// dueOn lists the cards due on or before the date. Card a graded Good on 01-01 becomes due on
// 01-02; card b is new and due on the day it was added, 01-03.
TEST_F(LearningStoreTest, DueListFollowsTheDate)
{
    LearningStore store(path());
    store.add(QStringLiteral("a"), day("2024-01-01"));
    store.add(QStringLiteral("b"), day("2024-01-03"));
    store.grade(QStringLiteral("a"), RecallGrade::Good, day("2024-01-01")); // due 01-02
    EXPECT_TRUE(store.dueOn(day("2024-01-01")).empty());
    ASSERT_EQ(store.dueOn(day("2024-01-02")).size(), 1u);
    EXPECT_EQ(store.dueOn(day("2024-01-03")).size(), 2u);
    // remove reports whether a card existed, so a second remove of the same id is false.
    EXPECT_TRUE(store.remove(QStringLiteral("a")));
    EXPECT_FALSE(store.remove(QStringLiteral("a")));
}

// Sets the learning schema version to 9 directly in the file, a version newer than this code
// knows, and then reopens it. The store still reads the cards but refuses add and grade.
TEST_F(LearningStoreTest, ANewerFileIsOnlyRead)
{
    {
        LearningStore store(path());
        store.add(QStringLiteral("a"), day("2024-01-01"));
    }
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path()).constData(), &db), SQLITE_OK);
    // The return code is ignored; schemaVersion below shows whether the update took effect.
    sqlite3_exec(db, "UPDATE verso_schema SET version = 9 WHERE component = 'learning'", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    LearningStore store(path());
    EXPECT_FALSE(store.isWritable());
    EXPECT_EQ(store.schemaVersion(), 9);
    EXPECT_EQ(store.cards().size(), 1u);
    EXPECT_FALSE(store.grade(QStringLiteral("a"), RecallGrade::Good, day("2024-01-02")));
    EXPECT_FALSE(store.add(QStringLiteral("b"), day("2024-01-02")));
}

// One id holds a comma and quotes to exercise CSV quoting. Each format must read back equal cards.
// Merging into an empty store adds both, and merging again adds none because no card is newer.
TEST_F(LearningStoreTest, ExportThenImportRoundTrips)
{
    std::vector<LearningCard> cards;
    {
        LearningStore store(path());
        store.add(QStringLiteral("jingyesi-libai"), day("2024-01-01"));
        store.add(QStringLiteral("with,comma \"quoted\""), day("2024-01-01"));
        store.grade(QStringLiteral("jingyesi-libai"), RecallGrade::Easy, day("2024-01-01"));
        store.grade(QStringLiteral("jingyesi-libai"), RecallGrade::Hard, day("2024-01-02"));
        cards = store.cards();
    }
    for (bool csv : {true, false}) {
        SCOPED_TRACE(csv ? "csv" : "json");
        const QByteArray bytes = csv ? LearningExchange::toCsv(cards) : LearningExchange::toJson(cards);
        const LearningExchange::Read read = csv ? LearningExchange::fromCsv(bytes) : LearningExchange::fromJson(bytes);
        ASSERT_TRUE(read.ok()) << read.error.toStdString();
        EXPECT_EQ(read.cards, cards);
        QTemporaryDir other;
        LearningStore fresh(other.filePath(QStringLiteral("p.sqlite")));
        EXPECT_EQ(fresh.merge(read.cards), 2);
        EXPECT_EQ(fresh.cards(), cards);
        EXPECT_EQ(fresh.merge(read.cards), 0); // nothing newer
    }
}

struct BadFile {
    const char *name;
    const char *csv;
    const char *error; // a part of the message
};

TEST(LearningExchange, RejectsBadFilesWhole)
{
    const char *header = "poem_id,added,due,last_review,repetitions,interval_days,easiness,lapses,reviews\n";
    const BadFile cases[] = {
        {"no_header", "p,2024-01-01,2024-01-01,,0,0,2.5,0,0\n", "line 1"},
        {"bad_date", "p,2024-13-01,2024-01-01,,0,0,2.5,0,0\n", "line 2: added"},
        {"short_row", "p,2024-01-01\n", "line 2: expected 9"},
        {"easiness_low", "p,2024-01-01,2024-01-01,,0,0,0.5,0,0\n", "easiness"},
        {"easiness_nan", "p,2024-01-01,2024-01-01,,0,0,nan,0,0\n", "easiness"},
        {"negative", "p,2024-01-01,2024-01-01,,-1,0,2.5,0,0\n", "repetitions"},
        {"huge_interval", "p,2024-01-01,2024-01-01,,0,99999999999,2.5,0,0\n", "interval_days"},
        {"twice", "p,2024-01-01,2024-01-01,,0,0,2.5,0,0\np,2024-01-01,2024-01-01,,0,0,2.5,0,0\n", "twice"},
        {"open_quote", "\"p,2024-01-01,2024-01-01,,0,0,2.5,0,0\n", "not closed"},
        {"empty_id", ",2024-01-01,2024-01-01,,0,0,2.5,0,0\n", "poem_id"},
    };
    for (const BadFile &c : cases) {
        SCOPED_TRACE(c.name);
        // strcmp is nonzero for every name except no_header, so all other cases get the header
        // prefixed.
        const QByteArray bytes = (QByteArray(std::strcmp(c.name, "no_header") ? header : "") + c.csv);
        const LearningExchange::Read read = LearningExchange::fromCsv(bytes);
        EXPECT_FALSE(read.ok());
        EXPECT_TRUE(read.cards.empty());
        EXPECT_TRUE(read.error.contains(QString::fromLatin1(c.error))) << read.error.toStdString();
    }
    // JSON is refused as a bare array, with version 2, with a number inside cards, with a card
    // that has only poem_id, or when it is not JSON at all.
    for (const char *json : {"[]", "{\"version\":2,\"cards\":[]}", "{\"version\":1,\"cards\":[1]}",
                             "{\"version\":1,\"cards\":[{\"poem_id\":\"p\"}]}", "not json"}) {
        SCOPED_TRACE(json);
        EXPECT_FALSE(LearningExchange::fromJson(QByteArray(json)).ok());
    }
    // Input one byte longer than kMaxBytes is refused.
    EXPECT_FALSE(LearningExchange::fromCsv(QByteArray(LearningExchange::kMaxBytes + 1, 'a')).ok());
}

} // namespace
