/*
 * Stores typed settings in one SQLite table, prefs(key, kind, value), through a single
 * process-wide Store that opens the file lazily. Each read or write takes the Store mutex,
 * prepares one statement through the Statement wrapper, runs it and finalizes it before the lock
 * is released. Reads go through load(), which separates an absent key from a failed read; the
 * public getters drop that difference, and only loadAnnotationToggles uses it. The skin,
 * appearance and speech-rate helpers add range checks and defaults on top of getInt.
 */
#include "core/services/prefs_service.h"

#include "core/platform/known_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcPrefs, "verso.prefs")

namespace verso {

namespace {

// The stored type of a value; a load that expects another type fails.
enum class Kind : int { integer = 1, boolean = 2, text = 3, textList = 4 };

class Statement {
public:
    Statement(sqlite3 *db, const char *sql)
    {
        // Length -1 means the SQL is read up to its terminating NUL. A null database, as after a
        // failed open, leaves the statement null, so every later step reports failure.
        if (db && sqlite3_prepare_v2(db, sql, -1, &_statement, nullptr) != SQLITE_OK) {
            qCDebug(lcPrefs) << "prepare failed:" << sqlite3_errmsg(db);
            _statement = nullptr;
        }
    }
    // Finalizing a null statement does nothing, so a failed prepare needs no special case.
    ~Statement() { sqlite3_finalize(_statement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    explicit operator bool() const { return _statement != nullptr; }
    sqlite3_stmt *get() const { return _statement; }

    bool bindText(int index, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        // Parameter indexes start at 1. SQLITE_TRANSIENT makes SQLite copy the bytes, which is
        // needed because utf8 is destroyed when this function returns.
        return sqlite3_bind_text(_statement, index, utf8.constData(), int(utf8.size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    }
    bool bindInt(int index, qint64 value)
    {
        return sqlite3_bind_int64(_statement, index, value) == SQLITE_OK;
    }

private:
    sqlite3_stmt *_statement = nullptr;
};

// Owns the one connection; _opened and _schemaReady record how far setup has got.
class Store {
public:
    ~Store() { close(); }

    QMutex mutex;
    QString pathOverride;

    QString path() const
    {
        // Order of precedence: the setStorePath override, then the environment variable, then the
        // application-data file.
        if (!pathOverride.isEmpty())
            return pathOverride;
        const QString fromEnvironment = qEnvironmentVariable("VERSO_PREFS_PATH");
        if (!fromEnvironment.isEmpty())
            return fromEnvironment;
        return KnownFolders::applicationData() + QStringLiteral("/verso_prefs.sqlite");
    }

    // The connection, opened on first use. Null when the file cannot be opened at all.
    sqlite3 *database()
    {
        // A failed open is not retried until close() resets _opened, so a missing file costs one
        // attempt per path.
        if (!_opened) {
            _opened = true;
            open();
        }
        // Table creation, unlike the open, is retried on each call until it succeeds.
        if (_db && !_schemaReady)
            _schemaReady = createSchema();
        return _db;
    }

    void close()
    {
        if (_db)
            sqlite3_close_v2(_db);
        _db = nullptr;
        _opened = false;
        _schemaReady = false;
    }

private:
    void open()
    {
        const QString file = path();
        // Creates the parent folder, since SQLite's create flag makes the file but not its
        // directories.
        QDir().mkpath(QFileInfo(file).absolutePath());
        const QByteArray nativePath = QFile::encodeName(file);
        if (sqlite3_open_v2(nativePath.constData(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr)
            != SQLITE_OK) {
            qCWarning(lcPrefs) << "cannot open the preference store" << file << ":"
                               << (_db ? sqlite3_errmsg(_db) : "out of memory");
            // A failed open may still return a handle that must be closed; it is null only when
            // SQLite ran out of memory, and closing null does nothing.
            sqlite3_close_v2(_db);
            _db = nullptr;
            return;
        }
        // Makes a statement that meets a lock held by another process retry for up to this long
        // before it fails with a busy error.
        sqlite3_busy_timeout(_db, LocalPrefs::kBusyTimeoutMs);
        // WAL lets a reader and a writer in two processes proceed together; NORMAL sync is
        // crash-safe in WAL mode and keeps each save short. Failures here (a damaged or
        // read-only file) only mean that later statements fail as well.
        sqlite3_exec(_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    }

    bool createSchema()
    {
        char *message = nullptr;
        // The value column has no declared type, so it keeps whatever type was bound. This is why
        // every read checks the column type as well as the kind.
        const int status = sqlite3_exec(_db,
                                        "CREATE TABLE IF NOT EXISTS prefs ("
                                        " key TEXT PRIMARY KEY NOT NULL,"
                                        " kind INTEGER NOT NULL,"
                                        " value)",
                                        nullptr, nullptr, &message);
        if (status != SQLITE_OK)
            qCWarning(lcPrefs) << "preference store unusable:" << message;
        sqlite3_free(message);
        return status == SQLITE_OK;
    }

    sqlite3 *_db = nullptr;
    bool _opened = false;
    bool _schemaReady = false;
};

Store &store()
{
    // A function-local static, built on first use; its destructor closes the connection at process
    // exit.
    static Store instance;
    return instance;
}

// A load's outcome: absent (neither flag), a value, or failed (store error, other type).
template <typename T>
struct Loaded {
    std::optional<T> value;
    bool failed = false;
};

// Reads the key's row; `read` turns the value column into a T or fails.
template <typename T, typename Read>
Loaded<T> load(const QString &key, Kind kind, Read read)
{
    Store &s = store();
    // The statement is declared after the locker, so it is finalized before the mutex is released.
    QMutexLocker locker(&s.mutex);
    Statement statement(s.database(), "SELECT kind, value FROM prefs WHERE key = ?1");
    if (!statement || !statement.bindText(1, key))
        return {std::nullopt, true};
    const int status = sqlite3_step(statement.get());
    // No row means the key is absent, which is not a failure.
    if (status == SQLITE_DONE)
        return {};
    if (status != SQLITE_ROW) {
        qCDebug(lcPrefs) << "read of" << key << "failed:" << sqlite3_errstr(status);
        return {std::nullopt, true};
    }
    if (sqlite3_column_int(statement.get(), 0) != static_cast<int>(kind)) {
        qCDebug(lcPrefs) << key << "holds a value of another type";
        return {std::nullopt, true};
    }
    std::optional<T> value = read(statement.get());
    // A reader that rejects the stored value turns the load into a failure.
    return {value, !value.has_value()};
}

Loaded<bool> loadBool(const QString &key)
{
    return load<bool>(key, Kind::boolean, [](sqlite3_stmt *statement) -> std::optional<bool> {
        // Only the integers 0 and 1 are accepted; a stored 2, or the text "1", fails.
        if (sqlite3_column_type(statement, 1) != SQLITE_INTEGER)
            return std::nullopt;
        const qint64 value = sqlite3_column_int64(statement, 1);
        if (value != 0 && value != 1)
            return std::nullopt;
        return value == 1;
    });
}

template <typename Bind>
bool write(const QString &key, Kind kind, Bind bind)
{
    Store &s = store();
    QMutexLocker locker(&s.mutex);
    // The upsert also replaces the kind, so a key changes type when it is saved through another
    // setter.
    Statement statement(s.database(),
                        "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)"
                        " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
    if (!statement || !statement.bindText(1, key)
        || !statement.bindInt(2, static_cast<int>(kind)) || !bind(statement))
        return false;
    const int status = sqlite3_step(statement.get());
    if (status != SQLITE_DONE) {
        qCDebug(lcPrefs) << "write of" << key << "failed:" << sqlite3_errstr(status);
        return false;
    }
    return true;
}

QString columnText(sqlite3_stmt *statement, int column)
{
    // The text pointer is fetched before the byte count, the order SQLite requires for a reliable
    // length. Using the count keeps embedded NUL characters.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

QStringList withoutDuplicates(const QStringList &items)
{
    // Keeps the first occurrence in order; for example ["b","a","b"] becomes ["b","a"].
    QStringList unique;
    unique.reserve(items.size());
    for (const QString &item : items)
        if (!unique.contains(item))
            unique.append(item);
    return unique;
}

} // namespace

std::optional<qint64> LocalPrefs::getInt(const QString &key)
{
    return load<qint64>(key, Kind::integer, [](sqlite3_stmt *statement) -> std::optional<qint64> {
        // A REAL or TEXT value under an integer kind is rejected, so 1.5 stored by another writer
        // reads as absent.
        if (sqlite3_column_type(statement, 1) != SQLITE_INTEGER)
            return std::nullopt;
        return sqlite3_column_int64(statement, 1);
    }).value;
}

std::optional<bool> LocalPrefs::getBool(const QString &key)
{
    return loadBool(key).value;
}

std::optional<QString> LocalPrefs::getText(const QString &key)
{
    return load<QString>(key, Kind::text, [](sqlite3_stmt *statement) -> std::optional<QString> {
        if (sqlite3_column_type(statement, 1) != SQLITE_TEXT)
            return std::nullopt;
        return columnText(statement, 1);
    }).value;
}

std::optional<QStringList> LocalPrefs::getTextList(const QString &key)
{
    // A list is stored as a JSON array; a single non-string element makes the whole list
    // unreadable.
    return load<QStringList>(key, Kind::textList, [](sqlite3_stmt *statement) -> std::optional<QStringList> {
        if (sqlite3_column_type(statement, 1) != SQLITE_TEXT)
            return std::nullopt;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(columnText(statement, 1).toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isArray())
            return std::nullopt;
        QStringList list;
        for (const QJsonValue &item : document.array()) {
            if (!item.isString())
                return std::nullopt;
            list.append(item.toString());
        }
        return list;
    }).value;
}

bool LocalPrefs::setInt(const QString &key, qint64 value)
{
    return write(key, Kind::integer, [value](Statement &statement) { return statement.bindInt(3, value); });
}

bool LocalPrefs::setBool(const QString &key, bool value)
{
    return write(key, Kind::boolean,
                 [value](Statement &statement) { return statement.bindInt(3, value ? 1 : 0); });
}

bool LocalPrefs::setText(const QString &key, const QString &value)
{
    return write(key, Kind::text, [&value](Statement &statement) { return statement.bindText(3, value); });
}

bool LocalPrefs::setTextList(const QString &key, const QStringList &value)
{
    const QString json = QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(value)).toJson(QJsonDocument::Compact));
    return write(key, Kind::textList, [&json](Statement &statement) { return statement.bindText(3, json); });
}

bool LocalPrefs::remove(const QString &key)
{
    Store &s = store();
    QMutexLocker locker(&s.mutex);
    Statement statement(s.database(), "DELETE FROM prefs WHERE key = ?1");
    // Deleting a key that is not there still ends with SQLITE_DONE, so it reports true.
    return statement && statement.bindText(1, key) && sqlite3_step(statement.get()) == SQLITE_DONE;
}

VersoSkin LocalPrefs::loadSkin()
{
    const std::optional<qint64> index = getInt(kSkin);
    // An out-of-range index such as -1, or any read failure, gives ricePaper.
    if (index && *index >= 0 && *index < qint64(kAllSkins.size()))
        return kAllSkins[*index];
    return VersoSkin::ricePaper;
}

void LocalPrefs::saveSkin(VersoSkin skin)
{
    setInt(kSkin, skinIndex(skin));
}

VersoAppearanceMode LocalPrefs::loadAppearanceMode()
{
    const std::optional<qint64> index = getInt(kAppearance);
    if (index && *index >= 0 && *index < qint64(kAllAppearanceModes.size()))
        return kAllAppearanceModes[*index];
    return VersoAppearanceMode::system;
}

void LocalPrefs::saveAppearanceMode(VersoAppearanceMode mode)
{
    setInt(kAppearance, appearanceModeIndex(mode));
}

std::optional<QString> LocalPrefs::loadLocaleCode()
{
    return getText(kLocale);
}

void LocalPrefs::saveLocaleCode(const QString &code)
{
    setText(kLocale, code);
}

std::optional<QString> LocalPrefs::loadTtsDialect()
{
    return getText(kTtsDialect);
}

void LocalPrefs::saveTtsDialect(const QString &dialect)
{
    setText(kTtsDialect, dialect);
}

QStringList LocalPrefs::loadBookmarks()
{
    // Duplicates are removed on load too, so a list written by another writer still reads as a
    // set.
    return withoutDuplicates(getTextList(kBookmarks).value_or(QStringList()));
}

void LocalPrefs::saveBookmarks(const QStringList &bookmarks)
{
    setTextList(kBookmarks, withoutDuplicates(bookmarks));
}

AnnotationToggles LocalPrefs::loadAnnotationToggles()
{
    // Absent keys are fine; a key that cannot be read as a boolean spoils the whole record.
    const Loaded<bool> cangjie = loadBool(kShowCangjie);
    const Loaded<bool> phonetic = loadBool(kShowPhonetic);
    const Loaded<bool> quick = loadBool(kUseQuick);
    // For example, a Cangjie key stored as text fails, and all three toggles come back absent even
    // if the other two read well.
    if (cangjie.failed || phonetic.failed || quick.failed)
        return {};
    return {cangjie.value, phonetic.value, quick.value};
}

void LocalPrefs::saveAnnotationToggles(bool cangjie, bool phonetic, bool quick)
{
    // When a later write fails, the keys written before it keep their new values.
    if (!setBool(kShowPhonetic, phonetic))
        return;
    if (!setBool(kShowCangjie, cangjie))
        return;
    setBool(kUseQuick, quick);
}

QString LocalPrefs::storePath()
{
    Store &s = store();
    // Locked because setStorePath can change the override from another thread.
    QMutexLocker locker(&s.mutex);
    return s.path();
}

void LocalPrefs::setStorePath(const QString &path)
{
    Store &s = store();
    QMutexLocker locker(&s.mutex);
    // Closing first makes the next database() call open the file at the new path.
    s.close();
    s.pathOverride = path;
}

double LocalPrefs::loadSpeechRate()
{
    const std::optional<qint64> percent = getInt(kSpeechRate);
    // Values outside 75..150 fall back to 1.0 rather than being clamped; for example 120 gives 1.2
    // and 60 gives 1.0.
    if (!percent || *percent < 75 || *percent > 150)
        return 1.0;
    return double(*percent) / 100.0;
}

void LocalPrefs::saveSpeechRate(double rate)
{
    // Non-finite rates are not written, so the previous value stays. Finite rates are clamped and
    // rounded, so 1.234 becomes 123 and 2.0 becomes 150.
    if (std::isfinite(rate))
        setInt(kSpeechRate, qRound64(std::clamp(rate, 0.75, 1.5) * 100.0));
}

} // namespace verso
