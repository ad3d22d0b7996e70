/*
 * Tests LocalPrefs, a preference store kept in an SQLite file: round trips through its generic
 * setters and getters and through its typed save and load helpers, what loads return for
 * out-of-range numbers or values stored as another kind, and how it behaves when the file cannot
 * be created or is not a database. Before each test the LocalPrefsTest fixture points the store at
 * a fresh file in a temporary folder, and afterwards it clears the path. A separate sqlite3
 * connection plants rows and triggers the store did not write itself. The test binary also doubles
 * as a writer child: when a marker variable is set, a static initializer writes keys and exits,
 * which lets the concurrency test run two writers on one file.
 */
#include "core/services/prefs_service.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

using verso::AnnotationToggles;
using verso::LocalPrefs;

namespace {

// Number of integer keys each child writes, and the number the parent reads back per child. Each
// iteration also rewrites the shared key.
constexpr int kWritesPerChild = 1000;

// Started by the concurrency test as a second process: writes its own keys and one shared
// key into $VERSO_PREFS_PATH, then exits before any test runs. Exit code 1 on a failed write.
[[maybe_unused]] const bool runAsWriterChild = [] {
    // In a normal test run the variable is unset and the lambda returns at once, so only a child
    // started by the concurrency test does any writing.
    const QString role = qEnvironmentVariable("VERSO_PREFS_TEST_WRITER");
    if (role.isEmpty())
        return false;
    // Each iteration writes a key unique to this role and overwrites the one shared key, so the
    // two children contend for the same row as well as the same table.
    for (int i = 0; i < kWritesPerChild; ++i) {
        const QString key = QStringLiteral("verso_test_") + role + QLatin1Char('_') + QString::number(i);
        // std::_Exit ends the process without running static destructors or atexit handlers, so
        // none of the test runner's own machinery runs in the child.
        if (!LocalPrefs::setInt(key, i) || !LocalPrefs::setText(QStringLiteral("verso_test_shared"), role))
            std::_Exit(1);
    }
    // The store is closed explicitly because std::_Exit below runs no destructors.
    LocalPrefs::setStorePath(QString()); // closes the store
    std::_Exit(0);
}();

// Enum loads are compared as plain indices, so tests can check stored values and the fallback
// index 0 without naming enumerators.
int skinIndex() { return static_cast<int>(LocalPrefs::loadSkin()); }
int appearanceIndex() { return static_cast<int>(LocalPrefs::loadAppearanceMode()); }

QString describe(const std::optional<QString> &text) { return text ? *text : QStringLiteral("<none>"); }
QString describe(const std::optional<bool> &flag)
{
    return flag ? (*flag ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("<none>");
}
QString describe(const AnnotationToggles &toggles)
{
    return describe(toggles.cangjie) + QLatin1Char('/') + describe(toggles.phonetic) + QLatin1Char('/')
           + describe(toggles.quick);
}

// Runs SQL on the store's file through a connection of its own, as another program would.
bool execute(const QString &path, const char *sql)
{
    // Opens, runs and closes a fresh connection on every call, so the store sees the change as
    // made by another program. The result is true only if both the open and the statement succeed.
    // sqlite3_close also runs after a failed open, because sqlite3_open can hand back a handle
    // even then, and sqlite3_close accepts null.
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK
              && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

QString integrityCheck(const QString &path)
{
    sqlite3 *db = nullptr;
    QString result;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

// Each test gets its own folder and store file. TearDown clears the store path, the same call the
// writer child uses to close the store, before QTemporaryDir deletes the folder.
class LocalPrefsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("prefs.sqlite"));
        LocalPrefs::setStorePath(path);
        LocalPrefs::loadSkin(); // opens the store, so the table exists for raw SQL below
    }
    void TearDown() override { LocalPrefs::setStorePath(QString()); }

    // Closes and reopens the store, as a new process would.
    void reopen() { LocalPrefs::setStorePath(path); }

    // Destroyed after TearDown has run, so the store is already closed when the folder and file
    // are removed.
    QTemporaryDir dir;
    QString path;
};

// The state of a store with nothing readable in it: index 0 for both enums, no locale or dialect,
// no bookmarks, all three toggles absent and no corpus text. It is checked again after failed
// writes to show nothing got in.
void expectAllDefaults()
{
    EXPECT_EQ(skinIndex(), 0);
    EXPECT_EQ(appearanceIndex(), 0);
    EXPECT_FALSE(LocalPrefs::loadLocaleCode().has_value());
    EXPECT_FALSE(LocalPrefs::loadTtsDialect().has_value());
    EXPECT_TRUE(LocalPrefs::loadBookmarks().isEmpty());
    EXPECT_EQ(LocalPrefs::loadAnnotationToggles(), AnnotationToggles{});
    EXPECT_FALSE(LocalPrefs::getText(LocalPrefs::kCorpusOtaVersion).has_value());
}

} // namespace

TEST_F(LocalPrefsTest, FreshStoreGivesDefaults)
{
    expectAllDefaults();
}

TEST_F(LocalPrefsTest, SavedValuesSurviveReopening)
{
    // vintageBrown and dark come back as indices 4 and 2, so the stored number is the enum's
    // index.
    LocalPrefs::saveSkin(verso::VersoSkin::vintageBrown);
    LocalPrefs::saveAppearanceMode(verso::VersoAppearanceMode::dark);
    LocalPrefs::saveLocaleCode(QStringLiteral("zh-HK"));
    LocalPrefs::saveTtsDialect(QStringLiteral("zh-TW"));
    LocalPrefs::saveBookmarks({QStringLiteral("li-bai-1"), QStringLiteral("du-fu-2")});
    LocalPrefs::saveAnnotationToggles(true, false, true);
    // reopen drops the connection, so the values below must come back from the file.
    reopen();
    EXPECT_EQ(skinIndex(), 4);
    EXPECT_EQ(appearanceIndex(), 2);
    EXPECT_EQ(LocalPrefs::loadLocaleCode(), QStringLiteral("zh-HK"));
    EXPECT_EQ(LocalPrefs::loadTtsDialect(), QStringLiteral("zh-TW"));
    EXPECT_EQ(LocalPrefs::loadBookmarks(), QStringList({QStringLiteral("li-bai-1"), QStringLiteral("du-fu-2")}));
    EXPECT_EQ(LocalPrefs::loadAnnotationToggles(), (AnnotationToggles{true, false, true}));
}

// What each typed load makes of a stored value: in range, out of range, or of another type.
TEST_F(LocalPrefsTest, EveryKeyReadsItsValueOrItsDefault)
{
    using Store = std::function<bool()>;
    using Load = std::function<QString()>;
    // Each loader turns a typed load into a string, so rows of different kinds fit one struct.
    const Load skin = [] { return QString::number(skinIndex()); };
    const Load appearance = [] { return QString::number(appearanceIndex()); };
    const Load locale = [] { return describe(LocalPrefs::loadLocaleCode()); };
    const Load dialect = [] { return describe(LocalPrefs::loadTtsDialect()); };
    const Load bookmarks = [] { return LocalPrefs::loadBookmarks().join(QLatin1Char(',')); };
    const Load toggles = [] { return describe(LocalPrefs::loadAnnotationToggles()); };
    // The key constants are bound to local references so the capturing lambdas below can use them.
    const QString &kSkin = LocalPrefs::kSkin;
    const QString &kAppearance = LocalPrefs::kAppearance;

    // Loads never fail; they fall back instead. A skin of 7, -1 or more than 32 bits reads as 0
    // while 4 reads back, and appearance 3 reads as 0. A value stored as another kind gives the
    // default even when its text would fit, as the text "2" for skin shows, yet an empty text is
    // still a value. Toggles load one by one, but a single toggle of another kind makes all three
    // absent. Raw rows whose kind column does not fit their value, and list JSON that is broken or
    // holds numbers, also read as defaults.
    const struct {
        const char *name;
        Store store;
        Load load;
        const char *expected;
    } cases[] = {
        {"skin 0", [&] { return LocalPrefs::setInt(kSkin, 0); }, skin, "0"},
        {"skin 4", [&] { return LocalPrefs::setInt(kSkin, 4); }, skin, "4"},
        {"skin 7", [&] { return LocalPrefs::setInt(kSkin, 7); }, skin, "0"},
        {"skin -1", [&] { return LocalPrefs::setInt(kSkin, -1); }, skin, "0"},
        {"skin beyond 32 bits", [&] { return LocalPrefs::setInt(kSkin, (qint64(1) << 32) + 2); }, skin, "0"},
        {"skin as text", [&] { return LocalPrefs::setText(kSkin, QStringLiteral("2")); }, skin, "0"},
        {"skin as boolean", [&] { return LocalPrefs::setBool(kSkin, true); }, skin, "0"},
        {"appearance 2", [&] { return LocalPrefs::setInt(kAppearance, 2); }, appearance, "2"},
        {"appearance 3", [&] { return LocalPrefs::setInt(kAppearance, 3); }, appearance, "0"},
        {"appearance as list", [&] { return LocalPrefs::setTextList(kAppearance, {QStringLiteral("1")}); },
         appearance, "0"},
        {"locale text", [] { return LocalPrefs::setText(LocalPrefs::kLocale, QStringLiteral("auto")); }, locale,
         "auto"},
        {"locale empty text", [] { return LocalPrefs::setText(LocalPrefs::kLocale, QString()); }, locale, ""},
        {"locale as integer", [] { return LocalPrefs::setInt(LocalPrefs::kLocale, 3); }, locale, "<none>"},
        {"dialect text", [] { return LocalPrefs::setText(LocalPrefs::kTtsDialect, QStringLiteral("zh-HK")); },
         dialect, "zh-HK"},
        {"dialect as boolean", [] { return LocalPrefs::setBool(LocalPrefs::kTtsDialect, false); }, dialect,
         "<none>"},
        {"bookmarks with a repeat",
         [] {
             return LocalPrefs::setTextList(LocalPrefs::kBookmarks,
                                            {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b")});
         },
         bookmarks, "b,a"},
        {"bookmarks as text", [] { return LocalPrefs::setText(LocalPrefs::kBookmarks, QStringLiteral("a")); },
         bookmarks, ""},
        {"one toggle saved", [] { return LocalPrefs::setBool(LocalPrefs::kUseQuick, true); }, toggles,
         "<none>/<none>/true"},
        {"one toggle of another type spoils all",
         [] {
             return LocalPrefs::setBool(LocalPrefs::kUseQuick, true)
                    && LocalPrefs::setBool(LocalPrefs::kShowPhonetic, true)
                    && LocalPrefs::setInt(LocalPrefs::kShowCangjie, 1);
         },
         toggles, "<none>/<none>/<none>"},
        {"integer row holding text",
         [this] {
             return execute(path, "INSERT INTO prefs (key, kind, value) VALUES ('verso_skin', 1, 'x')");
         },
         skin, "0"},
        {"boolean row holding 2",
         [this] {
             return execute(path, "INSERT INTO prefs (key, kind, value) VALUES ('verso_use_quick', 2, 2)");
         },
         toggles, "<none>/<none>/<none>"},
        {"list row holding broken JSON",
         [this] {
             return execute(path, "INSERT INTO prefs (key, kind, value) VALUES ('verso_bookmarks', 4, '[\"a\",')");
         },
         bookmarks, ""},
        {"list row holding numbers",
         [this] {
             return execute(path, "INSERT INTO prefs (key, kind, value) VALUES ('verso_bookmarks', 4, '[1,2]')");
         },
         bookmarks, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from an empty table, so rows left by the previous case cannot satisfy
        // this one. The store is not reopened, so its open connection must see rows written
        // through execute.
        ASSERT_TRUE(execute(path, "DELETE FROM prefs"));
        // ASSERT stops here if planting the value failed, because the load check would then prove
        // nothing.
        ASSERT_TRUE(c.store());
        EXPECT_EQ(c.load(), QString::fromUtf8(c.expected));
    }
}

TEST_F(LocalPrefsTest, WrongTypeIsNeitherRepairedNorRemoved)
{
    // A skin stored as text reads as the default, yet getText still returns the row, so loading
    // neither rewrites nor deletes a value of the wrong kind.
    ASSERT_TRUE(LocalPrefs::setText(LocalPrefs::kSkin, QStringLiteral("inkAsh")));
    EXPECT_EQ(skinIndex(), 0);
    EXPECT_EQ(LocalPrefs::getText(LocalPrefs::kSkin), QStringLiteral("inkAsh"));
}

TEST_F(LocalPrefsTest, BookmarksAreAnOrderedSet)
{
    // saveBookmarks keeps the first occurrence of each id in order and drops later repeats,
    // comparing ids exactly. An empty set is still stored, so getTextList returns a present empty
    // list.
    const struct {
        const char *name;
        QStringList saved;
        QStringList loaded;
    } cases[] = {
        {"insertion order kept", {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")},
         {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}},
        {"repeat dropped, first place kept", {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b")},
         {QStringLiteral("b"), QStringLiteral("a")}},
        {"empty set stored as empty list", {}, {}},
        {"ids are compared exactly", {QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("静夜思")},
         {QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("静夜思")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cases run without clearing, so each save overwrites the list left by the previous case.
        LocalPrefs::saveBookmarks(c.saved);
        EXPECT_EQ(LocalPrefs::getTextList(LocalPrefs::kBookmarks), std::optional<QStringList>(c.loaded));
        EXPECT_EQ(LocalPrefs::loadBookmarks(), c.loaded);
    }
}

// All four generic setters round-trip through a reopen under any key, including the smallest
// qint64, an empty string inside a list and a lone double quote.
TEST_F(LocalPrefsTest, GenericValuesRoundTripUnderAnyKey)
{
    // Keys are bound parameters: quotes and SQL in a key are just characters.
    const QString oddKey = LocalPrefs::kNotesPrefix + QStringLiteral("x'); DROP TABLE prefs; --");
    const QString notes = QStringLiteral(R"({"title":"静夜思","notes":["床前明月光"]})");
    ASSERT_TRUE(LocalPrefs::setText(oddKey, notes));
    ASSERT_TRUE(LocalPrefs::setText(LocalPrefs::kCorpusOtaVersion, QStringLiteral("2024.06")));
    ASSERT_TRUE(LocalPrefs::setInt(QStringLiteral("verso_test_int"), std::numeric_limits<qint64>::min()));
    ASSERT_TRUE(LocalPrefs::setBool(QStringLiteral("verso_test_bool"), false));
    ASSERT_TRUE(LocalPrefs::setTextList(QStringLiteral("verso_test_list"), {QString(), QStringLiteral("\"")}));
    reopen();
    EXPECT_EQ(LocalPrefs::getText(oddKey), notes);
    EXPECT_EQ(LocalPrefs::getText(LocalPrefs::kCorpusOtaVersion), QStringLiteral("2024.06"));
    EXPECT_EQ(LocalPrefs::getInt(QStringLiteral("verso_test_int")), std::numeric_limits<qint64>::min());
    EXPECT_EQ(LocalPrefs::getBool(QStringLiteral("verso_test_bool")), false);
    EXPECT_EQ(LocalPrefs::getTextList(QStringLiteral("verso_test_list")),
              std::optional<QStringList>({QString(), QStringLiteral("\"")}));

    // remove deletes only the given key: the corpus text still reads back, which also shows the
    // table survived the odd key.
    ASSERT_TRUE(LocalPrefs::remove(oddKey));
    EXPECT_FALSE(LocalPrefs::getText(oddKey).has_value());
    EXPECT_TRUE(LocalPrefs::getText(LocalPrefs::kCorpusOtaVersion).has_value());
}

TEST_F(LocalPrefsTest, SaveAnnotationTogglesStopsAtFirstFailedWrite)
{
    // A trigger makes the store itself refuse one key, as a full or locked file would.
    const struct {
        const char *name;
        const char *refusedKey;
        const char *expected; // cangjie/phonetic/quick after saving true, true, true
    } cases[] = {
        {"nothing refused", "none", "true/true/true"},
        {"phonetic refused: nothing written", "verso_show_phonetic", "<none>/<none>/<none>"},
        {"cangjie refused: only phonetic written", "verso_show_cangjie", "<none>/true/<none>"},
        {"quick refused: the first two written", "verso_use_quick", "true/true/<none>"},
    };
    // The expected results reveal the write order phonetic, then cangjie, then quick. A refused
    // key keeps any earlier write and prevents every later one; with "none", which matches no key,
    // all three are written.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The script drops the previous case's triggers and rows, then adds triggers that abort
        // both inserts and updates of the refused key, so neither a new row nor an overwrite can
        // get through.
        const QByteArray trigger = QByteArrayLiteral(
                                       "DROP TRIGGER IF EXISTS refuse_insert; DROP TRIGGER IF EXISTS refuse_update;"
                                       "DELETE FROM prefs;"
                                       "CREATE TRIGGER refuse_insert BEFORE INSERT ON prefs WHEN NEW.key = '")
                                   + c.refusedKey
                                   + "' BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                                     "CREATE TRIGGER refuse_update BEFORE UPDATE ON prefs WHEN NEW.key = '"
                                   + c.refusedKey + "' BEGIN SELECT RAISE(ABORT, 'refused'); END;";
        ASSERT_TRUE(execute(path, trigger.constData()));
        // Reopening after the schema change gives every case a fresh connection of the store's
        // own.
        reopen();
        LocalPrefs::saveAnnotationToggles(true, true, true);
        EXPECT_EQ(describe(LocalPrefs::loadAnnotationToggles()), QString::fromUtf8(c.expected));
    }
}

// When a regular file sits where the store's folder should be, every load gives its default, the
// save helpers return with no effect, and the generic setter reports the failure by returning
// false.
TEST_F(LocalPrefsTest, UnwritableLocationGivesDefaultsAndSwallowsSaves)
{
    // A regular file where the store's folder should be: nothing can be created under it.
    const QString blocker = dir.filePath(QStringLiteral("not-a-folder"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    LocalPrefs::setStorePath(blocker + QStringLiteral("/prefs.sqlite"));

    expectAllDefaults();
    LocalPrefs::saveSkin(verso::VersoSkin::inkAsh);
    LocalPrefs::saveBookmarks({QStringLiteral("a")});
    LocalPrefs::saveAnnotationToggles(true, true, true);
    EXPECT_FALSE(LocalPrefs::setText(LocalPrefs::kDailyWidgetPayload, QStringLiteral("{}")));
    expectAllDefaults();
}

TEST_F(LocalPrefsTest, CorruptFileGivesDefaultsAndIsLeftAlone)
{
    // Fills 4096 bytes with a fixed pattern whose first 16 bytes are plain text, so the file does
    // not begin as a database. The bytes are kept to check afterwards that nothing rewrote the
    // file.
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.append(static_cast<char>((i * 7919) % 251));
    garbage.replace(0, 16, QByteArrayLiteral("not a database!!"));
    const QString corrupt = dir.filePath(QStringLiteral("corrupt.sqlite"));
    {
        // The QFile is closed at the end of this scope, so the bytes are written to disk before
        // the store opens the file.
        QFile file(corrupt);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    LocalPrefs::setStorePath(corrupt);
    expectAllDefaults();
    LocalPrefs::saveSkin(verso::VersoSkin::inkAsh);
    LocalPrefs::saveAnnotationToggles(true, true, true);
    EXPECT_FALSE(LocalPrefs::setInt(QStringLiteral("verso_test"), 1));
    expectAllDefaults();
    // The store is closed before the file is read back, so the comparison sees the file as the
    // store left it.
    LocalPrefs::setStorePath(QString());

    QFile file(corrupt);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Byte-for-byte equality shows the store neither repaired, truncated nor replaced the
    // unreadable file.
    EXPECT_EQ(file.readAll(), garbage);
}

// A non-empty path given to setStorePath wins. An empty one makes the store use VERSO_PREFS_PATH,
// and without that, appdata/verso_prefs.sqlite under VERSO_HOME_ROOT. The test restores both
// variables before it returns.
TEST_F(LocalPrefsTest, StoreFileLocation)
{
    const QString fromEnvironment = dir.filePath(QStringLiteral("env.sqlite"));
    // qgetenv returns a null array for an unset variable, which lets the restore at the end tell
    // unset apart from set-but-empty.
    const QByteArray previous = qgetenv("VERSO_PREFS_PATH");
    qputenv("VERSO_PREFS_PATH", QFile::encodeName(fromEnvironment));
    // An empty path makes the store work out its location again, this time from the variable.
    LocalPrefs::setStorePath(QString());
    EXPECT_EQ(LocalPrefs::storePath(), fromEnvironment);
    LocalPrefs::saveLocaleCode(QStringLiteral("en"));
    EXPECT_TRUE(QFile::exists(fromEnvironment));

    LocalPrefs::setStorePath(path);
    EXPECT_EQ(LocalPrefs::storePath(), path);
    // Back on the fixture's file, no locale is found, which shows the locale saved just before
    // went to the environment's file.
    EXPECT_FALSE(LocalPrefs::loadLocaleCode().has_value());

    // Without either, the store lives in the application data folder, created on demand.
    qunsetenv("VERSO_PREFS_PATH");
    const QByteArray previousHome = qgetenv("VERSO_HOME_ROOT");
    qputenv("VERSO_HOME_ROOT", QFile::encodeName(dir.filePath(QStringLiteral("home"))));
    LocalPrefs::setStorePath(QString());
    const QString expected = dir.filePath(QStringLiteral("home/appdata/verso_prefs.sqlite"));
    EXPECT_EQ(LocalPrefs::storePath(), expected);
    EXPECT_TRUE(LocalPrefs::setText(LocalPrefs::kLocale, QStringLiteral("fr")));
    EXPECT_TRUE(QFile::exists(expected));
    LocalPrefs::setStorePath(path);

    if (previousHome.isNull())
        qunsetenv("VERSO_HOME_ROOT");
    else
        qputenv("VERSO_HOME_ROOT", previousHome);
    if (previous.isNull())
        qunsetenv("VERSO_PREFS_PATH");
    else
        qputenv("VERSO_PREFS_PATH", previous);
}

// Two children of this same binary write into the fixture's file while this process holds it open.
// Afterwards every key must read back with its own value, the shared key must hold one of the two
// roles, this process's earlier value must survive, and the file must pass an integrity check.
TEST_F(LocalPrefsTest, TwoProcessesWritingAtOnceLoseNothing)
{
    // This process keeps the store open too, as a running reader would.
    ASSERT_TRUE(LocalPrefs::setText(LocalPrefs::kLocale, QStringLiteral("en")));

    QProcess writers[2];
    const QString roles[2] = {QStringLiteral("a"), QStringLiteral("b")};
    for (int i = 0; i < 2; ++i) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VERSO_PREFS_PATH"), path);
        environment.insert(QStringLiteral("VERSO_PREFS_TEST_WRITER"), roles[i]);
        writers[i].setProcessEnvironment(environment);
        writers[i].setProcessChannelMode(QProcess::ForwardedChannels);
        // Running the binary itself with no arguments takes the writer branch in the static
        // initializer, which exits before any test runs.
        writers[i].start(QCoreApplication::applicationFilePath(), {});
    }
    for (QProcess &writer : writers) {
        // Each child gets up to 120000 ms, and ASSERT stops the test if a child hangs, so the
        // checks below never read a store still being written.
        ASSERT_TRUE(writer.waitForFinished(120000));
        EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(writer.exitCode(), 0);
    }

    // Reads back 2000 integer keys, 1000 per role, through this process's still-open connection.
    for (const QString &role : roles)
        for (int i = 0; i < kWritesPerChild; ++i) {
            const QString key = QStringLiteral("verso_test_") + role + QLatin1Char('_') + QString::number(i);
            ASSERT_EQ(LocalPrefs::getInt(key), std::optional<qint64>(i)) << key.toStdString();
        }
    const std::optional<QString> shared = LocalPrefs::getText(QStringLiteral("verso_test_shared"));
    ASSERT_TRUE(shared.has_value());
    // Either child may write last, so only membership in the two roles is checked.
    EXPECT_TRUE(*shared == roles[0] || *shared == roles[1]);
    EXPECT_EQ(LocalPrefs::loadLocaleCode(), QStringLiteral("en"));
    // The store is closed before integrityCheck opens the file on a connection of its own.
    LocalPrefs::setStorePath(QString());
    EXPECT_EQ(integrityCheck(path), QStringLiteral("ok"));
}
