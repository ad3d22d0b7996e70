#pragma once
// Yuan songs of one tune that the dataset keeps under one title: each later song's own
// title is fused into its first line ("金华客舍落红小雨苍苔径"). The songs are found by
// the tune's meter (every song has the same number of clauses in nearly the same
// lengths), a fused title by the first clause being longer than the first song's.
#include <QList>
#include <QString>
#include <QStringList>

namespace verso::tools {

struct SuitePart {
    QString subtitle;       // empty for the first part, which keeps the record's title
    QStringList paragraphs; // the subtitle taken off the first one
};

// The record's songs, grouped under their titles: a song without a title of its own
// stays with the one before it. One part holding everything when no titled song is found.
QList<SuitePart> splitSuite(const QStringList &paragraphs);

} // namespace verso::tools
