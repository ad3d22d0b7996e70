/*
 * Works out a pinyin and a jyutping reading for the title and every line of each corpus poem.
 * ReadingRules::load reads the hand-kept rule file. runConverters sends every text once to an
 * external node script and gets one reading per code point back. readText picks each character's
 * reading from a fixed order of sources and counts which source won. addReadings ties these
 * together, and it must consume the converter's answers in the same order it collected the texts.
 * One ReadingsReport and one set of used rule indices are shared across all texts, so context
 * rules that never matched can be listed at the end.
 */
#include "readings_builder.h"

#include "corpus_builder.h"
#include "lexicon_builder.h"
#include "phonetics.h"
#include "text_clean.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>

using namespace Qt::StringLiterals;

namespace verso::tools {

namespace {

// The split skips empty parts, so repeated or trailing spaces never yield empty syllables.
QStringList syllables(const QJsonValue &v)
{
    return v.toString().split(u' ', Qt::SkipEmptyParts);
}

QString fromCodePoint(char32_t cp)
{
    return QString::fromUcs4(&cp, 1);
}

// These strings are the keys of the report's per-source counts; each names the readText branch
// that supplied a reading.
const QString kTable = u"classical table"_s;
const QString kConverter = u"converter"_s;
const QString kConverterFollowed = u"converter, Cantonese following the Mandarin decision"_s;
const QString kLiterary = u"converter, literary reading for verse"_s;
const QString kToned = u"converter, neutral tone replaced by the full tone"_s;
const QString kTraditional = u"converter, settled by the Traditional form"_s;
const QString kLexicon = u"lexicon"_s;

} // namespace

// An empty string, or a reading whose parsed tone is above 4, counts as toneless. Context pinyin,
// Traditional pinyin and toned rules must all pass this check when the rules are loaded.
bool hasTone(const QString &pinyin)
{
    return !pinyin.isEmpty() && parsePinyin(pinyin).tone <= 4;
}

std::optional<ReadingRules> ReadingRules::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = u"cannot read "_s + path;
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (doc.isNull()) {
        *error = path + u": "_s + parseError.errorString();
        return std::nullopt;
    }
    // Every section is optional. A missing section loads as an empty list or map, so a file
    // holding {} loads as no rules.
    const QJsonObject o = doc.object();
    ReadingRules rules;
    for (const QJsonValue &v : o.value(u"context"_s).toArray()) {
        const QJsonObject c = v.toObject();
        Context rule{c.value(u"text"_s).toString(), c.value(u"at"_s).toInt(),
                     syllables(c.value(u"pinyin"_s)), syllables(c.value(u"jyutping"_s)),
                     c.value(u"title"_s).toString()};
        // Lengths are counted in code points, as readText matches them. A rule fits when its
        // syllables, starting at "at", stay inside its text. In a 3-code-point text, at 1 with 2
        // syllables ends at 3 and fits; at 2 with 2 syllables ends at 4 and is rejected.
        const qsizetype length = codePoints(rule.text).size();
        const qsizetype span = std::max(rule.pinyin.size(), rule.jyutping.size());
        if (rule.text.isEmpty() || rule.at < 0 || span == 0 || rule.at + span > length) {
            *error = path + u": context rule \""_s + rule.text + u"\" does not fit its text"_s;
            return std::nullopt;
        }
        for (const QString &p : rule.pinyin) {
            if (!hasTone(p)) {
                *error = path + u": context rule \""_s + rule.text + u"\": toneless "_s + p;
                return std::nullopt;
            }
        }
        rules.contexts << rule;
    }
    // This map and the two that follow map a character to a table of reading-to-reading pairs.
    // readText uses them to follow or replace a converter reading, and their values are stored
    // without checks.
    const QJsonObject pairs = o.value(u"jyutpingByPinyin"_s).toObject();
    for (auto it = pairs.constBegin(); it != pairs.constEnd(); ++it) {
        const QJsonObject m = it.value().toObject();
        for (auto p = m.constBegin(); p != m.constEnd(); ++p)
            rules.jyutpingByPinyin[it.key()].insert(p.key(), p.value().toString());
    }
    const QJsonObject literaryPinyin = o.value(u"literaryPinyin"_s).toObject();
    for (auto it = literaryPinyin.constBegin(); it != literaryPinyin.constEnd(); ++it) {
        const QJsonObject m = it.value().toObject();
        for (auto p = m.constBegin(); p != m.constEnd(); ++p)
            rules.literaryPinyin[it.key()].insert(p.key(), p.value().toString());
    }
    const QJsonObject literary = o.value(u"literary"_s).toObject();
    for (auto it = literary.constBegin(); it != literary.constEnd(); ++it) {
        const QJsonObject m = it.value().toObject();
        for (auto p = m.constBegin(); p != m.constEnd(); ++p)
            rules.literary[it.key()].insert(p.key(), p.value().toString());
    }
    const QJsonObject traditional = o.value(u"traditional"_s).toObject();
    for (auto it = traditional.constBegin(); it != traditional.constEnd(); ++it) {
        const QJsonObject m = it.value().toObject();
        for (auto t = m.constBegin(); t != m.constEnd(); ++t) {
            // Each entry is a [pinyin, jyutping] pair, keyed by the Simplified character and then
            // by the Traditional one. Only the pinyin is checked for a tone.
            const QJsonArray pair = t.value().toArray();
            if (pair.size() != 2 || !hasTone(pair.at(0).toString())) {
                *error = path + u": traditional reading of "_s + it.key() + u"/"_s + t.key();
                return std::nullopt;
            }
            rules.byTraditional[it.key()].insert(t.key(), {pair.at(0).toString(), pair.at(1).toString()});
        }
    }
    const QJsonObject toned = o.value(u"toned"_s).toObject();
    for (auto it = toned.constBegin(); it != toned.constEnd(); ++it) {
        if (!hasTone(it.value().toString())) {
            *error = path + u": toned reading of "_s + it.key() + u" has no tone"_s;
            return std::nullopt;
        }
        rules.toned.insert(it.key(), it.value().toString());
    }
    return rules;
}

std::optional<QList<ConverterReading>> runConverters(const QString &script, const QString &pinyinDir,
                                                     const QString &jyutpingDir,
                                                     const QList<QPair<QString, QString>> &texts,
                                                     QString *error)
{
    QByteArray input;
    // Each text goes on its own input line as a compact JSON array of [simplified, traditional].
    // Compact output holds no newline, so each line is exactly one text.
    for (const auto &[sc, tc] : texts)
        input += QJsonDocument(QJsonArray{sc, tc}).toJson(QJsonDocument::Compact) + '\n';
    QProcess node;
    node.setProcessChannelMode(QProcess::SeparateChannels);
    node.start(u"node"_s, {script, pinyinDir, jyutpingDir});
    if (!node.waitForStarted(30000)) {
        *error = u"cannot start node: "_s + node.errorString();
        return std::nullopt;
    }
    // Closing the write channel after writing lets the script see the end of input before this
    // side waits for it to finish.
    node.write(input);
    node.closeWriteChannel();
    // The script may run for up to ten minutes. A timeout, a crash or a non-zero exit all report
    // whatever the script wrote to standard error.
    if (!node.waitForFinished(600000) || node.exitStatus() != QProcess::NormalExit
        || node.exitCode() != 0) {
        *error = u"the reading converters failed: "_s + QString::fromUtf8(node.readAllStandardError());
        return std::nullopt;
    }
    const QList<QByteArray> lines = node.readAllStandardOutput().split('\n');
    QList<ConverterReading> out;
    for (const QByteArray &line : lines) {
        if (line.isEmpty())
            continue;
        // Each answer line is an object with "p" and "j" arrays. A line that is not a JSON object
        // gives empty arrays, which the alignment check below rejects unless the text itself is
        // empty.
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        ConverterReading r;
        for (const QJsonValue &v : o.value(u"p"_s).toArray())
            r.pinyin << v.toString();
        for (const QJsonValue &v : o.value(u"j"_s).toArray())
            r.jyutping << v.toString();
        out << r;
    }
    // Answers are matched to texts by position. The counts must agree, and each answer needs one
    // reading per code point of the Simplified text, punctuation included.
    if (out.size() != texts.size()) {
        *error = u"the reading converters answered %1 texts of %2"_s.arg(out.size()).arg(texts.size());
        return std::nullopt;
    }
    for (qsizetype i = 0; i < out.size(); ++i) {
        const qsizetype n = codePoints(texts[i].first).size();
        if (out[i].pinyin.size() != n || out[i].jyutping.size() != n) {
            *error = u"the reading converters misaligned \""_s + texts[i].first + u'"';
            return std::nullopt;
        }
    }
    return out;
}

TextReading readText(const QString &text, const QString &traditional, const QString &title,
                     const ConverterReading &converted, const ReadingRules &rules,
                     const QMap<char32_t, LexiconEntry> &lexicon, ReadingsReport *report,
                     QSet<int> *usedRules)
{
    const QList<char32_t> cps = codePoints(text);
    QList<char32_t> tc = codePoints(traditional);
    // The Traditional form is used only when it lines up one-to-one with the Simplified code
    // points; otherwise the Traditional rules are skipped for this text.
    if (tc.size() != cps.size())
        tc.clear();
    // Readings the table fixes, by code point index.
    QHash<qsizetype, QString> tablePinyin, tableJyutping;
    // A rule with a title applies only when the poem title contains that title. Every occurrence
    // of its text is filled in, and where two rules cover the same position the later rule wins,
    // because insert replaces. A match marks the rule as used even if the text later comes out
    // incomplete.
    for (int r = 0; r < rules.contexts.size(); ++r) {
        const ReadingRules::Context &rule = rules.contexts[r];
        if (!rule.title.isEmpty() && !title.contains(rule.title))
            continue;
        const QList<char32_t> needle = codePoints(rule.text);
        for (qsizetype i = 0; i + needle.size() <= cps.size(); ++i) {
            if (!std::equal(needle.begin(), needle.end(), cps.begin() + i))
                continue;
            usedRules->insert(r);
            for (qsizetype k = 0; k < rule.pinyin.size(); ++k)
                tablePinyin.insert(i + rule.at + k, rule.pinyin[k]);
            for (qsizetype k = 0; k < rule.jyutping.size(); ++k)
                tableJyutping.insert(i + rule.at + k, rule.jyutping[k]);
        }
    }
    QStringList pinyin, jyutping;
    bool complete = true;
    for (qsizetype i = 0; i < cps.size(); ++i) {
        // Characters outside the lexicon get no syllable. The output therefore holds one syllable
        // per lexicon character, while i stays a code-point index into the converter's answer.
        if (!isLexiconCharacter(cps[i]))
            continue;
        const QString ch = fromCodePoint(cps[i]);
        const LexiconEntry lex = lexicon.value(cps[i]);
        ++report->tokens;

        // This is the reading pair for this Simplified and Traditional pairing. It is empty when
        // there is no aligned Traditional text or no entry for it.
        const auto settled = tc.isEmpty() ? QPair<QString, QString>()
                                          : rules.byTraditional.value(ch).value(fromCodePoint(tc[i]));
        // Pinyin sources are tried in this order: table, Traditional rule, a toned converter
        // reading (possibly swapped for a literary one), a toned rule replacing a toneless
        // converter reading, lexicon, and finally a toned rule. If none applies, p stays empty.
        QString p;
        if (tablePinyin.contains(i)) {
            p = tablePinyin.value(i);
            report->pinyinBy[kTable]++;
        } else if (!settled.first.isEmpty()) {
            p = settled.first;
            report->pinyinBy[kTraditional]++;
        } else if (hasTone(converted.pinyin.value(i))) {
            p = converted.pinyin.value(i);
            const QString literary = rules.literaryPinyin.value(ch).value(p);
            if (!literary.isEmpty()) {
                p = literary;
                report->pinyinBy[kLiterary]++;
            } else {
                report->pinyinBy[kConverter]++;
            }
        } else if (!converted.pinyin.value(i).isEmpty() && rules.toned.contains(ch)) {
            p = rules.toned.value(ch);
            report->pinyinBy[kToned]++;
        } else if (hasTone(lex.pinyin)) {
            p = lex.pinyin;
            report->pinyinBy[kLexicon]++;
        } else if (rules.toned.contains(ch)) {
            p = rules.toned.value(ch);
            report->pinyinBy[kToned]++;
        }

        QString j;
        // Jyutping is chosen after pinyin because this lookup is keyed by the chosen pinyin. When
        // the rules give a jyutping for that pinyin, it overrides the converter so the two
        // readings agree.
        const QString followed = rules.jyutpingByPinyin.value(ch).value(p);
        if (tableJyutping.contains(i)) {
            j = tableJyutping.value(i);
            report->jyutpingBy[kTable]++;
        } else if (!settled.second.isEmpty()) {
            j = settled.second;
            report->jyutpingBy[kTraditional]++;
        } else if (!followed.isEmpty()) {
            j = followed;
            report->jyutpingBy[kConverterFollowed]++;
        } else if (!converted.jyutping.value(i).isEmpty()) {
            j = converted.jyutping.value(i);
            const QString literary = rules.literary.value(ch).value(j);
            if (!literary.isEmpty()) {
                j = literary;
                report->jyutpingBy[kLiterary]++;
            } else {
                report->jyutpingBy[kConverter]++;
            }
        } else if (!lex.jyutping.isEmpty()) {
            j = lex.jyutping;
            report->jyutpingBy[kLexicon]++;
        }
        if (p.isEmpty() || j.isEmpty())
            complete = false;
        pinyin << p;
        jyutping << j;
    }
    // A text with any missing syllable gets a default TextReading rather than a partial one. The
    // tokens and source counts already added for it stay in the report.
    if (!complete)
        return {};
    return {pinyin.join(u' '), jyutping.join(u' ')};
}

bool addReadings(QList<PoemRecord> &poems, const ReadingRules &rules,
                 const QMap<char32_t, LexiconEntry> &lexicon, const QString &script,
                 const QString &pinyinDir, const QString &jyutpingDir, ReadingsReport *report,
                 QString *error)
{
    // The texts go in a fixed order: each poem's title, then its lines. The loop below walks the
    // same order, with next indexing the answers. A missing Hong Kong line reads as an empty
    // string, which readText does not use, because its length differs from the Simplified text
    // unless that text is empty too.
    QList<QPair<QString, QString>> texts;
    for (const PoemRecord &p : poems) {
        texts.append({p.titleSc, p.titleHk});
        for (qsizetype i = 0; i < p.linesSc.size(); ++i)
            texts.append({p.linesSc[i], p.linesHk.value(i)});
    }
    const auto converted = runConverters(script, pinyinDir, jyutpingDir, texts, error);
    if (!converted)
        return false;
    QSet<int> used;
    qsizetype next = 0;
    for (PoemRecord &p : poems) {
        // Clearing first means that a second run replaces the readings instead of appending to
        // them.
        p.pinyin.clear();
        p.jyutping.clear();
        QStringList all{p.titleSc};
        all += p.linesSc;
        QStringList allTc{p.titleHk};
        allTc += p.linesHk;
        for (qsizetype t = 0; t < all.size(); ++t) {
            const QString &text = all[t];
            const TextReading r = readText(text, allTc.value(t), p.titleSc, converted->at(next++), rules, lexicon,
                                           report, &used);
            p.pinyin << r.pinyin;
            p.jyutping << r.jyutping;
        }
    }
    // Unused rules are reported by their text, so two rules with the same text look alike in the
    // list.
    for (int r = 0; r < rules.contexts.size(); ++r)
        if (!used.contains(r))
            report->unusedRules << rules.contexts[r].text;
    return true;
}

} // namespace verso::tools
