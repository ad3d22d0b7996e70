#pragma once
// The corpus reader: a JSON array of poem objects, from bytes (a download, a cache file
// read into memory) or from a file path. The whole corpus is rejected on the first value
// of the wrong type; there is no per-poem skipping. Parsing streams straight into Poem
// records (no DOM is kept) and is safe to run on a worker thread: it touches no shared
// state. Array order is kept.
#include "core/models/poem.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace verso {

struct CorpusReadResult {
    PoemList poems;
    // Empty on success. On failure one line such as
    // `poem 12: key "titleSc": expected a string`, or a reason for malformed JSON.
    QString error;
    qsizetype errorIndex = -1; // element index of the failure, -1 when not an element's
    QString errorKey;          // the key at fault, empty when not a key's

    bool ok() const { return error.isEmpty(); }
};

class PoemCorpus {
public:
    // Complete: every record has a non-empty "id" and lines ("linesSc" or "lines"), as a
    // corpus must. AsWritten: a record reads with the defaults of its absent keys (one
    // poem object on its own).
    enum class Records { Complete, AsWritten };

    // Parses the corpus bytes. When the array has spare capacity of at least 64 bytes
    // beyond its size (reserve it when collecting a download) the bytes are parsed in
    // place; otherwise one padded copy is made. Nesting deeper than 64 levels, a line list
    // of more than 2,000 lines, a line of more than 2,000 characters (UTF-16 code units)
    // or a list of more than 100,000 characters in all rejects the corpus.
    static CorpusReadResult parse(const QByteArray &json, Records records = Records::Complete);
    // Reads and parses a corpus file; an unreadable file, one that is not a regular file
    // or one larger than the corpus limit is an error.
    static CorpusReadResult parseFile(const QString &path);
};

} // namespace verso
