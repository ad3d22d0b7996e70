/*
 * Turns source poems into corpus records and writes each record as JSON with a fixed key order.
 * build cleans and mends each poem's lines, produces Simplified, Taiwan and Hong Kong variants
 * through the shared converters (TraditionalForms picks one-to-many characters when it is set),
 * classifies the poem, and gives it an id and a slug that are unique within that call. Its text
 * repairs are appended to _textChanges. applyCurated and applyTexts then overlay hand-written
 * values on build's output, matching on the titleSc|authorSc key, so they run on records that
 * build has already produced.
 */
#include "corpus_builder.h"

#include "classify.h"
#include "json_out.h"
#include "phonetics.h"
#include "script_converter.h"
#include "sources.h"
#include "text_clean.h"
#include "traditional_forms.h"
#include "unihan.h"

#include <QCryptographicHash>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace verso::tools {

namespace {

// QMap iterates in key order, so locale members always come out sorted and the output stays
// reproducible whatever order they were inserted in.
QByteArray stringMap(const QMap<QString, QString> &map)
{
    OrderedObject o;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        o.addString(it.key(), it.value());
    return o.toJson();
}

} // namespace

// Only these three era names differ between the scripts; any other era comes back unchanged
// through the value() default.
QString traditionalEra(const QString &era)
{
    static const QHash<QString, QString> table{
        {u"秦汉"_s, u"秦漢"_s}, {u"魏晋南北朝"_s, u"魏晉南北朝"_s}, {u"近现代"_s, u"近現代"_s}};
    return table.value(era, era);
}

// notesSc, glosses and the byRule/curated flags are not written here. The optional maps and
// reading lists are left out entirely when empty, not written as empty values.
QByteArray PoemRecord::toJson() const
{
    OrderedObject o;
    o.addString(u"id"_s, id)
        .addString(u"slug"_s, slug)
        .addString(u"titleSc"_s, titleSc)
        .addString(u"titleTw"_s, titleTw)
        .addString(u"titleHk"_s, titleHk)
        .addString(u"authorSc"_s, authorSc)
        .addString(u"authorTc"_s, authorTc)
        .addString(u"dynastySc"_s, dynastySc)
        .addString(u"dynastyTc"_s, dynastyTc)
        .addString(u"form"_s, form)
        .addString(u"theme"_s, theme)
        .addString(u"emotion"_s, emotion)
        .addString(u"source"_s, source)
        .add(u"linesSc"_s, jsonStrings(linesSc))
        .add(u"linesTw"_s, jsonStrings(linesTw))
        .add(u"linesHk"_s, jsonStrings(linesHk));
    if (!translations.isEmpty())
        o.add(u"translations"_s, stringMap(translations));
    if (!appreciation.isEmpty())
        o.add(u"appreciation"_s, stringMap(appreciation));
    if (!pinyin.isEmpty())
        o.add(u"pinyin"_s, jsonStrings(pinyin));
    if (!jyutping.isEmpty())
        o.add(u"jyutping"_s, jsonStrings(jyutping));
    return o.toJson();
}

CorpusBuilder::CorpusBuilder(const ScriptConverters &converters, const Unihan &unihan)
    : _converters(converters), _unihan(unihan)
{
}

void CorpusBuilder::setTraditionalForms(const TraditionalForms *forms, TraditionalFormsReport *report)
{
    _forms = forms;
    _formsReport = report;
}

// Simplifies with t2s but puts back, position by position, any character that t2s turned from a
// BMP code point into a supplementary-plane one. For example, in a three-character line whose
// middle character converts to a U+2xxxx form, the original middle character is kept and the other
// two stay simplified.
QString CorpusBuilder::simplify(const QString &traditional) const
{
    // OpenCC simplifies a few rare characters to Extension B forms that fonts and Unihan
    // barely cover (壈 to 𡒄, 摐 to 𪭢); the Traditional form reads better there.
    static const QHash<QString, QString> preferred{{u"顥"_s, u"颢"_s}};
    // The preferred substitutions run before t2s, so the converter sees the already-chosen
    // Simplified form.
    QString source = traditional;
    for (auto it = preferred.constBegin(); it != preferred.constEnd(); ++it)
        source.replace(it.key(), it.value());
    const QList<char32_t> before = codePoints(source);
    const QString converted = _converters.t2s.convert(source);
    QList<char32_t> after = codePoints(converted);
    // The per-position comparison only lines up when conversion kept the code point count;
    // otherwise the plain conversion is returned.
    if (after.size() != before.size())
        return converted;
    bool changed = false;
    for (qsizetype i = 0; i < after.size(); ++i) {
        // Only BMP-to-supplementary changes are undone; every other simplification is kept.
        if (after[i] > 0xFFFF && before[i] <= 0xFFFF) {
            after[i] = before[i];
            changed = true;
        }
    }
    return changed ? QString::fromUcs4(after.constData(), after.size()) : converted;
}

// Each Han character Unihan knows gives its first Mandarin reading, or else the first kHanyuPinyin
// reading, appended toneless with no separator. Characters without a reading are skipped and do
// not count toward maxSyllables.
QString CorpusBuilder::pinyinAscii(const QString &text, int maxSyllables) const
{
    QString out;
    int syllables = 0;
    for (char32_t cp : codePoints(text)) {
        if (!isLexiconCharacter(cp))
            continue;
        const UnihanEntry *e = _unihan.find(cp);
        if (!e)
            continue;
        QString reading = e->mandarin.section(u' ', 0, 0);
        if (reading.isEmpty())
            reading = e->hanyuPinyin.section(u':', 1).section(u',', 0, 0).section(u' ', 0, 0);
        if (reading.isEmpty())
            continue;
        out += tonelessAscii(reading);
        // The check follows the append, so a maxSyllables of 0 or less still writes one syllable.
        if (++syllables >= maxSyllables)
            break;
    }
    return out;
}

QList<PoemRecord> CorpusBuilder::build(const QList<SourcePoem> &sources, bool dedupe) const
{
    QList<PoemRecord> out;
    out.reserve(sources.size());
    // These sets live only for this call, so openings, ids and slugs are unique within one build,
    // not across builds.
    QSet<QString> openings;
    QSet<QString> ids;
    QSet<QString> slugs;
    for (const SourcePoem &src : sources) {
        QStringList changes;
        // Repairs are logged before the empty-result check, so a poem that is dropped still leaves
        // its entry in textChanges.
        const auto mended = mendLines(splitLines(cleanParagraphs(src.paragraphs)), &changes);
        if (!changes.isEmpty())
            _textChanges << cleanTitle(src.title) + u'|' + cleanTitle(src.author) + u": "_s + changes.join(u"; "_s);
        if (!mended)
            continue;
        const QStringList &lines = *mended;
        PoemRecord p;
        const QString title = cleanTitle(src.title);
        // Middle dots are removed from the author before conversion, so keys and slugs never
        // contain them.
        const QString author = cleanTitle(src.author).remove(u'·');
        // Traditional sources convert straight into each variant. The single Traditional author
        // form comes from the Taiwan converter.
        if (src.traditional) {
            p.titleSc = simplify(title);
            p.titleTw = _converters.t2tw.convert(title);
            p.titleHk = _converters.t2hk.convert(title);
            p.authorSc = simplify(author);
            p.authorTc = _converters.t2tw.convert(author);
            for (const QString &l : lines) {
                p.linesSc << simplify(l);
                p.linesTw << _converters.t2tw.convert(l);
                p.linesHk << _converters.t2hk.convert(l);
            }
        } else {
            // Simplified sources carry stray Traditional characters (後, 穀); the
            // Simplified variant takes them through the same simplification. Where one
            // Simplified character stands for several Traditional ones, the context decides.
            const auto traditional = [&](const QString &sc, const ScriptConverter &to,
                                         const ScriptConverter &regional, bool counted) {
                // Without TraditionalForms, the fixTraditional result is final. Otherwise decide
                // gets the Simplified text, the candidate, the poem's form and the regional t2
                // converter. Only the Taiwan calls pass the report, so each choice is counted
                // once, not twice.
                const QString converted = fixTraditional(to.convert(sc));
                if (!_forms)
                    return converted;
                return _forms->decide(simplify(sc), converted, src.form, regional,
                                      counted ? _formsReport : nullptr);
            };
            p.titleSc = simplify(title);
            p.titleTw = traditional(title, _converters.s2tw, _converters.t2tw, true);
            p.titleHk = traditional(title, _converters.s2hk, _converters.t2hk, false);
            p.authorSc = simplify(author);
            p.authorTc = _converters.s2tw.convert(author);
            for (const QString &l : lines) {
                p.linesSc << simplify(l);
                p.linesTw << traditional(l, _converters.s2tw, _converters.t2tw, true);
                p.linesHk << traditional(l, _converters.s2hk, _converters.t2hk, false);
            }
        }
        // An empty author becomes 佚名 in both scripts, so the key and the author slug never rest on
        // an empty name.
        if (p.authorSc.isEmpty()) {
            p.authorSc = u"佚名"_s;
            p.authorTc = u"佚名"_s;
        }
        // An untitled poem takes its first line up to the first full-width comma, with full stops
        // removed. For example, 床前明月光，疑是地上霜。 gives the title 床前明月光.
        if (p.titleSc.isEmpty()) {
            p.titleSc = p.linesSc.first().section(u'，', 0, 0).remove(u'。');
            p.titleTw = p.linesTw.first().section(u'，', 0, 0).remove(u'。');
            p.titleHk = p.linesHk.first().section(u'，', 0, 0).remove(u'。');
        }
        // With dedupe on, the first poem with a given opening key wins. Later repeats are skipped
        // before they get an id or slug, so they use up neither.
        if (dedupe) {
            const QString opening = openingKey(p.linesSc, _converters, false);
            if (openings.contains(opening))
                continue;
            openings.insert(opening);
        }
        p.dynastySc = src.era;
        p.dynastyTc = traditionalEra(src.era);
        p.form = src.form;
        p.source = src.source;
        for (const QString &n : src.notes)
            p.notesSc << n;

        const Classification c = classify(p.titleSc, p.linesSc, p.form, p.source);
        p.theme = c.theme;
        p.emotion = c.emotion;
        p.themeByRule = c.themeByRule;
        p.emotionByRule = c.emotionByRule;

        // The id hashes what the poem is, so it survives rebuilds and reordering.
        const QByteArray digest = QCryptographicHash::hash(
            (p.authorSc + u'|' + p.titleSc + u'|' + p.linesSc.join(QString())).toUtf8(),
            QCryptographicHash::Sha1).toHex();
        // The id starts with 8 hex characters of the SHA-1 and grows by 2 when that id is already
        // taken in this build, up to the full 40. For example, if prefix-1a2b3c4d is taken,
        // prefix-1a2b3c4d5e is tried next.
        int length = 8;
        do {
            p.id = src.idPrefix + u'-' + QString::fromLatin1(digest.left(length));
            length += 2;
        } while (ids.contains(p.id) && length <= digest.size());
        ids.insert(p.id);

        // A slug is up to 12 title syllables, a hyphen, then up to 6 author syllables. For
        // example, jingyesi and libai give jingyesi-libai. A poem with no readable Han characters
        // in either falls back to its id.
        QString slug = pinyinAscii(p.titleSc, 12);
        const QString authorSlug = pinyinAscii(p.authorSc, 6);
        if (!authorSlug.isEmpty())
            slug += (slug.isEmpty() ? QString() : u"-"_s) + authorSlug;
        if (slug.isEmpty())
            slug = p.id;
        QString candidate = slug;
        // Repeated slugs get a counter starting at 2, so a second jingyesi-libai becomes
        // jingyesi-libai-2.
        for (int n = 2; slugs.contains(candidate); ++n)
            candidate = slug + u'-' + QString::number(n);
        slugs.insert(candidate);
        p.slug = candidate;
        out.append(std::move(p));
    }
    return out;
}

// Every poem whose key is in curated takes its theme and emotion and is marked curated. Several
// poems sharing a key are all overridden. unknownKeys is written only when some key matched no
// poem.
void CorpusBuilder::applyCurated(QList<PoemRecord> &poems, const QHash<QString, CuratedPoem> &curated,
                                 QStringList *unknownKeys)
{
    QSet<QString> used;
    for (PoemRecord &p : poems) {
        const auto it = curated.constFind(p.key());
        if (it == curated.constEnd())
            continue;
        p.theme = it->theme;
        p.emotion = it->emotion;
        // Curated values count as chosen, not as the form's default fallback.
        p.themeByRule = p.emotionByRule = true;
        p.curated = true;
        used.insert(p.key());
    }
    for (auto it = curated.constBegin(); it != curated.constEnd(); ++it)
        if (!used.contains(it.key()))
            *unknownKeys << it.key();
}

// For one locale, each non-empty field replaces that locale's value on matching poems. An empty
// field leaves any earlier value for the locale in place. Keys that matched no poem go to
// unknownKeys, as in applyCurated.
void CorpusBuilder::applyTexts(QList<PoemRecord> &poems, const QString &locale,
                               const QHash<QString, PoemText> &texts, QStringList *unknownKeys)
{
    QSet<QString> used;
    for (PoemRecord &p : poems) {
        const auto it = texts.constFind(p.key());
        if (it == texts.constEnd())
            continue;
        if (!it->translation().isEmpty())
            p.translations.insert(locale, it->translation());
        if (!it->appreciation.isEmpty())
            p.appreciation.insert(locale, it->appreciation);
        if (!it->glosses.isEmpty())
            p.glosses.insert(locale, it->glosses);
        used.insert(p.key());
    }
    for (auto it = texts.constBegin(); it != texts.constEnd(); ++it)
        if (!used.contains(it.key()))
            *unknownKeys << it.key();
}

} // namespace verso::tools
