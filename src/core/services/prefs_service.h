#pragma once
// LocalPrefs: the single access point to the user's persistent settings, a per-user SQLite
// file with typed values (integer, boolean, text, list of texts) under "verso_" keys.
//
// Calls are synchronous and short: each is one indexed statement on a local file in WAL
// mode, so a call returns once its read or write has finished and calls complete in the
// order they are made (the last save of a key wins). A write that finds the file locked by
// another process waits at most kBusyTimeoutMs, then counts as failed.
//
// Loads never fail: an absent key, a value of another type, an out-of-range value or any
// store failure gives the documented default. Saves never throw and swallow failures; the
// generic setters report success so that callers who must know (the daily widget payload)
// can stop. A wrong value is never repaired and a broken file is never deleted or rewritten.
//
// The store is opened once per process, on first use, at $VERSO_PREFS_PATH or else
// "<application data>/verso_prefs.sqlite". Two processes may use the same file at once.
// Thread-safe (calls are serialised), but meant for the UI thread.
#include "core/theme/app_themes.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace verso {

// The three annotation toggles, each absent when never saved.
struct AnnotationToggles {
    std::optional<bool> cangjie;
    std::optional<bool> phonetic;
    std::optional<bool> quick;

    friend bool operator==(const AnnotationToggles &, const AnnotationToggles &) = default;
};

class LocalPrefs {
public:
    static inline const QString kSkin = QStringLiteral("verso_skin");
    static inline const QString kAppearance = QStringLiteral("verso_appearance");
    static inline const QString kLocale = QStringLiteral("verso_locale");
    static inline const QString kTtsDialect = QStringLiteral("verso_tts_dialect");
    static inline const QString kBookmarks = QStringLiteral("verso_bookmarks");
    static inline const QString kShowPhonetic = QStringLiteral("verso_show_phonetic");
    static inline const QString kShowCangjie = QStringLiteral("verso_show_cangjie");
    static inline const QString kUseQuick = QStringLiteral("verso_use_quick");
    static inline const QString kCorpusOtaVersion = QStringLiteral("verso_corpus_ota_version");
    static inline const QString kDailyWidgetPayload = QStringLiteral("verso_daily_widget_payload");
    // Followed by a notes key.
    static inline const QString kNotesPrefix = QStringLiteral("verso_notes_v2_");
    // The recitation speed in percent (75..150).
    static inline const QString kSpeechRate = QStringLiteral("verso_speech_rate");

    static constexpr int kBusyTimeoutMs = 1000;

    // Skin index 0..4, else ricePaper.
    static VersoSkin loadSkin();
    static void saveSkin(VersoSkin skin);
    // Mode index 0..2, else system.
    static VersoAppearanceMode loadAppearanceMode();
    static void saveAppearanceMode(VersoAppearanceMode mode);
    // The stored code ("auto" included), or nothing.
    static std::optional<QString> loadLocaleCode();
    static void saveLocaleCode(const QString &code);
    static std::optional<QString> loadTtsDialect();
    static void saveTtsDialect(const QString &dialect);
    // An ordered set: the stored ids in order, each once (first occurrence kept).
    static QStringList loadBookmarks();
    // Stores the ids in the given order, each once.
    static void saveBookmarks(const QStringList &bookmarks);
    // The speech rate (0.75..1.5, stored as a whole percent), else 1.0.
    static double loadSpeechRate();
    static void saveSpeechRate(double rate);
    // Any failure on one of the three keys gives all three absent.
    static AnnotationToggles loadAnnotationToggles();
    // Writes phonetic, then Cangjie, then quick, stopping at the first failed write.
    static void saveAnnotationToggles(bool cangjie, bool phonetic, bool quick);

    // Typed access for the other "verso_" keys (corpus version, daily payload, notes
    // copies). A get gives nothing when the key is absent, holds another type, or on any
    // failure; a set replaces the key's value and type and reports whether it was written.
    static std::optional<qint64> getInt(const QString &key);
    static std::optional<bool> getBool(const QString &key);
    static std::optional<QString> getText(const QString &key);
    static std::optional<QStringList> getTextList(const QString &key);
    static bool setInt(const QString &key, qint64 value);
    static bool setBool(const QString &key, bool value);
    static bool setText(const QString &key, const QString &value);
    static bool setTextList(const QString &key, const QStringList &value);
    static bool remove(const QString &key);

    // The file in use: the override, else $VERSO_PREFS_PATH, else the default location.
    static QString storePath();
    // Points the store at another file (tests); an empty path restores the normal choice.
    // Closes the open store; the next call opens the new one.
    static void setStorePath(const QString &path);
};

} // namespace verso
