#pragma once
// Reads a whole file named from outside (a command-line option, an asset, a cache file)
// without trusting it: only a regular file is read — a FIFO, a device such as /dev/zero or
// a directory is refused without waiting on it —, and no more than a given number of bytes.
// Pure file access; safe on any thread.
#include <QByteArray>
#include <QString>
#include <optional>

namespace verso {

struct BoundedRead {
    std::optional<QByteArray> bytes; // the whole file, or nothing on failure
    QString error;                   // on failure one line such as `not a regular file`
};

class BoundedFile {
public:
    // The file's bytes when it is a regular file of at most `maxBytes` bytes. The returned
    // array has capacity for at least `spareCapacity` bytes past its end (parsers that read
    // past the end in blocks want it).
    static BoundedRead read(const QString &path, qint64 maxBytes, qsizetype spareCapacity = 0);
    // The size of a regular file of at most `maxBytes` bytes, checked the same way without
    // reading it (for readers that map the file instead); nothing, with *error, otherwise.
    static std::optional<qint64> regularFileSize(const QString &path, qint64 maxBytes,
                                                 QString *error);
};

} // namespace verso
