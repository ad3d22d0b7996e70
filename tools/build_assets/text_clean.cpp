/*
 * Normalises the dataset's verse text in stages meant to run in order: cleanParagraphs strips
 * editorial marks and spacing, splitLines cuts the result into display lines, and mendLines
 * repairs or rejects the cut lines. fixTraditional patches converted Traditional text by fixed
 * phrase swaps. isLexiconCharacter, isVerseCharacter and codePoints are the shared character tests
 * the stages use. Every test works on whole code points, so a character outside the Basic
 * Multilingual Plane counts as one.
 */
#include "text_clean.h"

#include <QChar>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace verso::tools {

namespace {

// Sentence-ending marks that close a line in splitLines; kQuotes lists the closing quotes and
// brackets that stay on the line after such a mark.
const QString kClosers = u"。！？；"_s;
const QString kQuotes = u"”’」』）》"_s;

// Maps half-width ASCII punctuation to the full-width forms the rest of the code looks for, so
// splitLines sees ';' as '；'. The katakana middle dot becomes '·' as well.
QString fullWidth(QString s)
{
    s.replace(u'?', u'？');
    s.replace(u'!', u'！');
    s.replace(u';', u'；');
    s.replace(u':', u'：');
    s.replace(u',', u'，');
    s.replace(u'<', u'《');
    s.replace(u'>', u'》');
    s.replace(u'・', u'·');
    return s;
}

// Replaces each 々 with the character before it as already expanded, so '青々' becomes '青青' and '青々々'
// becomes '青青青'. A 々 at the very start has nothing to repeat and is kept.
QString expandIterationMark(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i) == u'々' && !out.isEmpty()) {
            // Repeat the previous character, surrogate pairs included.
            if (out.size() >= 2 && out.back().isLowSurrogate())
                out += out.right(2);
            else
                out += out.back();
        } else {
            out += s.at(i);
        }
    }
    return out;
}

} // namespace

QStringList cleanParagraphs(const QStringList &paragraphs)
{
    static const QRegularExpression notes(u"[(（][^()（）]*[)）]"_s);
    static const QRegularExpression singleBracket(u"\\[(.)\\]"_s);
    static const QRegularExpression longBracket(u"\\[[^\\]]*\\]"_s);
    // The paragraphs are joined with newlines so that a note spanning a paragraph end is matched,
    // then split back on those newlines at the end. Single-character brackets are unwrapped before
    // longer bracketed text is dropped; otherwise the restored character would be lost with it.
    QString joined = paragraphs.join(u'\n');
    joined.replace(notes, QString());
    joined.replace(singleBracket, u"\\1"_s);
    joined.replace(longBracket, QString());
    // Spaces and tabs are removed only after the regexes, and newlines are left alone so the split
    // below still finds paragraph ends; paragraphs left empty are dropped.
    joined = fullWidth(expandIterationMark(joined));
    joined.remove(u' ');
    joined.remove(QChar(0x00A0));
    joined.remove(QChar(0x3000));
    joined.remove(u'\t');
    QStringList out;
    for (const QString &p : joined.split(u'\n')) {
        const QString t = p.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

QString cleanTitle(const QString &title)
{
    static const QRegularExpression notes(u"[(（][^()（）]*[)）]"_s);
    static const QRegularExpression brackets(u"[\\[\\]]"_s);
    static const QRegularExpression spaces(u"[\\s\\x{00A0}\\x{3000}]+"_s);
    // Parenthesised notes go first, then the square brackets alone with their contents kept. After
    // trimming, each run of whitespace, no-break and ideographic spaces included, becomes one '·',
    // so '春 晓' turns into '春·晓'.
    QString t = title;
    t.replace(notes, QString());
    t.replace(brackets, QString());
    t = t.trimmed();
    t.replace(spaces, u"·"_s);
    t.replace(u'・', u'·');
    return t;
}

QStringList splitLines(const QStringList &paragraphs)
{
    QStringList lines;
    // Drops a candidate line with no Han letter, such as '□□。', and ends any other line with '。'
    // unless it already ends in a closing mark, comma, enumeration comma, colon or closing quote.
    auto flush = [&](QString line) {
        line = line.trimmed();
        bool hasText = false;
        for (char32_t cp : codePoints(line))
            if (isLexiconCharacter(cp))
                hasText = true;
        if (!hasText)
            return;
        const QChar last = line.back();
        if (!kClosers.contains(last) && last != u'，' && last != u'、' && last != u'：'
            && !kQuotes.contains(last))
            line += u'。';
        lines << line;
    };
    for (const QString &p : paragraphs) {
        QString current;
        for (qsizetype i = 0; i < p.size(); ++i) {
            current += p.at(i);
            // A closing quote right after a stop belongs to the same line, so '“何处去？”' stays one
            // line instead of leaving '”' on its own.
            if (kClosers.contains(p.at(i))) {
                while (i + 1 < p.size() && kQuotes.contains(p.at(i + 1)))
                    current += p.at(++i);
                flush(current);
                current.clear();
            }
        }
        // Text after the paragraph's last stop becomes a line of its own, so '床前明月光，疑是地上霜' with no
        // stop ends up as one line with '。' added.
        if (!current.trimmed().isEmpty())
            flush(current);
    }
    return lines;
}

QString fixTraditional(QString text)
{
    static const QList<QPair<QString, QString>> fixes{
        {u"長幹"_s, u"長干"_s}, {u"幹戈"_s, u"干戈"_s}, {u"幹雲"_s, u"干雲"_s}, {u"淚不幹"_s, u"淚不乾"_s},
        {u"淚始幹"_s, u"淚始乾"_s}, {u"痕幹"_s, u"痕乾"_s}, {u"幹坤"_s, u"乾坤"_s}, {u"南鬥"_s, u"南斗"_s},
        {u"北鬥"_s, u"北斗"_s}, {u"鬥酒"_s, u"斗酒"_s}, {u"鬥十千"_s, u"斗十千"_s}, {u"星鬥"_s, u"星斗"_s},
        {u"鬥幾千"_s, u"斗幾千"_s}, {u"大如鬥"_s, u"大如斗"_s}, {u"鬥柄"_s, u"斗柄"_s},
        {u"徵人"_s, u"征人"_s}, {u"徵袍"_s, u"征袍"_s}, {u"徵戰"_s, u"征戰"_s}, {u"徵鴻"_s, u"征鴻"_s},
        {u"徵帆"_s, u"征帆"_s}, {u"徵夫"_s, u"征夫"_s}, {u"徵衣"_s, u"征衣"_s}, {u"徵雁"_s, u"征雁"_s},
        {u"徵途"_s, u"征途"_s}, {u"徵馬"_s, u"征馬"_s}, {u"徵蓬"_s, u"征蓬"_s}, {u"徵鞍"_s, u"征鞍"_s},
        {u"遠徵"_s, u"遠征"_s}, {u"長徵"_s, u"長征"_s}, {u"出徵"_s, u"出征"_s}, {u"西徵"_s, u"西征"_s},
        {u"南徵"_s, u"南征"_s}, {u"北徵"_s, u"北征"_s}, {u"東徵"_s, u"東征"_s}, {u"妾發"_s, u"妾髮"_s},
        {u"鬆"_s, u"松"_s}, {u"萬裏"_s, u"萬里"_s}, {u"十裏"_s, u"十里"_s}, {u"數裏"_s, u"數里"_s},
        {u"千裏"_s, u"千里"_s}, {u"慾"_s, u"欲"_s}, {u"嗟餘"_s, u"嗟余"_s}, {u"餘亦"_s, u"余亦"_s},
        {u"孰雲"_s, u"孰云"_s}, {u"詩雲"_s, u"詩云"_s}, {u"清秋髮"_s, u"清秋發"_s}, {u"長髮其祥"_s, u"長發其祥"_s}};
    // Pairs are applied in list order over the whole text, so a later pair works on the output of
    // the earlier ones.
    for (const auto &[wrong, right] : fixes)
        text.replace(wrong, right);
    // The Shang hymn 长发 ("long prosperous") named on its own; 長髮 (long hair) inside a
    // line stays.
    if (text == u"長髮"_s)
        return u"長發"_s;
    return text;
}

bool isVerseCharacter(char32_t cp)
{
    static const QString punctuation = u"，。、；：？！“”‘’「」『』《》〈〉（）·—…"_s;
    // The punctuation lookup takes a 16-bit QChar, so a code point above 0xFFFF is tested only as
    // a Han letter; every listed mark lies within that range.
    return isLexiconCharacter(cp) || (cp <= 0xFFFF && punctuation.contains(QChar(char16_t(cp))));
}

std::optional<QStringList> mendLines(QStringList lines, QStringList *changes)
{
    // Faults found in review, with the reading the received text has. The Yuan songs'
    // stray letters stand for characters the dataset's encoding lost; each is mended only
    // where the word settles it (种瓜邵平 as the dataset writes it elsewhere, 荼蘼 likewise,
    // 开怀抱, 搊玉筝, 褴襂 written as two halves).
    static const QList<QPair<QString, QString>> mends{
        {u"陶复陶冗"_s, u"陶复陶穴"_s}, {u"陶復陶冗"_s, u"陶復陶穴"_s}, {u"Θ瓜邵平"_s, u"种瓜邵平"_s},
        {u"开怀χ"_s, u"开怀抱"_s},      {u"何人ㄐ玉筝"_s, u"何人搊玉筝"_s}, {u"荼コ"_s, u"荼蘼"_s},
        {u"褴衤参"_s, u"褴襂"_s}};
    // Everything from the first line starting with '套数' on is removed; when that is the first
    // line, the list ends empty and the poem is rejected below.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(u"套数"_s)) {
            *changes << u"cut at line %1 (\"%2\"): a suite runs on after the song"_s.arg(i).arg(lines[i]);
            lines = lines.mid(0, i);
            break;
        }
    }
    // One count serves both 「 and “ across all lines, so a quote opened in one line may close in a
    // later one, and a closing mark with none open is deleted.
    int openQuotes = 0;
    for (QString &line : lines) {
        for (const auto &[wrong, right] : mends) {
            if (line.contains(wrong)) {
                *changes << wrong + u" → "_s + right;
                line.replace(wrong, right);
            }
        }
        QString mended;
        for (char32_t cp : codePoints(line)) {
            // Circled digits ① to ⑳ form one contiguous code point range and are dropped as
            // footnote marks.
            if (cp >= U'①' && cp <= U'⑳') {
                *changes << u"footnote mark "_s + QString::fromUcs4(&cp, 1) + u" removed from \""_s + line + u'"';
                continue;
            }
            if (cp == U'「' || cp == U'“')
                ++openQuotes;
            if (cp == U'」' || cp == U'”') {
                if (openQuotes == 0) {
                    *changes << u"stray "_s + QString::fromUcs4(&cp, 1) + u" removed from \""_s + line + u'"';
                    continue;
                }
                --openQuotes;
            }
            mended += QString::fromUcs4(&cp, 1);
        }
        line = mended;
        // This check runs after mending, and one character outside isVerseCharacter rejects the
        // whole poem. 囗 is named on its own because it passes as a Han letter. `changes` must not
        // be null, since every branch writes to it.
        for (char32_t cp : codePoints(line))
            if (cp == U'囗' || !isVerseCharacter(cp)) {
                *changes << u"dropped: \""_s + line + u"\" holds "_s + QString::fromUcs4(&cp, 1);
                return std::nullopt;
            }
    }
    if (lines.isEmpty())
        return std::nullopt;
    return lines;
}

bool isLexiconCharacter(char32_t cp)
{
    // □ and ○ mark lost text, so they are rejected before the script test, and splitLines drops
    // lines holding only them.
    if (cp == U'□' || cp == U'○')
        return false;
    return QChar::script(cp) == QChar::Script_Han && QChar::isLetter(cp);
}

QList<char32_t> codePoints(const QString &text)
{
    QList<char32_t> out;
    // toUcs4 joins each surrogate pair into one code point.
    const QList<uint> ucs4 = text.toUcs4();
    out.reserve(ucs4.size());
    for (uint cp : ucs4)
        out << char32_t(cp);
    return out;
}

} // namespace verso::tools
