#pragma once
// When a poem learnt by heart is reviewed next: the SM-2 schedule (P. Wozniak, 1987, as
// published by SuperMemo), chosen because its formulas are short, public and exact to
// test, and because a reader grading a whole poem gives few, coarse answers that a
// many-parameter model such as FSRS cannot use better without a history.
//
// Grades map to SM-2 qualities: again 1, hard 3, good 4, easy 5. For a quality q >= 3 the
// easiness becomes EF + (0.1 - (5 - q) * (0.08 + (5 - q) * 0.02)), at least 1.3; the run of
// successful reviews n grows by one and the next interval is 1 day for n = 1, 6 days for
// n = 2, else the previous interval times the new easiness, rounded up. For q < 3 the run
// starts again (n = 0, next review tomorrow) and the easiness stays. Dates are local
// calendar days from the caller's clock.
//
// Each review hides more of the poem: every other character while the run is 0, all but
// the first character of each line at 1, whole lines from 2 on.
#include "core/state/recitation_mask.h"

#include <QDate>
#include <QString>
#include <optional>

namespace verso {

enum class RecallGrade { Again, Hard, Good, Easy };

struct LearningCard {
    QString poemId;
    QDate added;
    QDate due;
    QDate lastReview;       // null before the first review
    int repetitions = 0;    // successful reviews in a row (SM-2 n)
    int intervalDays = 0;   // the last interval given
    double easiness = 2.5;  // SM-2 EF
    int lapses = 0;         // reviews graded "again"
    int reviews = 0;        // all reviews

    friend bool operator==(const LearningCard &, const LearningCard &) = default;
};

namespace RecitationSchedule {

constexpr double kStartEasiness = 2.5;
constexpr double kLeastEasiness = 1.3;

int quality(RecallGrade grade);
// "again", "hard", "good", "easy"; and back (nothing for another text).
QString gradeName(RecallGrade grade);
std::optional<RecallGrade> gradeFromName(const QString &name);

// A poem added today: due today, nothing reviewed.
LearningCard start(const QString &poemId, const QDate &today);
// The card after a review graded `grade` on `today`.
LearningCard graded(const LearningCard &card, RecallGrade grade, const QDate &today);
bool isDue(const LearningCard &card, const QDate &today);
// How much of the poem the next review hides.
MaskLevel maskFor(const LearningCard &card);

} // namespace RecitationSchedule
} // namespace verso
