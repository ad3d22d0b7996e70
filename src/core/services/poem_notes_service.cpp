/*
 * Fetches editorial notes for a poem and locale, and holds their section headings. fetchNotes
 * checks the memory cache first, then the in-flight map, and otherwise starts _doFetch. _doFetch
 * tries the preference-store copy before the network, and every result it accepts is put into the
 * memory cache through remember. A network reply is also written back to the store as compact
 * JSON. Promises and continuations run synchronously with the futures they follow, so the two
 * function-local static maps are only changed inside these calls.
 */
#include "core/services/poem_notes_service.h"

#include "core/services/http_fetch.h"
#include "core/services/prefs_service.h"
#include "core/services/service_endpoints.h"

#include <QCache>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPromise>

Q_LOGGING_CATEGORY(lcNotes, "verso.notes")

namespace verso {

namespace {

// Bounded: past kMemoryCacheEntries the least recently used entry goes, and comes back
// from its preference-store copy on its next fetch.
QCache<QString, PoemNotesResult> &memCache()
{
    // A QCache bound of kMemoryCacheEntries, with each insert costing the default 1, so the bound
    // is a count of results; object() also marks an entry as recently used.
    static QCache<QString, PoemNotesResult> cache(PoemNotesService::kMemoryCacheEntries);
    return cache;
}

void remember(const QString &key, const PoemNotesResult &result)
{
    // The cache takes ownership of the heap copy and deletes it on eviction or replacement, so
    // callers keep their own value.
    memCache().insert(key, new PoemNotesResult(result));
}

QHash<QString, QFuture<std::optional<PoemNotesResult>>> &inflight()
{
    // Maps each request key to the shared future of its running fetch; entries exist only between
    // fetchNotes' insert and the end of that fetch.
    static QHash<QString, QFuture<std::optional<PoemNotesResult>>> map;
    return map;
}

// Flattens any JSON value into display text, so a service that sends a number or a structure where
// text is expected still yields something to show.
QString textOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Undefined:
    case QJsonValue::Null:
        return {};
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers print without a fraction ("3", not "3.0").
        // The range check comes first: casting an out-of-range double is undefined.
        if (qAbs(number) < 1e15 && number == double(qint64(number)))
            return QString::number(qint64(number));
        // Seventeen significant digits are enough to read back the same double; for example 1e20
        // fails the range check above and prints as "1e+20".
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::Array:
        // Structured values keep their JSON text, for example ["a","b"] becomes the string
        // ["a","b"].
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return {};
}

// Raw UTF-8 literals, converted with fromUtf8 at each lookup.
struct Headings {
    const char *code;
    const char *notes;
    const char *appreciation;
};

// Section headings by locale code; codes missing here get the English pair.
constexpr Headings kHeadings[] = {
    {"zh-CN", "字词注释", "深度赏析"},
    {"zh-TW", "字詞注釋", "深度賞析"},
    {"zh-HK", "字詞註釋", "深度賞析"},
    {"en", "Annotations & Notes", "Literary Appreciation"},
    {"de", "Anmerkungen", "Literarische Würdigung"},
    {"fr", "Notes et glossaire", "Appréciation littéraire"},
    {"es", "Notas y glosario", "Apreciación literaria"},
    {"ar", "الحواشي والشروح", "التذوق الأدبي"},
    {"ms", "Nota & Glosari", "Penghayatan Sastera"},
    {"my", "မှတ်စုများ", "စာပေဝေဖန်သုံးသပ်ချက်"},
    {"vi", "Chú thích", "Phân tích & Cảm thụ"},
    {"id", "Catatan & Glosarium", "Apresiasi Sastra"},
    {"ja", "語釈・注釈", "鑑賞・解説"},
    {"ko", "주석 및 어휘", "작품 감상 및 해설"},
    {"ru", "Примечания", "Литературный анализ"},
    {"pt", "Notas e glossário", "Apreciação Literária"},
    {"it", "Note e glossario", "Analisi letteraria"},
    {"nl", "Aantekeningen", "Literaire waardering"},
    {"pl", "Przypisy", "Analiza literacka"},
    {"tr", "Notlar ve Sözlük", "Edebi İnceleme"},
    {"th", "หมายเหตุและคำศัพท์", "บทวิเคราะห์และสุนทรียภาพ"},
    {"hi", "टिप्पणियाँ", "साहित्यिक विवेचन"},
    {"bn", "টীকা ও ব্যাখ্যা", "সাহিত্যিক বিশ্লেষণ"},
    {"ur", "حواشی و تشریح", "ادبی تجزیہ"},
    // The zero-width non-joiner sits before the last two letters.
    {"fa", "یادداشت\u200Cها", "نقد و تحلیل ادبی"},
    {"sv", "Anteckningar", "Litterär tolkning"},
    {"da", "Noter", "Litterær analyse"},
    {"fi", "Huomautukset", "Kirjallinen tulkinta"},
    {"no", "Notater", "Litterær tolkning"},
    {"el", "Σημειώσεις", "Λογοτεχνική ανάλυση"},
    {"uk", "Примітки та словник", "Літературний аналіз"},
    {"he", "הערות וביאורים", "הערכה ספרותית"},
    {"tl", "Mga Tala at Talasalitaan", "Pagsusuring Pampanitikan"},
    {"cs", "Poznámky a slovníček", "Literární rozbor"},
};

const Headings &headingsFor(const QString &code)
{
    // A linear, case-sensitive scan, so "zh-cn" or "en-US" falls back to the English row.
    for (const auto &row : kHeadings)
        if (code == QLatin1String(row.code))
            return row;
    // Row 3 of kHeadings is the "en" row; moving table rows changes this fallback.
    return kHeadings[3];
}

} // namespace

PoemNotesResult PoemNotesResult::fromJson(const QJsonObject &json)
{
    PoemNotesResult result;
    result.title = textOf(json.value(QLatin1String("title")));
    result.author = textOf(json.value(QLatin1String("author")));
    result.theme = textOf(json.value(QLatin1String("theme")));
    result.emotion = textOf(json.value(QLatin1String("emotion")));
    result.translation = textOf(json.value(QLatin1String("translation")));
    result.appreciation = textOf(json.value(QLatin1String("appreciation")));
    result.notes = textOf(json.value(QLatin1String("notes")));
    const QJsonValue external = json.value(QLatin1String("hasExternal"));
    // Only a JSON boolean counts, so the string "true" or the number 1 gives false.
    result.hasExternal = external.isBool() && external.toBool();
    return result;
}

QJsonObject PoemNotesResult::toJson() const
{
    // Writes every field, so fromJson(toJson()) gives back an equal result; the stored copy
    // depends on this.
    return QJsonObject{
        {QStringLiteral("title"), title},
        {QStringLiteral("author"), author},
        {QStringLiteral("theme"), theme},
        {QStringLiteral("emotion"), emotion},
        {QStringLiteral("translation"), translation},
        {QStringLiteral("appreciation"), appreciation},
        {QStringLiteral("notes"), notes},
        {QStringLiteral("hasExternal"), hasExternal},
    };
}

QString PoemNotesService::requestKey(const QString &slug, const QString &localeCode)
{
    // For example slug "a1" and code "en" give "a1|en", which is both the memory key and the
    // in-flight key.
    return slug + QLatin1Char('|') + localeCode;
}

QString PoemNotesService::storeKey(const QString &requestKey)
{
    // With the header's prefix, "a1|en" is stored under "verso_notes_v2_a1|en".
    return LocalPrefs::kNotesPrefix + requestKey;
}

std::optional<PoemNotesResult> PoemNotesService::getCachedSync(const QString &slug,
                                                               const QString &localeCode)
{
    // A lookup here also refreshes the entry's place in the least-recently-used order.
    if (const PoemNotesResult *cached = memCache().object(requestKey(slug, localeCode)))
        return *cached;
    return std::nullopt;
}

QFuture<std::optional<PoemNotesResult>> PoemNotesService::fetchNotes(const QString &slug,
                                                                     const QString &localeCode)
{
    const QString key = requestKey(slug, localeCode);
    if (const PoemNotesResult *cached = memCache().object(key))
        return QtFuture::makeReadyFuture<std::optional<PoemNotesResult>>(*cached);
    // A second caller for the same key gets the same future, so only one fetch runs per key.
    if (const auto it = inflight().constFind(key); it != inflight().constEnd())
        return *it;

    QPromise<std::optional<PoemNotesResult>> promise;
    QFuture<std::optional<PoemNotesResult>> shared = promise.future();
    // The key is registered before _doFetch runs. A stored copy makes _doFetch return a ready
    // future, and the synchronous continuation then removes the key at once; registering
    // afterwards would leave a finished entry in the map.
    promise.start();
    inflight().insert(key, shared);
    // The in-flight entry goes away when the fetch ends, whether or not it found anything.
    auto holder = std::make_shared<QPromise<std::optional<PoemNotesResult>>>(std::move(promise));
    _doFetch(slug, localeCode, key)
        .then(QtFuture::Launch::Sync, [key, holder](std::optional<PoemNotesResult> result) {
            inflight().remove(key);
            holder->addResult(std::move(result));
            holder->finish();
        })
        .onFailed([key, holder] {
            inflight().remove(key);
            holder->addResult(std::nullopt);
            holder->finish();
        });
    return shared;
}

QFuture<std::optional<PoemNotesResult>> PoemNotesService::_doFetch(const QString &slug,
                                                                   const QString &localeCode,
                                                                   const QString &key)
{
    // 1. The persistent copy, when it decodes; anything wrong with it falls through.
    if (const std::optional<QString> copy = LocalPrefs::getText(storeKey(key));
        copy && !copy->isEmpty()) {
        // A stored copy that is empty, unparsable or not an object is skipped but left in place; a
        // good network reply later overwrites it.
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(copy->toUtf8(), &error);
        if (error.error == QJsonParseError::NoError && document.isObject()) {
            PoemNotesResult result = PoemNotesResult::fromJson(document.object());
            remember(key, result);
            return QtFuture::makeReadyFuture<std::optional<PoemNotesResult>>(std::move(result));
        }
        // This message only goes to debug logging; the request then falls through to the network.
        qCDebug(lcNotes) << "ignoring a damaged stored copy for" << key;
    }

    // 2. The network.
    const QString url = ServiceEndpoints::poemNotesUrl(slug, localeCode);
    // No text, empty text, malformed JSON or a non-object reply all end as nothing, which leaves
    // no trace in either cache.
    return HttpFetch::fetchTextUrl(url).then(
        QtFuture::Launch::Sync, [key](std::optional<QString> text) -> std::optional<PoemNotesResult> {
            if (!text || text->isEmpty())
                return std::nullopt;
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
            if (error.error != QJsonParseError::NoError || !document.isObject())
                return std::nullopt;
            PoemNotesResult result = PoemNotesResult::fromJson(document.object());
            // Without translation and appreciation the reply counts as nothing: neither kept
            // nor stored, so the next request asks again.
            if (result.translation.isEmpty() && result.appreciation.isEmpty())
                return std::nullopt;
            remember(key, result);
            // The stored copy is re-encoded from the parsed result, not the raw reply, so unknown
            // keys are dropped and values are already in text form. The result of the write is
            // ignored.
            LocalPrefs::setText(storeKey(key),
                              QString::fromUtf8(QJsonDocument(result.toJson())
                                                    .toJson(QJsonDocument::Compact)));
            return result;
        });
}

QString PoemNotesService::notesTitleFor(const QString &localeCode)
{
    return QString::fromUtf8(headingsFor(localeCode).notes);
}

QString PoemNotesService::appreciationTitleFor(const QString &localeCode)
{
    return QString::fromUtf8(headingsFor(localeCode).appreciation);
}

// Running fetches are not cancelled; their continuations still finish their own promises. The
// preference-store copies stay, so the next fetch reads them back.
void PoemNotesService::resetForTesting()
{
    memCache().clear();
    inflight().clear();
}

} // namespace verso
