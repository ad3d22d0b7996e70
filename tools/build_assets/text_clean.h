#pragma once
// Cleaning of dataset text and the cut into displayed lines of verse.
#include <QString>
#include <QStringList>
#include <optional>

namespace verso::tools {

// Removes editorial marks: parenthesised variant readings ("(明年 一作：年年)"), square
// brackets around restored characters ("[玄]" -> "玄"; longer bracketed descriptions are
// dropped), half-width punctuation (made full-width), the iteration mark 々 (the character
// it repeats), spaces and no-break spaces. Works on the paragraphs joined, since a
// variant note can run across paragraph ends.
QStringList cleanParagraphs(const QStringList &paragraphs);

// Cleans a title: katakana middle dots become "·", spaces inside become "·", brackets and
// parenthesised notes go.
QString cleanTitle(const QString &title);

// Cuts paragraphs into lines the way printed anthologies set them: after each full stop,
// question mark, exclamation mark or semicolon (with a closing quote that follows it). A
// line without closing punctuation gets "。". Lines of lost text (only "□" and
// punctuation) are dropped.
QStringList splitLines(const QStringList &paragraphs);

// Mends the characters that Simplified-to-Traditional conversion gets wrong in verse,
// where one Simplified character stands for two Traditional ones and the phrase tables
// pick the modern sense (長干 not 長幹, 南斗 not 南鬥, 征人 not 徵人).
QString fixTraditional(QString text);

// Characters a poem's text may hold besides Han letters: CJK punctuation and quotation
// marks.
bool isVerseCharacter(char32_t codePoint);

// Mends a poem's lines after cutting: known single-character faults (陶复陶冗), footnote
// marks (circled digits), closing quotation marks with no opening one, and everything
// from a "套数" line on (the dataset runs a suite on after the song). Returns nothing when
// the text holds characters that are not verse (kana, bopomofo, Greek letters, "囗" for a
// lost character) and the poem is better dropped. `changes` gets one line per change.
std::optional<QStringList> mendLines(QStringList lines, QStringList *changes);

// True for a character that needs a lexicon entry: a Han character (a letter of the Han
// script). Punctuation, symbols and spaces do not.
bool isLexiconCharacter(char32_t codePoint);

// The code points of a text.
QList<char32_t> codePoints(const QString &text);

} // namespace verso::tools
