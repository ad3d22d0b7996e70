#pragma once
// English glosses of the two-letter words of the corpus, from CC-CEDICT, in the asset
// "assets/data/word_glosses.tsv": one "word<TAB>gloss" per line, lines sorted by the UTF-8
// bytes of the word. The file is kept as it is read and searched by halving; nothing is
// parsed up front. Copies are cheap (implicitly shared); safe to read from any thread.
#include <QByteArray>
#include <QList>
#include <QString>

namespace verso {

class WordGlosses {
public:
    static inline const QString kAsset = QStringLiteral("assets/data/word_glosses.tsv");

    WordGlosses() = default;
    // Lines that are empty or lack a tab are skipped; lines out of order make lookups of
    // the words around them miss, never fail.
    static WordGlosses fromTsv(const QByteArray &bytes);
    // The glossary from the asset folder; empty when the asset is missing or unreadable.
    static WordGlosses fromAsset();
    // The asset's glossary, read on the first call from any thread (it is only searched,
    // never parsed) and kept for the process.
    static const WordGlosses &shared();

    // The gloss of `word`, "" when the glossary does not hold it.
    QString glossFor(const QString &word) const;
    qsizetype size() const { return _lineStarts.size(); }
    bool isEmpty() const { return _lineStarts.isEmpty(); }

private:
    QByteArray _bytes;
    QList<qsizetype> _lineStarts;
};

} // namespace verso
