/*
 * Serves built-in interface strings, labels and voice records from compiled-in UTF-16 data tables.
 * On first call, index() converts every data table once into Qt hashes keyed by locale code and
 * key, plus lists that keep codes in data order, since QHash iteration order is unspecified. Every
 * public method reads that shared, immutable Index, so no setup call is needed, and every lookup
 * falls back rather than failing.
 */
#include "core/services/i18n_extra.h"

#include "core/services/i18n/i18n_data.h"

#include <QHash>

#include <algorithm>

namespace verso {

namespace {

using i18n::TextEntry;
using i18n::TextTable;

// Reinterprets UTF-16 code units as QChar, and the QString constructor copies them.
QString toQString(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar *>(text.data()), qsizetype(text.size()));
}

using Table = QHash<QString, QString>;

// t and s map a locale code to its key-to-text table; emotions and themes are single tables shared
// by all non-Chinese locales.
struct Index {
    QHash<QString, Table> t;
    QStringList tOrder;
    QHash<QString, Table> s;
    QStringList sOrder;
    // Each source map keeps its replacement order.
    QHash<QString, QList<QPair<QString, QString>>> sources;
    Table emotions;
    Table themes;
    QHash<QString, VoiceInfo> voices;
    QStringList voiceOrder;
};

Table toTable(std::span<const TextEntry> entries)
{
    Table table;
    table.reserve(qsizetype(entries.size()));
    for (const TextEntry &entry : entries)
        table.insert(toQString(entry.key), toQString(entry.text));
    return table;
}

// Each code of a table gets its own copy of the same key-to-text hash, and a code inserted again
// by a later call replaces the earlier table.
void addTables(QHash<QString, Table> &into, QStringList &order, std::span<const TextTable> tables)
{
    for (const TextTable &table : tables) {
        const Table texts = toTable(table.entries);
        for (std::u16string_view code : table.codes) {
            into.insert(toQString(code), texts);
            order.append(toQString(code));
        }
    }
}

const Index &index()
{
    // Built once; a function-local static is initialised thread-safely.
    static const Index built = [] {
        Index index;
        addTables(index.t, index.tOrder, i18n::tTablesChineseEnglish());
        addTables(index.t, index.tOrder, i18n::tTablesAsia());
        addTables(index.t, index.tOrder, i18n::tTablesEurope());
        addTables(index.t, index.tOrder, i18n::tTablesMiddleEast());
        addTables(index.s, index.sOrder, i18n::sTables());
        // Source maps stay ordered lists rather than hashes because source() applies their
        // replacements in sequence, and an earlier replacement can change what a later fragment
        // matches.
        for (const i18n::SourceMap &map : i18n::sourceMaps()) {
            QList<QPair<QString, QString>> entries;
            for (const TextEntry &entry : map.entries)
                entries.append({toQString(entry.key), toQString(entry.text)});
            index.sources.insert(toQString(map.code), entries);
        }
        index.emotions = toTable(i18n::emotionNames());
        index.themes = toTable(i18n::themeNames());
        for (const i18n::VoiceEntry &voice : i18n::voices()) {
            const QString code = toQString(voice.code);
            index.voices.insert(code, VoiceInfo{toQString(voice.name), toQString(voice.sample),
                                                toQString(voice.voiceId)});
            index.voiceOrder.append(code);
        }
        return index;
    }();
    return built;
}

const QString &english()
{
    static const QString code = QStringLiteral("en");
    return code;
}

bool isChinese(const QString &code)
{
    return code.startsWith(u"zh");
}

// Returns nullopt both when the locale has no table and when its table lacks the key, so callers
// treat both alike.
std::optional<QString> lookup(const QHash<QString, Table> &tables, const QString &code,
                              const QString &key)
{
    const auto table = tables.constFind(code);
    if (table != tables.constEnd()) {
        const auto text = table->constFind(key);
        if (text != table->constEnd())
            return *text;
    }
    return std::nullopt;
}

// Chinese locales show the raw value itself; every other locale gets the table's entry for that
// value, or the value unchanged when the table has none.
QString label(const Table &names, const QString &code, const QString &value)
{
    if (isChinese(code))
        return value;
    return names.value(value, value);
}

} // namespace

// Example: for "fr" with a key missing from French but present in English, the English text comes
// back; missing from both, the fallback or else the key.
QString I18nExtra::t(const QString &code, const QString &key, const std::optional<QString> &fallback)
{
    const Index &tables = index();
    if (auto text = lookup(tables.t, code, key))
        return *text;
    if (auto text = lookup(tables.t, english(), key))
        return *text;
    return fallback.value_or(key);
}

QString I18nExtra::s(const QString &code, const QString &key)
{
    const Index &tables = index();
    if (auto text = lookup(tables.s, code, key))
        return *text;
    return lookup(tables.s, english(), key).value_or(key);
}

QString I18nExtra::source(const QString &code, const QString &text)
{
    if (isChinese(code))
        return text;
    const Index &tables = index();
    // Copied by value so that map can bind to it when code has no map of its own.
    const auto englishMap = tables.sources.value(english());
    const auto chosen = tables.sources.constFind(code);
    // When code has no map, map is englishMap itself, so the second pass finds every fragment
    // already present and skips them all, applying English only once.
    const auto &map = chosen != tables.sources.constEnd() ? *chosen : englishMap;

    QString result = text;
    // Each replacement runs over the whole current string, in list order, and replaces every
    // occurrence.
    for (const auto &[fragment, rendering] : map)
        result.replace(fragment, rendering);
    // The English pass covers only fragments the chosen map lacks: where a map renders a
    // fragment as itself (Japanese "楚辞"), that rendering must stay.
    for (const auto &[fragment, rendering] : englishMap) {
        const bool chosenHasIt = std::any_of(map.begin(), map.end(), [&fragment = fragment](const auto &entry) {
            return entry.first == fragment;
        });
        if (!chosenHasIt)
            result.replace(fragment, rendering);
    }
    return result;
}

QString I18nExtra::form(const QString &code, const QString &value)
{
    return t(code, QStringLiteral("form_") + value, value);
}

QString I18nExtra::era(const QString &code, const QString &value)
{
    return t(code, QStringLiteral("era_") + value, value);
}

QString I18nExtra::emotion(const QString &code, const QString &value)
{
    return label(index().emotions, code, value);
}

QString I18nExtra::theme(const QString &code, const QString &value)
{
    return label(index().themes, code, value);
}

VoiceInfo I18nExtra::voiceInfoFor(const QString &code)
{
    const auto &voices = index().voices;
    const auto voice = voices.constFind(code);
    // A code without its own record gets the zh-CN record; if that is also absent, QHash::value
    // yields a VoiceInfo of empty strings.
    return voice != voices.constEnd() ? *voice : voices.value(QStringLiteral("zh-CN"));
}

bool I18nExtra::hasVoice(const QString &code)
{
    return index().voices.contains(code);
}

QString I18nExtra::buildPageTitle(const QString &appName, const QString &author,
                                  const QString &eraValue, const QString &formValue,
                                  const QString &code, const QString &title)
{
    // Example: title "A", era label "B", author "C", form label "D" and app "E" give "A · B · C ·
    // D — E".
    return title + u" · " + era(code, eraValue) + u" · " + author + u" · "
           + form(code, formValue) + u" — " + appName;
}

QStringList I18nExtra::tLocales()
{
    return index().tOrder;
}

QStringList I18nExtra::tKeys(const QString &code)
{
    // An unknown code yields an empty list; keys come out in QHash order, not data order.
    return index().t.value(code).keys();
}

QStringList I18nExtra::sLocales()
{
    return index().sOrder;
}

QStringList I18nExtra::sKeys(const QString &code)
{
    return index().s.value(code).keys();
}

QStringList I18nExtra::voiceLocales()
{
    return index().voiceOrder;
}

} // namespace verso
