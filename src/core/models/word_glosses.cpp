/*
 * Keeps the glossary file's bytes unchanged, plus the offset of each line that has a non-empty
 * word before a tab. glossFor binary-searches those offsets, comparing the query's UTF-8 bytes
 * with each candidate line's word, and decodes only the gloss it finds.
 */
#include "core/models/word_glosses.h"

#include "core/platform/asset_bundle.h"

namespace verso {

namespace {

constexpr qint64 kMaxGlossaryBytes = 16 * 1024 * 1024;

QByteArrayView wordAt(const QByteArray &bytes, qsizetype start)
{
    // Callers pass only recorded line starts, each known to have a tab later on the same line.
    const qsizetype tab = bytes.indexOf('\t', start);
    return QByteArrayView(bytes).sliced(start, tab - start);
}

} // namespace

WordGlosses WordGlosses::fromTsv(const QByteArray &bytes)
{
    WordGlosses glosses;
    glosses._bytes = bytes;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        // A tab on a later line, or none at all (-1), fails the test, so that line is skipped; tab
        // > start rejects an empty word. For "ab\tx\n\nc\ty" the starts recorded are 0 and 6.
        const qsizetype tab = bytes.indexOf('\t', start);
        if (tab > start && tab < end)
            glosses._lineStarts.append(start);
        start = end + 1;
    }
    return glosses;
}

WordGlosses WordGlosses::fromAsset()
{
    const auto bytes = AssetBundle::read(kAsset, kMaxGlossaryBytes);
    return bytes ? fromTsv(*bytes) : WordGlosses();
}

const WordGlosses &WordGlosses::shared()
{
    // A function-local static is built once, on the first call, and the language makes that first
    // initialisation thread-safe.
    static const WordGlosses glosses = fromAsset();
    return glosses;
}

QString WordGlosses::glossFor(const QString &word) const
{
    if (word.isEmpty())
        return {};
    const QByteArray key = word.toUtf8();
    qsizetype low = 0;
    qsizetype high = _lineStarts.size();
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        const QByteArrayView candidate = wordAt(_bytes, _lineStarts[middle]);
        const int order = candidate.compare(QByteArrayView(key));
        if (order == 0) {
            // The gloss runs from just past the tab to the line's newline, or to the end of the
            // bytes.
            const qsizetype glossStart = _lineStarts[middle] + candidate.size() + 1;
            qsizetype end = _bytes.indexOf('\n', glossStart);
            if (end < 0)
                end = _bytes.size();
            return QString::fromUtf8(QByteArrayView(_bytes).sliced(glossStart, end - glossStart));
        }
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return {};
}

} // namespace verso
