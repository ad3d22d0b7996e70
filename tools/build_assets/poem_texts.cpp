/*
 * Validates the hand-written translation files and checks translated text before it goes into the
 * corpus. parsePoemText turns one per-poem JSON file into a PoemText and stops at the first
 * problem, writing the reason to *error. sentenceCount and lineCountFits compare the length of a
 * translation with the length of the poem. scriptProblem checks that a text's letters belong to
 * its locale's script, using the locale-to-script table and the right-to-left list kept here.
 * glossText turns parsed glosses into the notes text.
 */
#include "poem_texts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace verso::tools {

namespace {

// These are the locales whose texts scriptProblem also checks for a leading left-to-right letter
// and for direction override characters.
bool isRightToLeft(const QString &locale)
{
    return locale == u"ar"_s || locale == u"fa"_s || locale == u"ur"_s || locale == u"he"_s;
}

// The script a locale's texts are written in; Han for Chinese and, with kana, Japanese.
QChar::Script scriptOf(const QString &locale)
{
    static const QHash<QString, QChar::Script> scripts{
        {u"ru"_s, QChar::Script_Cyrillic}, {u"uk"_s, QChar::Script_Cyrillic},
        {u"th"_s, QChar::Script_Thai},     {u"my"_s, QChar::Script_Myanmar},
        {u"ar"_s, QChar::Script_Arabic},   {u"fa"_s, QChar::Script_Arabic},
        {u"ur"_s, QChar::Script_Arabic},   {u"he"_s, QChar::Script_Hebrew},
        {u"hi"_s, QChar::Script_Devanagari}, {u"bn"_s, QChar::Script_Bengali},
        {u"el"_s, QChar::Script_Greek},    {u"ko"_s, QChar::Script_Hangul},
        {u"ja"_s, QChar::Script_Han},      {u"zh-CN"_s, QChar::Script_Han},
        {u"zh-TW"_s, QChar::Script_Han},   {u"zh-HK"_s, QChar::Script_Han}};
    // Any locale missing from the table, vi included, is expected to be written in Latin letters.
    return scripts.value(locale, QChar::Script_Latin);
}

bool isKana(QChar::Script s)
{
    return s == QChar::Script_Hiragana || s == QChar::Script_Katakana;
}

} // namespace

std::optional<PoemText> parsePoemText(const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // A null document means the bytes did not parse, so the parser's own message becomes the
    // reason. Valid JSON of another kind, such as an array, gets a fixed message instead.
    if (!doc.isObject()) {
        *error = doc.isNull() ? parseError.errorString() : u"not a JSON object"_s;
        return std::nullopt;
    }
    const QJsonObject o = doc.object();
    PoemText text;
    if (!o.value(u"poem"_s).isString() || o.value(u"poem"_s).toString().count(u'|') != 1) {
        *error = u"\"poem\" is not \"title|author\""_s;
        return std::nullopt;
    }
    text.key = o.value(u"poem"_s).toString();
    const QJsonValue lines = o.value(u"translation"_s);
    if (!lines.isArray() || lines.toArray().isEmpty()) {
        *error = u"\"translation\" is not a list of lines"_s;
        return std::nullopt;
    }
    for (const QJsonValue &line : lines.toArray()) {
        // Each line is trimmed both for the check and for storage. A line of only spaces therefore
        // fails, and surrounding spaces never reach the corpus.
        if (!line.isString() || line.toString().trimmed().isEmpty()) {
            *error = u"a line of \"translation\" is empty or not text"_s;
            return std::nullopt;
        }
        text.lines << line.toString().trimmed();
    }
    const QJsonValue appreciation = o.value(u"appreciation"_s);
    // A missing "appreciation" is allowed and leaves an empty string. A present value that is not
    // a string fails, and that includes null.
    if (!appreciation.isUndefined() && !appreciation.isString()) {
        *error = u"\"appreciation\" is not text"_s;
        return std::nullopt;
    }
    text.appreciation = appreciation.toString().trimmed();
    const QJsonValue notes = o.value(u"notes"_s);
    // A missing "notes" reads as an empty array, so the poem simply gets no glosses.
    if (!notes.isUndefined() && !notes.isArray()) {
        *error = u"\"notes\" is not a list"_s;
        return std::nullopt;
    }
    for (const QJsonValue &v : notes.toArray()) {
        const QJsonObject n = v.toObject();
        const double line = n.value(u"line"_s).toDouble(-1);
        Gloss g{int(line), n.value(u"word"_s).toString().trimmed(), n.value(u"gloss"_s).toString().trimmed()};
        if (!v.isObject() || !n.value(u"line"_s).isDouble() || line < 1 || line > 10000
            || line != double(g.line) || g.word.isEmpty() || g.gloss.isEmpty()) {
            *error = u"a note lacks a positive \"line\", a \"word\" or a \"gloss\""_s;
            return std::nullopt;
        }
        text.glosses << g;
    }
    // Unknown members are checked last, so a file with both a malformed member and a stray key
    // reports the malformed member.
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        static const QStringList known{u"poem"_s, u"translation"_s, u"appreciation"_s, u"notes"_s};
        if (!known.contains(it.key())) {
            *error = u"unknown member \""_s + it.key() + u'"';
            return std::nullopt;
        }
    }
    return text;
}

qsizetype sentenceCount(const QString &text)
{
    // The + makes a run of enders such as "?!" one boundary rather than several.
    static const QRegularExpression ends(u"[.;!?。；！？؟۔।॥။።]+"_s);
    qsizetype n = 0;
    // A piece counts only if it holds a letter. "Moon. Frost!" splits into "Moon", " Frost" and
    // "", which counts 2; the empty tail after the last stop adds nothing.
    for (const QString &piece : text.split(ends))
        n += std::any_of(piece.begin(), piece.end(), [](QChar c) { return c.isLetter(); });
    return n;
}

bool lineCountFits(const PoemText &text, qsizetype poemLines)
{
    // The line form must match the poem exactly. For a paragraph, 4 poem lines allow (4+1)/2 = 2
    // up to 9 sentences, and 5 lines allow 3 up to 11.
    if (text.isLineForm())
        return text.lines.size() == poemLines;
    const qsizetype n = sentenceCount(text.paragraph);
    return n >= (poemLines + 1) / 2 && n <= 2 * poemLines + 1;
}

QString scriptProblem(const QString &locale, const QString &text, bool quoting)
{
    const QChar::Script expected = scriptOf(locale);
    qsizetype letters = 0, inScript = 0, kana = 0;
    QChar::Script stray = QChar::Script_Unknown;
    // Non-letters such as spaces, digits and punctuation never enter any count.
    for (char32_t cp : text.toUcs4()) {
        if (!QChar::isLetter(cp))
            continue;
        const QChar::Script s = QChar::script(cp);
        if (isKana(s))
            ++kana;
        // Japanese is written in Han letters and kana; a quotation in Han letters does
        // not count against another script.
        const bool ok = s == expected || (locale == u"ja"_s && isKana(s));
        // When quoting, Han letters are skipped before counting. They neither add to the totals
        // nor can become the stray script.
        if (!ok && quoting && s == QChar::Script_Han)
            continue;
        ++letters;
        inScript += ok;
        // Only the first foreign script is kept for the message, given as its Qt Script enum
        // number.
        if (!ok && stray == QChar::Script_Unknown)
            stray = s;
    }
    // Text with no counted letters fails first. After that, at least 90% of the counted letters
    // must be in the script: 18 of 20 passes (180 is not below 180), while 17 of 20 fails.
    if (letters == 0)
        return u"no letters"_s;
    // A few letters of another script are names or terms kept as they are spelled.
    if (inScript * 10 < letters * 9)
        return u"only "_s + QString::number(inScript) + u" of "_s + QString::number(letters)
             + u" letters in the locale's script (script "_s + QString::number(int(stray)) + u" seen)"_s;
    // A short Japanese gloss may be all kanji ("天下"); a sentence never is.
    if (locale == u"ja"_s && kana == 0 && letters >= 12)
        return u"no kana"_s;
    // For Chinese locales, even one kana letter fails, despite the 10% allowance for other
    // scripts.
    if (locale.startsWith(u"zh"_s) && kana > 0)
        return u"kana in a Chinese text"_s;
    // The decomposition to Form D splits precomposed vowels into a base letter and combining
    // marks, so the mark checks below find them. đ has no decomposition and is checked as it
    // stands.
    if (locale == u"vi"_s && letters >= 30) {
        // Letters no other Latin-script locale here uses: đ, the horn (ơ ư), the hook above
        // and the dot below. A short gloss may do without them; a line of verse hardly ever does.
        const QString d = text.normalized(QString::NormalizationForm_D);
        if (!d.contains(u'đ') && !d.contains(u'Đ') && !d.contains(QChar(0x031B)) && !d.contains(QChar(0x0309))
            && !d.contains(QChar(0x0323)))
            return u"no Vietnamese letters"_s;
    }
    // The scan stops at the first strong character. Neutral characters such as digits, spaces and
    // punctuation are passed over, and an Arabic or Hebrew letter ends the scan with no problem.
    // Han letters are left-to-right too, so without quoting they fail here.
    if (isRightToLeft(locale)) {
        if (text.contains(QChar(0x202D)) || text.contains(QChar(0x202E)))
            return u"a direction override"_s;
        for (char32_t cp : text.toUcs4()) {
            const QChar::Direction d = QChar::direction(cp);
            if (quoting && QChar::script(cp) == QChar::Script_Han)
                continue;
            if (d == QChar::DirL)
                return u"starts with a left-to-right letter"_s;
            if (d == QChar::DirR || d == QChar::DirAL)
                break;
        }
    }
    // An empty string means the text passed every check.
    return {};
}

QString glossText(const QString &locale, const QList<Gloss> &glosses)
{
    QList<Gloss> ordered = glosses;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Gloss &a, const Gloss &b) { return a.line < b.line; });
    const bool cjk = locale.startsWith(u"zh"_s) || locale == u"ja"_s;
    QStringList out;
    for (const Gloss &g : ordered)
        out << g.word + (cjk ? u"："_s : u": "_s) + g.gloss;
    return out.join(u'\n');
}

} // namespace verso::tools
