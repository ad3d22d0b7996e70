/*
 * Decompresses the bzip2 Unihan text files and turns their tab-separated records into a hash of
 * per-code-point entries. readBzip2 yields each file's whole decompressed bytes, load scans those
 * bytes line by line to fill the hash, and find answers lookups from it.
 */
#include "unihan.h"

#include <QFile>
#include <bzlib.h>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace verso::tools {

namespace {

// Returns the whole decompressed content, or sets *error and returns nothing when the file cannot
// be opened or the stream does not end cleanly.
std::optional<QByteArray> readBzip2(const QString &path, QString *error)
{
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file) {
        *error = u"cannot open "_s + path;
        return std::nullopt;
    }
    int status = BZ_OK;
    BZFILE *bz = BZ2_bzReadOpen(&status, file, 0, 0, nullptr, 0);
    QByteArray out;
    char buffer[1 << 16];
    // Reads 64 KiB at a time until bzlib reports a status other than BZ_OK; only BZ_STREAM_END
    // counts as a complete read below, and any other status is a failure.
    while (status == BZ_OK) {
        const int n = BZ2_bzRead(&status, bz, buffer, sizeof buffer);
        if (n > 0)
            out.append(buffer, n);
    }
    BZ2_bzReadClose(nullptr, bz);
    std::fclose(file);
    if (status != BZ_STREAM_END) {
        *error = u"cannot decompress "_s + path;
        return std::nullopt;
    }
    return out;
}

} // namespace

std::optional<Unihan> Unihan::load(const QString &directory, QString *error)
{
    Unihan unihan;
    for (const QString &name : {u"Unihan_Readings.txt.bz2"_s, u"Unihan_DictionaryLikeData.txt.bz2"_s}) {
        const std::optional<QByteArray> data = readBzip2(directory + u'/' + name, error);
        if (!data)
            return std::nullopt;
        qsizetype start = 0;
        while (start < data->size()) {
            qsizetype end = data->indexOf('\n', start);
            if (end < 0)
                end = data->size();
            const QByteArrayView line(data->constData() + start, end - start);
            start = end + 1;
            // A record looks like "U+4E00<TAB>kMandarin<TAB>yī", which gives cp 0x4E00 from the
            // hex after "U+"; header comments and blank lines are skipped here.
            if (!line.startsWith("U+"))
                continue;
            const qsizetype tab1 = line.indexOf('\t');
            const qsizetype tab2 = tab1 < 0 ? -1 : line.indexOf('\t', tab1 + 1);
            if (tab2 < 0)
                continue;
            bool ok = false;
            const char32_t cp = line.sliced(2, tab1 - 2).toByteArray().toUInt(&ok, 16);
            if (!ok)
                continue;
            const QByteArrayView field = line.sliced(tab1 + 1, tab2 - tab1 - 1);
            const QString value = QString::fromUtf8(line.sliced(tab2 + 1)).trimmed();
            UnihanEntry *entry = nullptr;
            // The entry is created in the hash only when one of the wanted fields matches, so
            // records of other fields leave no empty entries behind.
            auto slot = [&]() -> UnihanEntry & {
                if (!entry)
                    entry = &unihan._entries[cp];
                return *entry;
            };
            if (field == "kMandarin")
                slot().mandarin = value;
            else if (field == "kHanyuPinyin")
                slot().hanyuPinyin = value;
            else if (field == "kCantonese")
                slot().cantonese = value;
            else if (field == "kCangjie")
                slot().cangjie = value;
            else if (field == "kDefinition")
                slot().definition = value;
        }
    }
    return unihan;
}

const UnihanEntry *Unihan::find(char32_t codePoint) const
{
    // The returned pointer points into the hash and is null for an unknown code point.
    const auto it = _entries.constFind(codePoint);
    return it == _entries.constEnd() ? nullptr : &*it;
}

} // namespace verso::tools
