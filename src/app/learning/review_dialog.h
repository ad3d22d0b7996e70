#pragma once
// The recitation course's review: the poems due today on the left ("Due today"), the
// chosen poem on the right with its lines masked as its card asks, a button that reveals
// the next line (Space) and one that shows them all, and the four self-grades (again,
// hard, good, easy; keys 1 to 4) that schedule the next review. Grades are written to the
// LearningStore at once, one transaction each. Texts are plain text.
#include "core/learning/learning_store.h"
#include "core/learning/recitation_review.h"

#include <QDialog>
#include <QList>
#include <memory>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace verso {

class HomeState;

class ReviewDialog : public QDialog {
    Q_OBJECT
public:
    ReviewDialog(HomeState *state, QWidget *parent = nullptr);
    ~ReviewDialog() override;

    QListWidget *dueList() const { return _due; }
    QPushButton *revealButton() const { return _reveal; }
    QPushButton *revealAllButton() const { return _revealAll; }
    QList<QPushButton *> gradeButtons() const { return _grades; }
    QString titleText() const;
    QStringList shownLines() const;

    // Reads today's due poems again and starts the first.
    void reload();
    void revealNextLine();
    void revealAll();
    void grade(RecallGrade grade);

private:
    void startRow(int row);
    void showReview();

    HomeState *_state;
    LearningStore _store;
    std::vector<LearningCard> _dueCards;
    std::optional<RecitationReview> _review;
    QListWidget *_due;
    QLabel *_title;
    QLabel *_stage;
    QVBoxLayout *_linesLayout;
    QList<QLabel *> _lines;
    QPushButton *_reveal;
    QPushButton *_revealAll;
    QList<QPushButton *> _grades;
};

} // namespace verso
