#pragma once
// How far the translations reach: per locale and collection, the poems a reader of that
// locale finds a translation and an appreciation for in their own language.
#include "corpus_builder.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace verso::tools {

struct Collection {
    QString name;
    QSet<QString> keys; // "titleSc|authorSc" of the corpus poems in it
};

// A Markdown table, one row per locale: for each collection (and the whole corpus) how
// many of its poems carry both a translation and an appreciation in the locale, then
// how many poems have hand-written glosses in the locale's notes.
QByteArray coverageTable(const QList<PoemRecord> &poems, const QList<Collection> &collections,
                         const QStringList &locales);

// The keys of the first `count` poems of a famous-poem list (title, author, firstLine
// objects, in order of fame) found in the corpus by author and opening; the entries that
// match no poem are added to `missing`.
QStringList famousKeys(const QList<PoemRecord> &poems, const QByteArray &famousJson, int count,
                       QStringList *missing);

// The Han letters of a text, Simplified, for matching openings.
QString hanLetters(const QString &text);

} // namespace verso::tools
