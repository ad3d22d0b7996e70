#pragma once
// The hand-written translations, appreciations and glosses under data/translations, and
// the checks every one of them passes before it reaches the corpus and the notes.
//
// One file per language and poem, "<locale>/<slug>.json", written so that a change to one
// line of verse is a change to one line of the file:
//   {
//    "poem": "静夜思|李白",
//    "translation": [
//     "one line of translation per line of the poem, in the poem's order"
//    ],
//    "appreciation": "a short paragraph",
//    "notes": [
//     {"line": 1, "word": "床", "gloss": "a hard word or allusion of that line, explained"}
//    ]
//   }
// The older files "<locale>.json" map "title|author" to a translation paragraph and an
// appreciation; a poem is in one form or the other for a locale, never both.
// Right-to-left languages are stored in logical order, like every other text.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace verso::tools {

struct Gloss {
    int line = 0; // 1-based line of the poem
    QString word; // as it stands in the Simplified line
    QString gloss;
};

struct PoemText {
    QString key;          // "titleSc|authorSc"
    QStringList lines;    // the translation line by line; empty in the paragraph form
    QString paragraph;    // the older form's translation
    QString appreciation;
    QList<Gloss> glosses;

    bool isLineForm() const { return !lines.isEmpty(); }
    // The text the corpus carries: the lines one under another, or the paragraph.
    QString translation() const { return isLineForm() ? lines.join(u'\n') : paragraph; }
};

// Reads one per-poem file. Fails with a reason when the bytes are not a JSON object of
// the shape above (a missing or empty "poem" or "translation", a member of the wrong
// type, a note without a word, a gloss or a positive line).
std::optional<PoemText> parsePoemText(const QByteArray &json, QString *error);

// How many sentences a paragraph translation has: pieces ended by a full stop, question
// or exclamation mark or semicolon, in any script.
qsizetype sentenceCount(const QString &text);

// A translation has one line per line of the poem. A paragraph of the older form has
// between half the poem's lines (rounded up) and twice them plus one sentences: a line of
// the corpus is a couplet, which a paragraph may give as one sentence or two.
bool lineCountFits(const PoemText &text, qsizetype poemLines);

// Whether `text` is written in the script `locale` is read in; empty when it is,
// else the reason. `quoting` allows the Han letters an appreciation or gloss quotes.
// Rules: Cyrillic for ru and uk, Thai th, Myanmar my, Arabic script ar/fa/ur, Hebrew he,
// Devanagari hi, Bengali bn, Greek el, Hangul ko, kana present in ja (from 12 letters on), Han for zh-*, and
// the Latin alphabet for the rest (vi with its own letters, from 30 letters on). Right-to-left texts also
// start with a right-to-left letter (after any quoted Han word) and hold no direction
// overrides, so they are in logical order rather than pre-reversed for display.
QString scriptProblem(const QString &locale, const QString &text, bool quoting);

// The notes text the service serves for a poem in a locale: one gloss a line, in the
// order of the poem's lines, "word：gloss" in Chinese and Japanese, "word: gloss" elsewhere.
QString glossText(const QString &locale, const QList<Gloss> &glosses);

} // namespace verso::tools
