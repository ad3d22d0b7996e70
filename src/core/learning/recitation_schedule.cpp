/*
 * Applies the schedule's steps to LearningCard values: quality turns a grade into a number, graded
 * derives the next card from it, and isDue and maskFor read cards. Every function returns a value
 * and keeps no state.
 */
#include "core/learning/recitation_schedule.h"

#include <algorithm>
#include <cmath>

namespace verso::RecitationSchedule {

int quality(RecallGrade grade)
{
    switch (grade) {
    case RecallGrade::Again:
        return 1;
    case RecallGrade::Hard:
        return 3;
    case RecallGrade::Good:
        return 4;
    case RecallGrade::Easy:
        return 5;
    }
    // Reached only for a value outside the four enumerators, which counts as again.
    return 1;
}

QString gradeName(RecallGrade grade)
{
    switch (grade) {
    case RecallGrade::Again:
        return QStringLiteral("again");
    case RecallGrade::Hard:
        return QStringLiteral("hard");
    case RecallGrade::Good:
        return QStringLiteral("good");
    case RecallGrade::Easy:
        return QStringLiteral("easy");
    }
    return QStringLiteral("again");
}

std::optional<RecallGrade> gradeFromName(const QString &name)
{
    // Searching by gradeName keeps this its exact, case-sensitive inverse.
    for (RecallGrade g : {RecallGrade::Again, RecallGrade::Hard, RecallGrade::Good, RecallGrade::Easy})
        if (gradeName(g) == name)
            return g;
    return std::nullopt;
}

LearningCard start(const QString &poemId, const QDate &today)
{
    LearningCard card;
    card.poemId = poemId;
    card.added = today;
    card.due = today;
    card.easiness = kStartEasiness;
    return card;
}

LearningCard graded(const LearningCard &card, RecallGrade grade, const QDate &today)
{
    LearningCard next = card;
    const int q = quality(grade);
    next.reviews += 1;
    next.lastReview = today;
    // Only Again gives q below 3: the run resets, the next review is tomorrow and the easiness is
    // kept.
    if (q < 3) {
        next.repetitions = 0;
        next.intervalDays = 1;
        next.lapses += 1;
    } else {
        const double d = 5 - q;
        // Good has d = 1, giving 0.1 - 0.1 = 0, so the easiness stays; Easy adds 0.1; Hard, with d
        // = 2, subtracts 0.14, turning 2.5 into 2.36.
        next.easiness = std::max(kLeastEasiness, card.easiness + (0.1 - d * (0.08 + d * 0.02)));
        // A third success after an interval of 6 at easiness 2.5 gives 15 days; max(1, …) stops a
        // card whose interval is 0 from staying at 0.
        next.repetitions = card.repetitions + 1;
        if (next.repetitions == 1)
            next.intervalDays = 1;
        else if (next.repetitions == 2)
            next.intervalDays = 6;
        else
            // The small tolerance keeps 6 x 2.5 at 15 despite binary fractions.
            next.intervalDays = int(std::ceil(std::max(1, card.intervalDays) * next.easiness - 1e-9));
        next.intervalDays = std::min(next.intervalDays, 36500); // a century: no date overflow
    }
    next.due = today.addDays(next.intervalDays);
    return next;
}

bool isDue(const LearningCard &card, const QDate &today)
{
    // A card without a valid due date counts as due.
    return !card.due.isValid() || card.due <= today;
}

MaskLevel maskFor(const LearningCard &card)
{
    if (card.repetitions <= 0)
        return MaskLevel::EveryOther;
    if (card.repetitions == 1)
        return MaskLevel::AllButFirst;
    return MaskLevel::Blank;
}

} // namespace verso::RecitationSchedule
