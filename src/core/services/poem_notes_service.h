#pragma once
// Editorial notes per poem and interface language, from the web service.
//
// PoemNotesService is a set of static operations over two process-wide maps: a memory
// cache of at most kMemoryCacheEntries results (the least recently used goes first) and
// an in-flight map that lets concurrent requests for one key share a single fetch. Results are also copied into the preference
// store ("verso_notes_v2_" + key) and read back lazily after a restart. Everything runs
// on the UI thread's event loop; no failure reaches the caller.
#include <QFuture>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace verso {

struct PoemNotesResult {
    QString title;
    QString author;
    QString theme;
    QString emotion;
    QString translation;
    QString appreciation;
    QString notes;
    bool hasExternal = false;

    // Text keys: absent or null give "", numbers and other values their text form;
    // hasExternal only for the literal true.
    static PoemNotesResult fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    bool operator==(const PoemNotesResult &) const = default;
};

class PoemNotesService {
public:
    // Poem and language pairs kept in memory: notes are a few KB each, so about 2 MB.
    static constexpr qsizetype kMemoryCacheEntries = 512;

    static QFuture<std::optional<PoemNotesResult>> fetchNotes(const QString &slug,
                                                              const QString &localeCode);
    // The memory map only; never touches the store or the network.
    static std::optional<PoemNotesResult> getCachedSync(const QString &slug,
                                                        const QString &localeCode);

    static QString notesTitleFor(const QString &localeCode);
    static QString appreciationTitleFor(const QString &localeCode);

    // "slug|code".
    static QString requestKey(const QString &slug, const QString &localeCode);
    // The preference key of a request key's persistent copy.
    static QString storeKey(const QString &requestKey);

    // Forgets the memory and in-flight maps, as a restart would (tests).
    static void resetForTesting();

private:
    static QFuture<std::optional<PoemNotesResult>> _doFetch(const QString &slug,
                                                            const QString &localeCode,
                                                            const QString &key);
};

} // namespace verso
