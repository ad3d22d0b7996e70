#pragma once
// The readings of one phonetic system for a poem: element 0 reads the title, element i + 1
// line i. Kept as the corpus wrote them, UTF-8 in one buffer, and decoded a line at a time
// when a line is drawn: reading the corpus at start-up then makes one allocation per poem
// and system instead of one QString per line.
//
// Immutable and implicitly shared like the rest of Poem.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <string_view>
#include <vector>

namespace verso {

class ReadingLines {
public:
    ReadingLines() = default;
    ReadingLines(const QStringList &lines);
    ReadingLines(std::initializer_list<QString> lines);

    // From UTF-8 texts; bytes that are not UTF-8 decode as replacement characters later.
    static ReadingLines fromUtf8(const std::vector<std::string_view> &lines);

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    // The element at `index`, "" outside.
    QString value(qsizetype index) const;
    QString at(qsizetype index) const { return value(index); }
    QStringList toList() const;

    friend bool operator==(const ReadingLines &a, const ReadingLines &b) { return a._data == b._data; }
    friend bool operator!=(const ReadingLines &a, const ReadingLines &b) { return !(a == b); }

private:
    // The element count, then the end offset of each element, as 32-bit numbers, then the
    // elements' bytes back to back. Empty for no elements.
    QByteArray _data;
};

} // namespace verso
