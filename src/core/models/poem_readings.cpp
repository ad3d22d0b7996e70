/*
 * Annotates one character of a poem's title or line: the text is split into grapheme characters,
 * the lexicon supplies a default annotation, and the poem's own pinyin and jyutping readings
 * replace it for Han letters. Readings are space-separated syllables, one per Han letter, kept per
 * line in lists whose element 0 is the title. A reading is used only when its syllable count
 * matches the line's Han letters, and for zh-TW or zh-HK text only while that text has as many Han
 * letters as the Simplified source.
 */
#include "core/models/poem_readings.h"

#include "core/models/locale_item.h"
#include "core/models/pinyin_spelling.h"

#include <QTextBoundaryFinder>

namespace verso::PoemReadings {

namespace {

// The syllable at `index` of a space-separated reading, "" when there is none.
QString syllableAt(const QString &reading, qsizetype index)
{
    qsizetype start = 0;
    // Allowing start to equal the size reaches an empty last syllable after a trailing space; past
    // the last syllable start exceeds the size and the loop ends with "".
    for (qsizetype n = 0; start <= reading.size(); ++n) {
        qsizetype end = reading.indexOf(u' ', start);
        if (end < 0)
            end = reading.size();
        if (n == index)
            return reading.mid(start, end - start);
        start = end + 1;
    }
    return {};
}

qsizetype syllableCount(const QString &reading)
{
    // One more syllable than spaces: "chuang qian" gives 2; an empty reading gives 0.
    return reading.isEmpty() ? 0 : reading.count(u' ') + 1;
}

// The Simplified text the readings were made from, for the same line.
QString simplifiedText(const Poem &poem, int line)
{
    if (line == kTitle)
        return poem.titleSc;
    return line >= 0 && line < poem.linesSc.size() ? poem.linesSc.at(line) : QString();
}

qsizetype syllableCharacters(const QStringList &chars)
{
    qsizetype n = 0;
    for (const QString &c : chars)
        n += takesSyllable(c);
    return n;
}

} // namespace

QStringList characters(const QString &text)
{
    QStringList out;
    // Grapheme boundaries keep a surrogate pair or combining sequence together as one character.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() >= 0) {
        const qsizetype end = finder.position();
        // The first boundary is at 0 and gives no character.
        if (end > start)
            out << text.mid(start, end - start);
        start = end;
    }
    return out;
}

bool takesSyllable(const QString &character)
{
    if (character.isEmpty())
        return false;
    // Only the grapheme's first code point is tested, joined from its surrogate pair when it has
    // one.
    const char32_t cp = character.at(0).isHighSurrogate() && character.size() > 1
                            ? QChar::surrogateToUcs4(character.at(0), character.at(1))
                            : character.at(0).unicode();
    return QChar::script(cp) == QChar::Script_Han && QChar::isLetter(cp);
}

CharAnnotation annotationAt(const Poem &poem, const CharLexicon &lexicon, const LocaleItem &locale,
                            int line, const QStringList &chars, int position)
{
    if (position < 0 || position >= chars.size())
        return lexicon.lookup(QString());
    CharAnnotation a = lexicon.lookup(chars.at(position));
    if (!takesSyllable(chars.at(position)))
        return a;
    const qsizetype slot = qsizetype(line) + 1; // element 0 reads the title
    // A line below the title's slot has no reading list.
    if (slot < 0)
        return a;
    const QString pinyin = slot < poem.pinyin.size() ? poem.pinyin.at(slot) : QString();
    const QString jyutping = slot < poem.jyutping.size() ? poem.jyutping.at(slot) : QString();
    if (pinyin.isEmpty() && jyutping.isEmpty())
        return a;
    // The readings follow the Simplified text. Another script's text is read with them only
    // while it has the same Han letters in the same places; otherwise the lexicon reads it.
    const qsizetype letters = syllableCharacters(chars);
    const bool traditional = locale.code == QLatin1String("zh-TW") || locale.code == QLatin1String("zh-HK");
    if (traditional && syllableCharacters(characters(simplifiedText(poem, line))) != letters)
        return a;
    qsizetype index = 0;
    // The syllable index counts the Han letters before the position: for chars 床, 前, "，", 明 at
    // position 3 it is 2.
    for (int i = 0; i < position; ++i)
        index += takesSyllable(chars.at(i));
    // A reading whose count disagrees with the letters is skipped whole, leaving the lexicon's
    // value.
    if (syllableCount(pinyin) == letters) {
        const QString syllable = syllableAt(pinyin, index);
        if (!syllable.isEmpty()) {
            a.pinyin = syllable;
            a.bopomofo = bopomofoFromPinyin(syllable);
        }
    }
    if (syllableCount(jyutping) == letters) {
        const QString syllable = syllableAt(jyutping, index);
        if (!syllable.isEmpty())
            a.jyutping = syllable;
    }
    return a;
}

CharAnnotation annotationAt(const Poem &poem, const CharLexicon &lexicon, const LocaleItem &locale,
                            int line, int position)
{
    // The locale's own text is split here, so Traditional text may reach the script check above.
    const QString text = line == kTitle ? poem.titleFor(locale)
                         : line >= 0 && line < poem.linesFor(locale).size() ? poem.linesFor(locale).at(line)
                                                                             : QString();
    return annotationAt(poem, lexicon, locale, line, characters(text), position);
}

} // namespace verso::PoemReadings
