/*
 * Provides Poem's per-locale accessors and its reader for a single object. Titles and lines pick a
 * script variant by the exact locale code, authors and dynasties by the locale's script, and
 * translations and appreciations by a three-step key chain over their maps. fromJson does not
 * parse a poem itself: it wraps the bytes in an array, reads them through the corpus reader as a
 * one-element corpus and strips that reader's index prefix from any error.
 */
#include "core/models/poem.h"

#include "core/models/locale_item.h"
#include "core/models/poem_corpus.h"

#include <QJsonDocument>

namespace verso {

namespace {

// The comparison is exact and case-sensitive, so "zh-hk" falls through to the Simplified variant.
bool isCode(const LocaleItem &locale, QLatin1StringView code)
{
    return locale.code == code;
}

// Any script other than "tc", including an empty one, selects the Simplified author and dynasty.
bool isTraditionalScript(const LocaleItem &locale)
{
    return locale.script == QLatin1StringView("tc");
}

// The locale's own entry, then English, then Simplified Chinese; an entry that is present
// is returned even when empty.
QString pickByLocale(const QMap<QString, QString> &texts, const QString &code)
{
    // For code "fr" with entries only under "en" and "zh-CN", the "en" text is returned; with none
    // of the three keys present, the result is empty.
    for (const QString &key : {code, QStringLiteral("en"), QStringLiteral("zh-CN")}) {
        const auto it = texts.constFind(key);
        if (it != texts.constEnd())
            return it.value();
    }
    return QString();
}

} // namespace

const QString &Poem::titleFor(const LocaleItem &locale) const
{
    if (isCode(locale, QLatin1StringView("zh-HK")))
        return titleHk;
    if (isCode(locale, QLatin1StringView("zh-TW")))
        return titleTw;
    return titleSc;
}

const QStringList &Poem::linesFor(const LocaleItem &locale) const
{
    if (isCode(locale, QLatin1StringView("zh-HK")))
        return linesHk;
    if (isCode(locale, QLatin1StringView("zh-TW")))
        return linesTw;
    return linesSc;
}

const QString &Poem::authorFor(const LocaleItem &locale) const
{
    return isTraditionalScript(locale) ? authorTc : authorSc;
}

const QString &Poem::dynastyFor(const LocaleItem &locale) const
{
    return isTraditionalScript(locale) ? dynastyTc : dynastySc;
}

QString Poem::translationFor(const LocaleItem &locale) const
{
    return pickByLocale(translations, locale.code);
}

QString Poem::appreciationFor(const LocaleItem &locale) const
{
    return pickByLocale(appreciation, locale.code);
}

std::optional<Poem> Poem::fromJson(QByteArrayView json, QString *error)
{
    // One object is a corpus of one: the corpus reader holds the only copy of the rules.
    QByteArray wrapped;
    // Besides the two brackets, the extra 64 bytes may let PoemCorpus::parse use the spare
    // capacity as simdjson's padding and read the buffer in place instead of copying it.
    wrapped.reserve(json.size() + 2 + 64);
    wrapped.append('[');
    wrapped.append(json);
    wrapped.append(']');
    // AsWritten does not refuse a poem without an id or lines, but the line bounds still apply.
    CorpusReadResult result = PoemCorpus::parse(wrapped, PoemCorpus::Records::AsWritten);
    // The input was exactly one object only if the result holds one poem; "{...},{...}" reads as
    // two poems and is rejected below.
    if (result.ok() && result.poems.size() == 1)
        return result.poems.first();
    if (error) {
        if (result.ok())
            *error = QStringLiteral("expected one JSON object");
        else if (const QString prefix = QStringLiteral("poem 0: "); result.error.startsWith(prefix))
            *error = result.error.mid(prefix.size());
        else
            *error = result.error;
    }
    return std::nullopt;
}

std::optional<Poem> Poem::fromJson(const QJsonObject &object, QString *error)
{
    // The object is written back to compact bytes so that both overloads run through the same
    // corpus reader.
    return fromJson(QJsonDocument(object).toJson(QJsonDocument::Compact), error);
}

} // namespace verso
