#pragma once
// Reads the Unihan fields the lexicon needs from Debian's unicode-data package
// (/usr/share/unicode/Unihan_*.txt.bz2): Mandarin and Cantonese readings, the Cangjie
// code and the English definition, keyed by code point.
#include <QHash>
#include <QString>
#include <optional>

namespace verso::tools {

struct UnihanEntry {
    QString mandarin;   // kMandarin as written (one or two tone-marked syllables)
    QString hanyuPinyin; // kHanyuPinyin, used only when kMandarin is absent
    QString cantonese;  // kCantonese (space-separated jyutping)
    QString cangjie;    // kCangjie
    QString definition; // kDefinition
};

class Unihan {
public:
    // Loads the readings and dictionary-like data from `directory`. Fails with a reason
    // when a file is missing or not bzip2.
    static std::optional<Unihan> load(const QString &directory, QString *error);

    const UnihanEntry *find(char32_t codePoint) const;

private:
    QHash<char32_t, UnihanEntry> _entries;
};

} // namespace verso::tools
