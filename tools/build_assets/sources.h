#pragma once
// Readers of the chinese-poetry dataset's collections (the unpacked npm package's
// "dist" folder). Each returns the collection's poems in dataset order, labelled with
// the source, form and era values the corpus uses. Reading fails with a reason when a
// file is missing or not the expected JSON shape.
#include "source_poem.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace verso::tools {

struct ScriptConverters;

using SourceList = QList<SourcePoem>;

class Sources {
public:
    Sources(QString distDir, const ScriptConverters &converters);

    // The built-in corpus's collections, in corpus order. The Tang 300 list takes its
    // texts from the Complete Tang Poems where they match (the list's own texts were
    // converted from Simplified and carry conversion faults).
    std::optional<SourceList> builtIn(QString *error) const;

    // Well-known poems the collections above lack, picked from the complete collections
    // by the hand-written list in `listPath` (extra_poems.json). Entries that match no
    // poem are named in `unmatched`.
    std::optional<SourceList> extras(const QString &listPath, QStringList *unmatched,
                                     QString *error) const;

    // Every Tang poem, Song poem and Song ci of the dataset, for the full corpus.
    std::optional<SourceList> full(QString *error) const;

    // The Yuan songs read so far that were split off the record they were kept under,
    // one line each ("author: record title → song title").
    const QStringList &suiteSplits() const { return _suiteSplits; }

private:
    std::optional<SourceList> tang300(QString *error) const;
    std::optional<SourceList> songCi300(QString *error) const;
    std::optional<SourceList> shijing(QString *error) const;
    std::optional<SourceList> chuci(QString *error) const;
    std::optional<SourceList> caocao(QString *error) const;
    std::optional<SourceList> nantang(QString *error) const;
    std::optional<SourceList> nalan(QString *error) const;
    std::optional<SourceList> yuanqu(QString *error) const;
    std::optional<SourceList> qianjiashi(QString *error) const;
    std::optional<SourceList> completeTang(QString *error) const;
    std::optional<SourceList> completeSongShi(QString *error) const;
    std::optional<SourceList> completeSongCi(QString *error) const;
    std::optional<SourceList> songShiFile(const QString &relative, QString *error) const;

    QString _dist;
    const ScriptConverters &_converters;
    mutable QStringList _suiteSplits;
};

// Letters-only Simplified key of a poem's opening used to find the same poem in two
// collections.
QString openingKey(const QStringList &paragraphs, const ScriptConverters &converters,
                   bool traditional);

} // namespace verso::tools
