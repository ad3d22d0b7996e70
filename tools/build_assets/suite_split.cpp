#include "suite_split.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>
#include <optional>

using namespace Qt::StringLiterals;

namespace verso::tools {

namespace {

// The length in characters of each clause of a paragraph, stage directions in brackets
// left out.
QList<qsizetype> clauseLengths(const QString &paragraph)
{
    static const QRegularExpression notes(u"[(（][^()（）]*[)）]"_s);
    static const QRegularExpression stops(u"[，。？！；]"_s);
    QList<qsizetype> out;
    for (const QString &clause : QString(paragraph).remove(notes).split(stops, Qt::SkipEmptyParts))
        if (!clause.trimmed().isEmpty())
            out << clause.trimmed().toUcs4().size();
    return out;
}

struct Division {
    qsizetype songs = 1;
    qsizetype clauses = 0; // per song
    double score = 0;
};

// The song count whose songs share the meter best: each song starts a sentence and has
// the same number of clauses (at least four), and the clauses after the first agree in
// length with the first song's (one character of padding counts half). Counts that agree
// on less than 60 % are out; of those within a few points of the best, the most songs win
// (padding in one song makes two songs together look alike as often as not).
std::optional<Division> divide(const QList<qsizetype> &lengths, const QList<qsizetype> &starts,
                               qsizetype sentences)
{
    constexpr qsizetype kShortestSong = 4;
    constexpr double kLeastAgreement = 0.6;
    constexpr double kCloseAgreement = 0.05;
    QList<Division> candidates;
    const qsizetype total = lengths.size();
    for (qsizetype n = 2; n <= sentences; ++n) {
        if (total % n != 0 || total / n < kShortestSong)
            continue;
        const qsizetype c = total / n;
        bool aligned = true;
        for (qsizetype k = 0; k < n && aligned; ++k)
            aligned = starts.contains(k * c);
        if (!aligned)
            continue;
        double agreement = 0;
        for (qsizetype k = 1; k < n; ++k) {
            for (qsizetype j = 1; j < c; ++j) {
                const qsizetype difference = std::abs(lengths[k * c + j] - lengths[j]);
                agreement += difference == 0 ? 1.0 : difference == 1 ? 0.5 : 0.0;
            }
        }
        const double score = agreement / double((n - 1) * (c - 1));
        if (score >= kLeastAgreement)
            candidates << Division{n, c, score};
    }
    double top = 0;
    for (const Division &d : candidates)
        top = std::max(top, d.score);
    std::optional<Division> best;
    for (const Division &d : candidates)
        if (d.score >= top - kCloseAgreement && (!best || d.songs > best->songs))
            best = d;
    return best;
}

// The sentences of a record's paragraphs: a song may begin inside a paragraph, never
// inside a sentence. Lines are cut at the same marks later, so the text reads the same.
QStringList sentencesOf(const QStringList &paragraphs)
{
    static const QString closers = u"。？！；"_s;
    QStringList out;
    for (const QString &paragraph : paragraphs) {
        QString current;
        for (const QChar c : paragraph) {
            current += c;
            if (closers.contains(c)) {
                out << current;
                current.clear();
            }
        }
        if (!current.trimmed().isEmpty())
            out << current;
    }
    return out;
}

// Titles whose length the meter misjudges because the first song pads its first clause
// or the song pads its own; read by hand.
const QStringList &knownTitles()
{
    static const QStringList titles{u"晚春席上"_s, u"怀古疏翁命赋"_s};
    return titles;
}

// A fused title is made of letters only: a line that opens with a bracket or a mark is
// not one.
bool isTitle(const QList<uint> &line, qsizetype length)
{
    if (line.size() <= length)
        return false;
    for (qsizetype i = 0; i < length; ++i)
        if (!QChar::isLetter(char32_t(line[i])))
            return false;
    return true;
}

} // namespace

QList<SuitePart> splitSuite(const QStringList &paragraphs)
{
    const QList<SuitePart> whole{{QString(), paragraphs}};
    const QStringList sentences = sentencesOf(paragraphs);
    QList<qsizetype> lengths;
    QList<qsizetype> starts; // clause index at which each sentence starts
    QList<qsizetype> sentenceOf;
    for (qsizetype i = 0; i < sentences.size(); ++i) {
        starts << lengths.size();
        for (qsizetype n : clauseLengths(sentences[i])) {
            lengths << n;
            sentenceOf << i;
        }
    }
    const std::optional<Division> division = divide(lengths, starts, sentences.size());
    if (!division)
        return whole;

    // A later song's first clause longer than the first song's by two or more characters
    // carries its title; a title is a few words, not a line.
    constexpr qsizetype kShortestTitle = 2;
    constexpr qsizetype kLongestTitle = 16;
    QList<SuitePart> parts;
    SuitePart current;
    for (qsizetype k = 0; k < division->songs; ++k) {
        const qsizetype firstClause = k * division->clauses;
        const qsizetype from = sentenceOf[firstClause];
        const qsizetype to = k + 1 < division->songs ? sentenceOf[firstClause + division->clauses]
                                                    : sentences.size();
        const QStringList song = sentences.mid(from, to - from);
        qsizetype extra = lengths[firstClause] - lengths[0];
        for (const QString &known : knownTitles())
            if (extra >= kShortestTitle && song.first().startsWith(known))
                extra = known.toUcs4().size();
        const QList<uint> first = song.first().toUcs4();
        if (k > 0 && extra >= kShortestTitle && extra <= kLongestTitle && isTitle(first, extra)) {
            if (!current.paragraphs.isEmpty())
                parts << current;
            const auto *letters = reinterpret_cast<const char32_t *>(first.constData());
            current = SuitePart{QString::fromUcs4(letters, extra), song};
            current.paragraphs.first() = QString::fromUcs4(letters + extra, first.size() - extra);
        } else {
            current.paragraphs += song;
        }
    }
    parts << current;
    if (parts.size() == 1)
        return whole;
    return parts;
}

} // namespace verso::tools
