/*
 * Packs a list of texts into one byte buffer and reads single elements back out of it. Both
 * constructors go through fromUtf8, which writes a header of 32-bit numbers (the count, then each
 * element's end offset) ahead of the elements' bytes. size, value and toList decode from that
 * header on each call.
 */
#include "core/models/reading_lines.h"

#include <cstring>

namespace verso {

namespace {

// Slot 0 holds the count and slot i + 1 the end of element i; the number is copied out in the byte
// order fromUtf8 wrote it.
quint32 number(const QByteArray &data, qsizetype slot)
{
    quint32 n = 0;
    std::memcpy(&n, data.constData() + slot * qsizetype(sizeof n), sizeof n);
    return n;
}

} // namespace

ReadingLines::ReadingLines(const QStringList &lines)
{
    // These arrays hold the bytes the views point at, so they must stay alive until fromUtf8 has
    // copied them.
    std::vector<QByteArray> utf8;
    utf8.reserve(size_t(lines.size()));
    std::vector<std::string_view> views;
    views.reserve(size_t(lines.size()));
    for (const QString &line : lines) {
        utf8.push_back(line.toUtf8());
        views.emplace_back(utf8.back().constData(), size_t(utf8.back().size()));
    }
    *this = fromUtf8(views);
}

ReadingLines::ReadingLines(std::initializer_list<QString> lines) : ReadingLines(QStringList(lines)) {}

ReadingLines ReadingLines::fromUtf8(const std::vector<std::string_view> &lines)
{
    ReadingLines out;
    if (lines.empty())
        return out;
    // Example: "ab" and "c" give a 12-byte header (count 2, ends 2 and 3) and 3 text bytes, 15
    // bytes in all.
    const qsizetype header = qsizetype(lines.size() + 1) * qsizetype(sizeof(quint32));
    qsizetype bytes = 0;
    for (std::string_view line : lines)
        bytes += qsizetype(line.size());
    out._data.resize(header + bytes);
    char *const base = out._data.data();
    const auto count = quint32(lines.size());
    std::memcpy(base, &count, sizeof count);
    quint32 end = 0;
    char *text = base + header;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::memcpy(text + end, lines[i].data(), lines[i].size());
        end += quint32(lines[i].size());
        std::memcpy(base + (i + 1) * sizeof end, &end, sizeof end);
    }
    return out;
}

qsizetype ReadingLines::size() const
{
    return _data.isEmpty() ? 0 : qsizetype(number(_data, 0));
}

QString ReadingLines::value(qsizetype index) const
{
    const qsizetype count = size();
    if (index < 0 || index >= count)
        return QString();
    const qsizetype text = (count + 1) * qsizetype(sizeof(quint32));
    // Element 0 starts at offset 0, and any other element starts where the previous one ended,
    // which is stored in its own slot. In the example, index 1 reads begin 2 and end 3, the single
    // byte "c".
    const qsizetype begin = index == 0 ? 0 : qsizetype(number(_data, index));
    const qsizetype end = qsizetype(number(_data, index + 1));
    return QString::fromUtf8(_data.constData() + text + begin, end - begin);
}

QStringList ReadingLines::toList() const
{
    QStringList out;
    const qsizetype count = size();
    out.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        out << value(i);
    return out;
}

} // namespace verso
