#pragma once
// One review of a poem learnt by heart: the lines shown with the card's mask, revealed one
// by one (or all at once) by the reader, then graded. Pure state, no store: the grade is
// written by whoever owns the LearningStore (RecitationReview::grade returns what to write).
//
// The review shows the lines of the locale's text. A revealed line shows in full; the
// others are masked at the card's level (RecitationSchedule::maskFor).
#include "core/learning/recitation_schedule.h"
#include "core/models/locale_item.h"
#include "core/models/poem.h"

#include <QStringList>

namespace verso {

class RecitationReview {
public:
    RecitationReview(const Poem &poem, const LocaleItem &locale, const LearningCard &card);

    const LearningCard &card() const { return _card; }
    MaskLevel mask() const { return _mask; }
    int lineCount() const { return int(_lines.size()); }
    int revealedLines() const { return _revealed; }
    bool allRevealed() const { return _revealed >= lineCount(); }
    // Line `k` as the review shows it now.
    QString shownLine(int k) const;

    void revealNextLine();
    void revealAll();
    // The card after grading on `today`.
    LearningCard graded(RecallGrade grade, const QDate &today) const;

private:
    QStringList _lines;
    LearningCard _card;
    MaskLevel _mask;
    int _revealed = 0;
};

} // namespace verso
