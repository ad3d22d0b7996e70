/*
 * Splits a line with PoemReadings::characters, flags each piece as hidden or shown for a mask
 * level, and builds the masked line by replacing each flagged piece with the box string.
 */
#include "core/state/recitation_mask.h"

#include "core/models/poem_readings.h"

namespace verso::RecitationMask {

QList<bool> hidden(const QStringList &characters, MaskLevel level)
{
    QList<bool> out;
    out.reserve(characters.size());
    // Only syllable-taking characters advance the count, so punctuation does not shift the
    // every-other pattern. Example: in 床前，明月 the hidden letters are 前 and 月.
    int letter = 0; // Han letters seen so far in the line
    for (const QString &character : characters) {
        if (!PoemReadings::takesSyllable(character)) {
            out.append(false);
            continue;
        }
        switch (level) {
        case MaskLevel::None:
            out.append(false);
            break;
        case MaskLevel::EveryOther:
            out.append(letter % 2 == 1);
            break;
        case MaskLevel::AllButFirst:
            out.append(letter > 0);
            break;
        case MaskLevel::Blank:
            out.append(true);
            break;
        }
        ++letter;
    }
    return out;
}

QString maskedLine(const QString &line, MaskLevel level, const QString &box)
{
    const QStringList characters = PoemReadings::characters(line);
    const QList<bool> flags = hidden(characters, level);
    QString out;
    for (qsizetype i = 0; i < characters.size(); ++i)
        out += flags.at(i) ? box : characters.at(i);
    return out;
}

} // namespace verso::RecitationMask
