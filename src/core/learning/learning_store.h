#pragma once
// The progress of poems learnt by heart, kept in the preference store's SQLite file in its
// own table "learning_cards". The table's schema version lives in "verso_schema"
// (component "learning"); opening a file of an older version adds what is missing and
// keeps every row, of this table and of the preferences. A file written by a newer
// version is only read, never changed.
//
// Every change is one transaction: a grade reads the stored card, schedules it and writes
// it back under one write lock, so two running readers never lose each other's grades and
// a process killed during a review loses at most the grade it was writing. Busy files are
// waited for up to LocalPrefs::kBusyTimeoutMs, then the call fails (nothing written).
//
// One connection per object; use an object from one thread at a time.
#include "core/learning/recitation_schedule.h"

#include <QString>
#include <optional>
#include <vector>

struct sqlite3;

namespace verso {

class LearningStore {
public:
    static constexpr int kSchemaVersion = 1;

    // Opens (creating when needed) the file at `path`, by default the preference store's.
    explicit LearningStore(const QString &path = QString());
    ~LearningStore();
    LearningStore(const LearningStore &) = delete;
    LearningStore &operator=(const LearningStore &) = delete;

    bool isOpen() const { return _db != nullptr; }
    // The version the file holds (0 when the table could not be made).
    int schemaVersion() const { return _version; }
    bool isWritable() const { return _db && _version == kSchemaVersion; }

    // Every card, by due date then poem id. Empty on any failure.
    std::vector<LearningCard> cards() const;
    std::vector<LearningCard> dueOn(const QDate &today) const;
    std::optional<LearningCard> card(const QString &poemId) const;

    // Adds a poem due today; false when it is learnt already or on failure.
    bool add(const QString &poemId, const QDate &today);
    bool remove(const QString &poemId);
    // The stored card after the grade, or nothing when the poem is not learnt or on failure.
    std::optional<LearningCard> grade(const QString &poemId, RecallGrade grade, const QDate &today);
    // Imports cards in one transaction: a card replaces the stored card of its poem when it
    // was reviewed more often (or the poem is new). Returns how many were written, or
    // nothing when the transaction failed (then nothing was written).
    std::optional<int> merge(const std::vector<LearningCard> &cards);

private:
    bool migrate();
    std::optional<LearningCard> read(const QString &poemId) const;
    bool write(const LearningCard &card);

    sqlite3 *_db = nullptr;
    int _version = 0;
};

} // namespace verso
