#pragma once
// Readings in context for every poem: the pinned converters read each title and line
// (pinyin-pro for Mandarin, to-jyutping for Cantonese, run by node), then the hand-kept
// table of classical readings (data/classical_readings.json) overrides them, and the
// lexicon fills what neither gives. The result is one space-separated string of syllables
// per title and line, one syllable per Han letter, for pinyin and jyutping.
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace verso::tools {

struct PoemRecord;
struct LexiconEntry;

struct ReadingRules {
    // A reading that holds where `text` occurs: syllables from `at` on (code points).
    struct Context {
        QString text;
        int at = 0;
        QStringList pinyin;   // empty: the rule leaves pinyin alone
        QStringList jyutping; // empty: the rule leaves jyutping alone
        QString title;        // when set, only in poems whose Simplified title contains it
    };
    QList<Context> contexts;
    // Cantonese that follows the Mandarin decision: character -> pinyin -> jyutping.
    QHash<QString, QHash<QString, QString>> jyutpingByPinyin;
    // Literary (reading) pronunciations verse takes over the colloquial ones:
    // character -> colloquial jyutping -> literary jyutping.
    QHash<QString, QHash<QString, QString>> literary;
    // Literary (reading) pronunciations in Mandarin: character -> colloquial -> literary.
    QHash<QString, QHash<QString, QString>> literaryPinyin;
    // Readings a Traditional form settles: Simplified character -> Traditional character
    // of the same text -> (pinyin, jyutping).
    QHash<QString, QHash<QString, QPair<QString, QString>>> byTraditional;
    // Toned readings for syllables the converter gives in the neutral tone.
    QHash<QString, QString> toned;

    static std::optional<ReadingRules> load(const QString &path, QString *error);
};

// Per code point of one text: the converters' readings, "" where they give none.
struct ConverterReading {
    QStringList pinyin;
    QStringList jyutping;
};

struct ReadingsReport {
    qsizetype tokens = 0;
    QMap<QString, qsizetype> pinyinBy;   // source -> tokens it decided
    QMap<QString, qsizetype> jyutpingBy;
    QStringList unusedRules;             // context rules that matched nowhere
};

// Runs `node script pinyinDir jyutpingDir` over pairs of (Simplified, Traditional) texts.
std::optional<QList<ConverterReading>> runConverters(const QString &script, const QString &pinyinDir,
                                                     const QString &jyutpingDir,
                                                     const QList<QPair<QString, QString>> &texts,
                                                     QString *error);

// True for a syllable written with a tone mark (or a tone digit 1-4).
bool hasTone(const QString &pinyin);

// The readings of one text from the converter's output, the rules and the lexicon.
// `title` is the poem's Simplified title (rules may be limited to a poem).
struct TextReading {
    QString pinyin;   // space-separated, one syllable per Han letter; "" if any is unknown
    QString jyutping;
};
TextReading readText(const QString &text, const QString &traditional, const QString &title,
                     const ConverterReading &converted,
                     const ReadingRules &rules, const QMap<char32_t, LexiconEntry> &lexicon,
                     ReadingsReport *report, QSet<int> *usedRules);

// Fills PoemRecord::pinyin and ::jyutping for every poem (title first, then each line).
bool addReadings(QList<PoemRecord> &poems, const ReadingRules &rules,
                 const QMap<char32_t, LexiconEntry> &lexicon, const QString &script,
                 const QString &pinyinDir, const QString &jyutpingDir, ReadingsReport *report,
                 QString *error);

} // namespace verso::tools
