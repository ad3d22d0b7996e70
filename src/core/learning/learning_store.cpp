/*
 * Keeps learning cards in an SQLite file through two small owners: Statement holds one prepared
 * statement, and Transaction holds the write lock until it is committed or destroyed. The
 * constructor opens the file, sets WAL journaling and runs migrate, whose result in _version gates
 * every other call: reads need a version of at least 1, and changes need exactly kSchemaVersion.
 * The private read and write each run one SELECT or INSERT OR REPLACE; add, grade and merge call
 * them inside one Transaction, so a check and the write that follows see the same rows.
 */
#include "core/learning/learning_store.h"

#include "core/services/prefs_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <sqlite3.h>

Q_LOGGING_CATEGORY(lcLearning, "verso.learning")

namespace verso {

namespace {

class Statement {
public:
    // On a null connection or a failed prepare the statement stays null; step then returns
    // SQLITE_ERROR, so loops over rows simply end.
    Statement(sqlite3 *db, const char *sql)
    {
        if (db && sqlite3_prepare_v2(db, sql, -1, &_statement, nullptr) != SQLITE_OK) {
            qCDebug(lcLearning) << "prepare failed:" << sqlite3_errmsg(db);
            _statement = nullptr;
        }
    }
    // sqlite3_finalize accepts a null statement, so a failed prepare needs no special case.
    ~Statement() { sqlite3_finalize(_statement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    explicit operator bool() const { return _statement != nullptr; }
    void bind(int index, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is freed when
        // bind returns.
        sqlite3_bind_text(_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, const QDate &date)
    {
        // An invalid date is stored as SQL NULL; text() reads NULL back as an empty string, which
        // QDate::fromString turns into an invalid date again.
        if (date.isValid())
            bind(index, date.toString(Qt::ISODate));
        else
            sqlite3_bind_null(_statement, index);
    }
    void bind(int index, qint64 value) { sqlite3_bind_int64(_statement, index, value); }
    void bind(int index, double value) { sqlite3_bind_double(_statement, index, value); }
    int step() { return _statement ? sqlite3_step(_statement) : SQLITE_ERROR; }
    QString text(int column) const
    {
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(_statement, column));
        return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(_statement, column)) : QString();
    }
    qint64 integer(int column) const { return sqlite3_column_int64(_statement, column); }
    double real(int column) const { return sqlite3_column_double(_statement, column); }

private:
    sqlite3_stmt *_statement = nullptr;
};

bool exec(sqlite3 *db, const char *sql)
{
    char *message = nullptr;
    // Runs SQL with no parameters; an error message is logged and freed, and only success or
    // failure is returned.
    const int status = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (status != SQLITE_OK)
        qCDebug(lcLearning) << sql << "failed:" << message;
    sqlite3_free(message);
    return status == SQLITE_OK;
}

// Rolls back unless committed.
class Transaction {
public:
    // BEGIN IMMEDIATE takes the write lock at once, waiting up to the busy timeout, so no other
    // connection can write between a caller's read and its write.
    explicit Transaction(sqlite3 *db) : _db(db) { _open = db && exec(db, "BEGIN IMMEDIATE"); }
    // Any early return of the owner while this is still open undoes everything written under it.
    ~Transaction()
    {
        if (_open)
            exec(_db, "ROLLBACK");
    }
    bool isOpen() const { return _open; }
    bool commit()
    {
        if (!_open)
            return false;
        // Cleared before COMMIT so the destructor issues no second statement; a failed COMMIT is
        // rolled back here instead.
        _open = false;
        if (exec(_db, "COMMIT"))
            return true;
        exec(_db, "ROLLBACK");
        return false;
    }

private:
    sqlite3 *_db;
    bool _open = false;
};

// Column order shared by every SELECT and the INSERT; cardFrom reads values by these positions.
constexpr const char *kColumns =
    "poem_id, added, due, last_review, repetitions, interval_days, easiness, lapses, reviews";

LearningCard cardFrom(const Statement &row)
{
    LearningCard card;
    card.poemId = row.text(0);
    card.added = QDate::fromString(row.text(1), Qt::ISODate);
    card.due = QDate::fromString(row.text(2), Qt::ISODate);
    card.lastReview = QDate::fromString(row.text(3), Qt::ISODate);
    card.repetitions = int(row.integer(4));
    card.intervalDays = int(row.integer(5));
    card.easiness = row.real(6);
    card.lapses = int(row.integer(7));
    card.reviews = int(row.integer(8));
    return card;
}

} // namespace

LearningStore::LearningStore(const QString &path)
{
    // An empty path selects the preference store's file; its directory is created first because
    // SQLite does not create parent directories.
    const QString file = path.isEmpty() ? LocalPrefs::storePath() : path;
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        qCWarning(lcLearning) << "cannot open" << file;
        // sqlite3_open_v2 can hand back a connection even when it fails, so that connection is
        // closed before _db is cleared, and every later call then sees no connection.
        sqlite3_close_v2(_db);
        _db = nullptr;
        return;
    }
    sqlite3_busy_timeout(_db, LocalPrefs::kBusyTimeoutMs);
    exec(_db, "PRAGMA journal_mode=WAL");
    exec(_db, "PRAGMA synchronous=NORMAL");
    // A failed migration leaves the file open with _version at 0 or at a newer version, so
    // isWritable stays false.
    if (!migrate())
        qCWarning(lcLearning) << "learning progress unusable in" << file;
}

LearningStore::~LearningStore()
{
    sqlite3_close_v2(_db);
}

bool LearningStore::migrate()
{
    Transaction transaction(_db);
    if (!transaction.isOpen())
        return false;
    // The schema table is keyed by component, so this code only ever reads or adds the "learning"
    // row.
    if (!exec(_db, "CREATE TABLE IF NOT EXISTS verso_schema ("
                   " component TEXT PRIMARY KEY NOT NULL,"
                   " version INTEGER NOT NULL)"))
        return false;
    int version = 0;
    {
        Statement select(_db, "SELECT version FROM verso_schema WHERE component = 'learning'");
        if (select.step() == SQLITE_ROW)
            version = int(select.integer(0));
    }
    // With a newer version, _version keeps that number, so cards and read still work while
    // isWritable is false; returning here rolls the transaction back.
    if (version > kSchemaVersion) { // a newer reader's file: read it, change nothing
        _version = version;
        return false;
    }
    // Version 0, a fresh file or one without this component, creates the table and records version
    // 1 in the same transaction.
    if (version < 1) {
        if (!exec(_db, "CREATE TABLE IF NOT EXISTS learning_cards ("
                       " poem_id TEXT PRIMARY KEY NOT NULL,"
                       " added TEXT NOT NULL,"
                       " due TEXT NOT NULL,"
                       " last_review TEXT,"
                       " repetitions INTEGER NOT NULL,"
                       " interval_days INTEGER NOT NULL,"
                       " easiness REAL NOT NULL,"
                       " lapses INTEGER NOT NULL,"
                       " reviews INTEGER NOT NULL)")
            || !exec(_db, "INSERT OR REPLACE INTO verso_schema (component, version) VALUES ('learning', 1)"))
            return false;
    }
    if (!transaction.commit())
        return false;
    // Set only after COMMIT succeeds, so a failed commit leaves the store neither readable nor
    // writable.
    _version = kSchemaVersion;
    return true;
}

std::vector<LearningCard> LearningStore::cards() const
{
    std::vector<LearningCard> out;
    if (!_db || _version < 1)
        return out;
    // ISO dates sort as text in calendar order, so the earliest due card comes first, with ties
    // broken by poem id.
    const QByteArray sql = QByteArray("SELECT ") + kColumns + " FROM learning_cards ORDER BY due, poem_id";
    Statement select(_db, sql.constData());
    while (select.step() == SQLITE_ROW)
        out.push_back(cardFrom(select));
    return out;
}

std::vector<LearningCard> LearningStore::dueOn(const QDate &today) const
{
    std::vector<LearningCard> out;
    // Filters the full sorted list in memory, so the result keeps that order.
    for (LearningCard &card : cards())
        if (RecitationSchedule::isDue(card, today))
            out.push_back(std::move(card));
    return out;
}

// Opens no transaction of its own, so add, grade and merge can call it inside theirs.
std::optional<LearningCard> LearningStore::read(const QString &poemId) const
{
    if (!_db || _version < 1)
        return std::nullopt;
    const QByteArray sql = QByteArray("SELECT ") + kColumns + " FROM learning_cards WHERE poem_id = ?1";
    Statement select(_db, sql.constData());
    if (!select)
        return std::nullopt;
    select.bind(1, poemId);
    if (select.step() != SQLITE_ROW)
        return std::nullopt;
    return cardFrom(select);
}

std::optional<LearningCard> LearningStore::card(const QString &poemId) const
{
    return read(poemId);
}

bool LearningStore::write(const LearningCard &card)
{
    // INSERT OR REPLACE on the poem_id primary key replaces the poem's whole stored row.
    // isWritable is not checked here; every public caller checks it.
    const QByteArray sql = QByteArray("INSERT OR REPLACE INTO learning_cards (") + kColumns
        + ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
    Statement insert(_db, sql.constData());
    if (!insert)
        return false;
    insert.bind(1, card.poemId);
    insert.bind(2, card.added);
    insert.bind(3, card.due);
    insert.bind(4, card.lastReview);
    insert.bind(5, qint64(card.repetitions));
    insert.bind(6, qint64(card.intervalDays));
    insert.bind(7, card.easiness);
    insert.bind(8, qint64(card.lapses));
    insert.bind(9, qint64(card.reviews));
    return insert.step() == SQLITE_DONE;
}

bool LearningStore::add(const QString &poemId, const QDate &today)
{
    if (!isWritable() || poemId.isEmpty() || !today.isValid())
        return false;
    Transaction transaction(_db);
    // Looking for the poem inside the transaction means two processes adding the same poem cannot
    // both succeed; a failing write leaves the transaction to roll back.
    if (!transaction.isOpen() || read(poemId))
        return false;
    return write(RecitationSchedule::start(poemId, today)) && transaction.commit();
}

bool LearningStore::remove(const QString &poemId)
{
    if (!isWritable())
        return false;
    Statement erase(_db, "DELETE FROM learning_cards WHERE poem_id = ?1");
    if (!erase)
        return false;
    erase.bind(1, poemId);
    // sqlite3_changes makes an absent poem return false, although the DELETE itself succeeded.
    return erase.step() == SQLITE_DONE && sqlite3_changes(_db) > 0;
}

std::optional<LearningCard> LearningStore::grade(const QString &poemId, RecallGrade grade, const QDate &today)
{
    if (!isWritable() || !today.isValid())
        return std::nullopt;
    Transaction transaction(_db);
    if (!transaction.isOpen())
        return std::nullopt;
    const std::optional<LearningCard> stored = read(poemId);
    if (!stored)
        return std::nullopt;
    // Reading, scheduling and writing under one write lock means a grade written by another
    // process is either seen here or waits for this one.
    const LearningCard next = RecitationSchedule::graded(*stored, grade, today);
    if (!write(next) || !transaction.commit())
        return std::nullopt;
    return next;
}

std::optional<int> LearningStore::merge(const std::vector<LearningCard> &cards)
{
    if (!isWritable())
        return std::nullopt;
    Transaction transaction(_db);
    if (!transaction.isOpen())
        return std::nullopt;
    int written = 0;
    for (const LearningCard &card : cards) {
        const std::optional<LearningCard> stored = read(card.poemId);
        // Ties keep the stored card: stored reviews 4 against an imported 4 are skipped, an
        // imported 5 replaces. Reads see this transaction's own writes, so a poem repeated in the
        // input is compared with the copy written just before.
        if (stored && stored->reviews >= card.reviews)
            continue;
        // Returning with the transaction open rolls back every card already written.
        if (!write(card))
            return std::nullopt;
        ++written;
    }
    if (!transaction.commit())
        return std::nullopt;
    return written;
}

} // namespace verso
