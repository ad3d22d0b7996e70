#pragma once
// Decides the Traditional form of every Simplified character that stands for several
// Traditional ones (后 for 後 and 后, 发 for 發 and 髮, 云 for 雲 and 云 ...), for the
// collections whose source text is Simplified. The candidates come from OpenCC's own
// character table; the decision is, in order: the longest word of the hand-kept table
// (data/traditional_forms.json) that covers the character, the collection's default for
// it, the table's default for it everywhere, and otherwise the converter's choice.
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace verso::tools {

class ScriptConverter;

// How every one-to-many character of the converted texts was decided.
struct TraditionalFormsReport {
    qsizetype characters = 0;                  // Han letters looked at
    QMap<QString, qsizetype> by;               // decision source -> occurrences
    // Simplified character -> chosen Traditional form -> occurrences.
    QMap<QString, QMap<QString, qsizetype>> forms;
    QMap<QString, qsizetype> leftSimplified;   // "戏→戲" -> occurrences
};

class TraditionalForms {
public:
    // `candidates` maps a Simplified character to its Traditional candidates; those with
    // two or more are decided by context, those with one replace a Simplified letter the
    // converter left.
    static std::optional<TraditionalForms> load(const QString &tablePath,
                                                QHash<char32_t, QList<char32_t>> candidates,
                                                QString *error);
    // OpenCC's Simplified-to-Traditional character table.
    static std::optional<QHash<char32_t, QList<char32_t>>> openccCandidates(QString *error);

    // `converted` is `simplified` through OpenCC for the region; `regional` maps a generic
    // Traditional character to the region's form (t2tw, t2hk). Returns `converted` with
    // every one-to-many character decided; texts whose lengths differ are returned as
    // they are. `collection` is the poem's form ("诗经", "楚辞", "宋词" ...).
    QString decide(const QString &simplified, const QString &converted, const QString &collection,
                   const ScriptConverter &regional, TraditionalFormsReport *report) const;

    bool isAmbiguous(char32_t simplified) const { return _candidates.value(simplified).size() >= 2; }
    QStringList unusedWords() const;

private:
    QHash<char32_t, QList<char32_t>> _candidates;
    // Simplified word -> Traditional word, same length in code points.
    QHash<QString, QList<char32_t>> _words;
    QHash<char32_t, QList<QString>> _wordsByCharacter; // ambiguous character -> words holding it
    QHash<QString, QHash<char32_t, char32_t>> _collectionDefaults;
    QHash<char32_t, char32_t> _defaults;
    mutable QSet<QString> _usedWords;
};

} // namespace verso::tools
