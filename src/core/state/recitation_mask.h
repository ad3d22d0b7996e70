#pragma once
// Which characters of a line a recitation review or a class worksheet hides. Only Han
// letters are hidden; punctuation always shows, so the reader keeps the line's shape.
//
//   EveryOther   床□明□光，□是□上□   every second Han letter of the line
//   AllButFirst  床□□□□，□□□□□    all but the line's first Han letter
//   Blank        □□□□□，□□□□□     every Han letter
#include <QList>
#include <QString>
#include <QStringList>

namespace verso {

enum class MaskLevel { None, EveryOther, AllButFirst, Blank };

namespace RecitationMask {

// One flag per character of `characters` (a line split as the cells split it).
QList<bool> hidden(const QStringList &characters, MaskLevel level);
// The line with each hidden character replaced by `box`.
QString maskedLine(const QString &line, MaskLevel level, const QString &box = QStringLiteral("□"));

} // namespace RecitationMask
} // namespace verso
