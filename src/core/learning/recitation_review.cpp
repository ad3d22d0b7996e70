/*
 * Holds one review's state: the locale's lines, a copy of the card and the mask chosen for it.
 * _revealed counts the lines from the top shown in full, and grading returns a new card without
 * changing the copy.
 */
#include "core/learning/recitation_review.h"

namespace verso {

RecitationReview::RecitationReview(const Poem &poem, const LocaleItem &locale, const LearningCard &card)
    : _lines(poem.linesFor(locale)), _card(card), _mask(RecitationSchedule::maskFor(card))
{
}

QString RecitationReview::shownLine(int k) const
{
    if (k < 0 || k >= lineCount())
        return {};
    return k < _revealed ? _lines.at(k) : RecitationMask::maskedLine(_lines.at(k), _mask);
}

void RecitationReview::revealNextLine()
{
    _revealed = std::min(_revealed + 1, lineCount());
}

void RecitationReview::revealAll()
{
    _revealed = lineCount();
}

LearningCard RecitationReview::graded(RecallGrade grade, const QDate &today) const
{
    return RecitationSchedule::graded(_card, grade, today);
}

} // namespace verso
