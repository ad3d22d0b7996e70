#pragma once
// Builds the character lexicon for a set of characters from Unihan: pinyin (first
// kMandarin), bopomofo derived from it, jyutping (first kCantonese), the full Cangjie
// code, the quick code and a short English definition.
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

namespace verso::tools {

struct ScriptConverters;
class Unihan;

struct LexiconEntry {
    QString pinyin, bopomofo, jyutping, cangjie, quick, definition;
    bool readingsBorrowed = false; // readings taken from the character's script variant
    bool supplemented = false;     // a field came from the hand-filled supplement
};

struct LexiconReport {
    QMap<QString, QStringList> missing; // field name -> characters lacking it
    QStringList borrowed;               // characters whose readings come from a variant
    QStringList supplemented;           // characters with a field from the supplement
};

// Hand-filled fields for the few corpus characters Unihan leaves without them:
// character -> field name ("jyutping", "cangjie", ...) -> value.
using LexiconSupplement = QMap<QString, QMap<QString, QString>>;

// First-letter-plus-last-letter quick code; a one-letter code is its own quick code.
QString quickCode(const QString &cangjie);
// The first senses of a kDefinition, up to about forty characters.
QString shortDefinition(const QString &definition);

QMap<char32_t, LexiconEntry> buildLexicon(const QSet<char32_t> &characters, const Unihan &unihan,
                                          const ScriptConverters &converters,
                                          const LexiconSupplement &supplement, LexiconReport *report);

QByteArray lexiconJson(const QMap<char32_t, LexiconEntry> &lexicon);

} // namespace verso::tools
