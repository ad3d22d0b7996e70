/*
 * Builds and applies a per-character choice of Traditional form for Simplified characters that map
 * to several. openccCandidates reads the candidate lists from OpenCC's character dictionary. load
 * checks the hand-kept JSON table against those candidates and indexes its words by ambiguous
 * character. decide then walks a converted text code point by code point: it overrides the
 * converter where a table word, a collection default or a general default applies, and maps the
 * result to the regional form. decide records every table word it matches, and unusedWords reports
 * them afterwards, so unusedWords belongs after all decide calls.
 */
#include "traditional_forms.h"

#include "script_converter.h"
#include "text_clean.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <opencc/DictEntry.hpp>
#include <opencc/Lexicon.hpp>
#include <opencc/MarisaDict.hpp>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace verso::tools {

namespace {

// Labels of the decision sources; decide uses them as keys of the report's `by` counts.
const QString kWord = u"word table"_s;
const QString kCollection = u"collection default"_s;
const QString kDefault = u"character default"_s;
const QString kConverter = u"converter (its phrase table or first candidate)"_s;
const QString kLeftSimplified = u"Simplified form the converter's phrase table kept, replaced by its only Traditional form"_s;

QString fromCodePoint(char32_t cp)
{
    return QString::fromUcs4(&cp, 1);
}

// Yields the code point of a text of exactly one code point. Empty or longer text gives nothing,
// which is how multi-character dictionary keys and values are skipped.
std::optional<char32_t> single(const QString &text)
{
    const QList<char32_t> cps = codePoints(text);
    if (cps.size() != 1)
        return std::nullopt;
    return cps.first();
}

} // namespace

std::optional<QHash<char32_t, QList<char32_t>>> TraditionalForms::openccCandidates(QString *error)
{
    const QByteArray path = "/usr/share/opencc/STCharacters.ocd2";
    FILE *file = std::fopen(path.constData(), "rb");
    if (!file) {
        *error = u"cannot read "_s + QString::fromLatin1(path);
        return std::nullopt;
    }
    QHash<char32_t, QList<char32_t>> out;
    try {
        // The file is closed as soon as the dictionary is built, and `file` is cleared so the
        // handler below closes it only when NewFromFile itself threw.
        const opencc::MarisaDictPtr dict = opencc::MarisaDict::NewFromFile(file);
        std::fclose(file);
        file = nullptr;
        for (const auto &entry : *dict->GetLexicon()) {
            // Only entries whose key is one code point are kept, and of their values only single
            // code points, in the dictionary's order, so the first candidate is the one the
            // dictionary lists first. An entry with none left is skipped.
            const auto key = single(QString::fromStdString(entry->Key()));
            const std::vector<std::string> values = entry->Values();
            if (!key || values.empty())
                continue;
            QList<char32_t> forms;
            for (const std::string &v : values)
                if (const auto cp = single(QString::fromStdString(v)))
                    forms.append(*cp);
            if (!forms.isEmpty())
                out.insert(*key, forms);
        }
    } catch (const std::exception &e) {
        if (file)
            std::fclose(file);
        *error = QString::fromLatin1(path) + u": "_s + QString::fromUtf8(e.what());
        return std::nullopt;
    }
    // An empty map would make every character look unambiguous, so it is reported as a failure.
    if (out.isEmpty()) {
        *error = QString::fromLatin1(path) + u" holds no characters"_s;
        return std::nullopt;
    }
    return out;
}

std::optional<TraditionalForms> TraditionalForms::load(const QString &tablePath,
                                                       QHash<char32_t, QList<char32_t>> candidates,
                                                       QString *error)
{
    QFile file(tablePath);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = u"cannot read "_s + tablePath;
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!doc.isObject()) {
        *error = tablePath + u": "_s + parseError.errorString();
        return std::nullopt;
    }
    TraditionalForms forms;
    forms._candidates = std::move(candidates);
    const QJsonObject root = doc.object();
    const auto fail = [&](const QString &what) {
        *error = tablePath + u": "_s + what;
        return std::nullopt;
    };
    // Accepts a Simplified–Traditional pair only when both are single code points and the
    // Traditional one is among the candidates; a character with a single candidate passes too.
    const auto checkedForm = [&](const QString &sc, const QString &tc) -> std::optional<QPair<char32_t, char32_t>> {
        const auto s = single(sc);
        const auto t = single(tc);
        if (!s || !t || !forms._candidates.value(*s).contains(*t))
            return std::nullopt;
        return QPair<char32_t, char32_t>{*s, *t};
    };

    const QJsonObject words = root.value(u"words"_s).toObject();
    for (auto it = words.constBegin(); it != words.constEnd(); ++it) {
        const QList<char32_t> sc = codePoints(it.key());
        const QList<char32_t> tc = codePoints(it.value().toString());
        // Each table word must have at least two code points and be as long as its Traditional
        // form, because decide reads the form at the same index k as the matching letter.
        if (sc.size() < 2 || sc.size() != tc.size())
            return fail(u"word "_s + it.key() + u" and its Traditional form differ in length"_s);
        bool decides = false;
        // Only positions whose character has two or more candidates are checked and indexed. A
        // word with none of them decides nothing and fails the load. So does the first bad entry
        // of any table, and everything read so far is discarded.
        for (qsizetype i = 0; i < sc.size(); ++i) {
            if (forms._candidates.value(sc[i]).size() < 2)
                continue;
            if (!forms._candidates.value(sc[i]).contains(tc[i]))
                return fail(u"word "_s + it.key() + u": "_s + fromCodePoint(tc[i])
                            + u" is not a Traditional form of "_s + fromCodePoint(sc[i]));
            decides = true;
            QList<QString> &list = forms._wordsByCharacter[sc[i]];
            if (!list.contains(it.key()))
                list.append(it.key());
        }
        if (!decides)
            return fail(u"word "_s + it.key() + u" holds no one-to-many character"_s);
        forms._words.insert(it.key(), tc);
    }
    const QJsonObject defaults = root.value(u"characters"_s).toObject();
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it) {
        const auto pair = checkedForm(it.key(), it.value().toString());
        if (!pair)
            return fail(u"character default "_s + it.key() + u" is not a candidate pair"_s);
        forms._defaults.insert(pair->first, pair->second);
    }
    const QJsonObject collections = root.value(u"collections"_s).toObject();
    for (auto c = collections.constBegin(); c != collections.constEnd(); ++c) {
        const QJsonObject table = c.value().toObject();
        for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
            const auto pair = checkedForm(it.key(), it.value().toString());
            if (!pair)
                return fail(c.key() + u": "_s + it.key() + u" is not a candidate pair"_s);
            // Collection tables are keyed by the poem's form, the same string decide receives as
            // `collection`.
            forms._collectionDefaults[c.key()].insert(pair->first, pair->second);
        }
    }
    return forms;
}

QString TraditionalForms::decide(const QString &simplified, const QString &converted,
                                 const QString &collection, const ScriptConverter &regional,
                                 TraditionalFormsReport *report) const
{
    const QList<char32_t> sc = codePoints(simplified);
    QList<char32_t> tc = codePoints(converted);
    // Positions are compared index by index, so when conversion changed the length, for example by
    // mapping one character to two, the text is left as the converter made it.
    if (sc.size() != tc.size())
        return converted;
    // value() gives an empty table for a collection with no defaults of its own.
    const QHash<char32_t, char32_t> collectionDefaults = _collectionDefaults.value(collection);
    bool changed = false;
    for (qsizetype i = 0; i < sc.size(); ++i) {
        if (report && isLexiconCharacter(sc[i]))
            report->characters++;
        const QList<char32_t> candidates = _candidates.value(sc[i]);
        // Example: 戏 in 出戏, left as 戏, has the single candidate 戲, which the region also writes 戲,
        // so it is replaced. For 峰 in Taiwan, the region's form of its candidate is 峰 again, equal
        // to tc[i], so nothing changes.
        if (candidates.size() == 1) {
            // A phrase table entry can keep the Simplified letter (出戏); its one
            // Traditional form is right whatever the context.
            const QList<char32_t> local = tc[i] == sc[i] && candidates.first() != sc[i]
                ? codePoints(regional.convert(fromCodePoint(candidates.first())))
                : QList<char32_t>();
            // The region may write the Simplified shape itself (峰, 床, 群 in Taiwan).
            if (local.size() == 1 && local.first() != tc[i]) {
                tc[i] = local.first();
                changed = true;
                if (report) {
                    report->by[kLeftSimplified]++;
                    report->leftSimplified[fromCodePoint(sc[i]) + u'→' + fromCodePoint(tc[i])]++;
                }
            }
            continue;
        }
        // Characters absent from the candidate table are left as converted and are not counted
        // under any source.
        if (candidates.size() < 2)
            continue;
        // The longest table word that covers this position decides it.
        std::optional<char32_t> form;
        QString source = kConverter;
        qsizetype bestLength = 0;
        // Only a strictly longer word replaces an earlier match, so among words of equal length
        // the first listed wins. Each word is tried at every index k where it holds sc[i]. With a
        // table word 头发 covering 发 at i = 3, k = 1 gives start 2, and sc[2..3] must equal the
        // word. The first fitting alignment sets the form and ends the search within that word.
        for (const QString &word : _wordsByCharacter.value(sc[i])) {
            const QList<char32_t> letters = codePoints(word);
            if (letters.size() <= bestLength)
                continue;
            for (qsizetype k = 0; k < letters.size(); ++k) {
                if (letters[k] != sc[i])
                    continue;
                const qsizetype start = i - k;
                if (start < 0 || start + letters.size() > sc.size())
                    continue;
                if (!std::equal(letters.begin(), letters.end(), sc.begin() + start))
                    continue;
                // Marking the word as used is why `_usedWords` is mutable: decide is const, yet it
                // feeds unusedWords.
                form = _words.value(word).at(k);
                bestLength = letters.size();
                source = kWord;
                _usedWords.insert(word);
                break;
            }
        }
        // Defaults apply only when no word matched, the collection's before the general one. With
        // neither, `form` stays empty and the converter's character is kept under kConverter.
        if (!form && collectionDefaults.contains(sc[i])) {
            form = collectionDefaults.value(sc[i]);
            source = kCollection;
        } else if (!form && _defaults.contains(sc[i])) {
            form = _defaults.value(sc[i]);
            source = kDefault;
        }
        if (form) {
            // The region's own form of the decided character (裏 is 裡 in Taiwan).
            const QList<char32_t> local = codePoints(regional.convert(fromCodePoint(*form)));
            const char32_t chosen = local.size() == 1 ? local.first() : *form;
            if (chosen != tc[i]) {
                tc[i] = chosen;
                changed = true;
            }
        }
        // Counts are made for every ambiguous position, decided or not, against the final
        // character in tc.
        if (report) {
            report->by[source]++;
            report->forms[fromCodePoint(sc[i])][fromCodePoint(tc[i])]++;
        }
    }
    // An unchanged text returns `converted` itself rather than a rebuilt string.
    return changed ? QString::fromUcs4(tc.constData(), tc.size()) : converted;
}

QStringList TraditionalForms::unusedWords() const
{
    // Lists the table words that decide has never matched in any call so far, sorted so the list
    // reads the same from run to run.
    QStringList out;
    for (auto it = _words.constBegin(); it != _words.constEnd(); ++it)
        if (!_usedWords.contains(it.key()))
            out << it.key();
    out.sort();
    return out;
}

} // namespace verso::tools
