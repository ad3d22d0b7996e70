/*
 * Builds a per-character lexicon from Unihan: readings, Cangjie and quick codes, and a short
 * definition. Missing readings are borrowed from a one-character variant, and remaining gaps are
 * filled from the supplement. The optional report lists field gaps and the characters that were
 * borrowed or supplemented. lexiconJson writes one line per character in code point order, since
 * QMap is sorted.
 */
#include "lexicon_builder.h"

#include "json_out.h"
#include "phonetics.h"
#include "script_converter.h"
#include "text_clean.h"
#include "unihan.h"

using namespace Qt::StringLiterals;

namespace verso::tools {

namespace {

QString firstWord(const QString &s)
{
    return s.section(u' ', 0, 0, QString::SectionSkipEmpty);
}

QString mandarinOf(const UnihanEntry *e)
{
    if (!e)
        return {};
    if (!e->mandarin.isEmpty())
        return firstWord(e->mandarin);
    // kHanyuPinyin: "10019.020:tiàn,tiǎn" - the readings follow the first colon.
    return e->hanyuPinyin.section(u':', 1).section(u',', 0, 0).section(u' ', 0, 0);
}

} // namespace

// Keeps the first and last Cangjie letters; codes of one letter or none come back unchanged. For
// example, ABCD gives AD.
QString quickCode(const QString &cangjie)
{
    if (cangjie.size() <= 1)
        return cangjie;
    return cangjie.left(1) + cangjie.right(1);
}

// Keeps whole semicolon-separated senses while the result stays within 40 characters. The first
// sense is always kept, even past 40. For example, "bright; clear" is 13 characters.
QString shortDefinition(const QString &definition)
{
    QString out;
    for (const QString &sense : definition.split(u';')) {
        const QString s = sense.trimmed();
        if (s.isEmpty())
            continue;
        if (!out.isEmpty() && out.size() + 2 + s.size() > 40)
            break;
        out += (out.isEmpty() ? QString() : u"; "_s) + s;
    }
    return out;
}

QMap<char32_t, LexiconEntry> buildLexicon(const QSet<char32_t> &characters, const Unihan &unihan,
                                          const ScriptConverters &converters,
                                          const LexiconSupplement &supplement, LexiconReport *report)
{
    QMap<char32_t, LexiconEntry> lexicon;
    for (char32_t cp : characters) {
        const UnihanEntry *e = unihan.find(cp);
        LexiconEntry entry;
        QString mandarin = mandarinOf(e);
        QString cantonese = e ? firstWord(e->cantonese) : QString();
        // Borrowing runs only when a reading is missing. It tries the t2s and then the s2t form of
        // the character, and skips results that span several code points or equal the character
        // itself. For each field, the first variant that supplies it wins.
        if (mandarin.isEmpty() || cantonese.isEmpty()) {
            // A variant form Unihan gives no reading for reads like its counterpart.
            const QString self = QString::fromUcs4(&cp, 1);
            for (const QString &variant : {converters.t2s.convert(self), converters.s2t.convert(self)}) {
                const QList<char32_t> cps = codePoints(variant);
                if (cps.size() != 1 || cps.first() == cp)
                    continue;
                const UnihanEntry *v = unihan.find(cps.first());
                if (mandarin.isEmpty() && !mandarinOf(v).isEmpty()) {
                    mandarin = mandarinOf(v);
                    entry.readingsBorrowed = true;
                }
                if (cantonese.isEmpty() && v && !firstWord(v->cantonese).isEmpty()) {
                    cantonese = firstWord(v->cantonese);
                    entry.readingsBorrowed = true;
                }
            }
        }
        entry.pinyin = mandarin;
        entry.bopomofo = mandarin.isEmpty() ? QString() : bopomofoFromPinyin(mandarin);
        entry.jyutping = cantonese;
        entry.cangjie = e ? e->cangjie : QString();
        entry.quick = quickCode(entry.cangjie);
        entry.definition = e ? shortDefinition(e->definition) : QString();
        // The supplement only fills what Unihan leaves empty.
        const auto extra = supplement.value(QString::fromUcs4(&cp, 1));
        // The supplement fills only these four fields, and only where they are still empty.
        for (auto [field, value] : {std::pair{u"pinyin"_s, &entry.pinyin}, {u"jyutping"_s, &entry.jyutping},
                                    {u"cangjie"_s, &entry.cangjie}, {u"definition"_s, &entry.definition}}) {
            if (value->isEmpty() && extra.contains(field)) {
                *value = extra.value(field);
                entry.supplemented = true;
            }
        }
        // Bopomofo and the quick code were derived before the supplement ran, so they are
        // recomputed from any supplemented pinyin or Cangjie.
        if (entry.supplemented) {
            if (entry.bopomofo.isEmpty() && !entry.pinyin.isEmpty())
                entry.bopomofo = bopomofoFromPinyin(entry.pinyin);
            if (entry.quick.isEmpty())
                entry.quick = quickCode(entry.cangjie);
        }
        lexicon.insert(cp, entry);
    }
    if (report) {
        for (auto it = lexicon.constBegin(); it != lexicon.constEnd(); ++it) {
            const QString ch = QString::fromUcs4(&it.key(), 1);
            const LexiconEntry &e = it.value();
            if (e.pinyin.isEmpty()) report->missing[u"pinyin"_s] << ch;
            if (e.bopomofo.isEmpty()) report->missing[u"bopomofo"_s] << ch;
            if (e.jyutping.isEmpty()) report->missing[u"jyutping"_s] << ch;
            if (e.cangjie.isEmpty()) report->missing[u"cangjie"_s] << ch;
            if (e.definition.isEmpty()) report->missing[u"definition"_s] << ch;
            if (e.readingsBorrowed) report->borrowed << ch;
            if (e.supplemented) report->supplemented << ch;
        }
    }
    return lexicon;
}

QByteArray lexiconJson(const QMap<char32_t, LexiconEntry> &lexicon)
{
    QByteArray out = "{\n";
    bool first = true;
    for (auto it = lexicon.constBegin(); it != lexicon.constEnd(); ++it) {
        const LexiconEntry &e = it.value();
        // Values are positional: five readings and codes, with empty strings kept so positions
        // hold, plus a sixth element only when a definition exists.
        QStringList fields{e.pinyin, e.bopomofo, e.jyutping, e.cangjie, e.quick};
        if (!e.definition.isEmpty())
            fields << e.definition;
        if (!first)
            out += ",\n";
        first = false;
        out += jsonString(QString::fromUcs4(&it.key(), 1)) + ':' + jsonStrings(fields);
    }
    return out + "\n}\n";
}

} // namespace verso::tools
