/*
 * Builds and drives the review dialog: today's due cards in a list on the left and, on the right,
 * the current RecitationReview's masked lines, two reveal buttons and four grade buttons. reload
 * fetches the due cards from the LearningStore and keeps only those whose poem is in HomeState's
 * corpus. It fills the list and starts row 0 through startRow, which builds the RecitationReview;
 * showReview then redraws everything from it. Reveals change the review and redraw, and grade
 * writes to the store and reloads, so the next due poem comes up.
 */
#include "app/learning/review_dialog.h"

#include "core/state/home_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

namespace verso {

namespace {

QLabel *plain(QWidget *parent, int pixels, bool bold = false)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

} // namespace

ReviewDialog::ReviewDialog(HomeState *state, QWidget *parent) : QDialog(parent), _state(state)
{
    // The language is chosen once here, so the constructor's texts keep it; showReview checks the
    // locale again on each call.
    const bool zh = state->activeLocale().code.startsWith(QLatin1String("zh"));
    auto text = [zh](const char *chinese, const char *english) {
        return zh ? QString::fromUtf8(chinese) : QString::fromUtf8(english);
    };
    setWindowTitle(text("背诵复习", "Review"));
    setAccessibleName(windowTitle());
    resize(760, 520);
    auto *row = new QHBoxLayout(this);

    auto *left = new QVBoxLayout;
    auto *dueCaption = plain(this, 13, true);
    dueCaption->setText(text("今日待复习", "Due today"));
    dueCaption->setAlignment(Qt::AlignLeading);
    left->addWidget(dueCaption);
    _due = new QListWidget(this);
    _due->setAccessibleName(dueCaption->text());
    dueCaption->setBuddy(_due);
    left->addWidget(_due);
    row->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    _title = plain(this, 22, true);
    right->addWidget(_title);
    _stage = plain(this, 12);
    right->addWidget(_stage);
    _linesLayout = new QVBoxLayout;
    right->addLayout(_linesLayout);
    right->addStretch(1);

    auto *reveals = new QHBoxLayout;
    _reveal = new QPushButton(text("显示下一句（空格）", "Reveal next line (Space)"), this);
    _reveal->setAccessibleName(text("显示下一句", "Reveal next line"));
    _revealAll = new QPushButton(text("全部显示", "Show all"), this);
    _revealAll->setAccessibleName(_revealAll->text());
    reveals->addWidget(_reveal);
    reveals->addWidget(_revealAll);
    right->addLayout(reveals);

    auto *grades = new QHBoxLayout;
    const struct {
        RecallGrade grade;
        const char *chinese;
        const char *english;
    } kGrades[] = {{RecallGrade::Again, "忘了", "Again"},
                   {RecallGrade::Hard, "吃力", "Hard"},
                   {RecallGrade::Good, "记得", "Good"},
                   {RecallGrade::Easy, "轻松", "Easy"}};
    int key = 1;
    for (const auto &g : kGrades) {
        auto *button = new QPushButton(text(g.chinese, g.english) + QStringLiteral(" (%1)").arg(key), this);
        button->setAccessibleName(text(g.chinese, g.english));
        grades->addWidget(button);
        _grades.append(button);
        const RecallGrade grade = g.grade;
        // grade is copied into the lambda, so each button keeps its own grade after the loop moves
        // on.
        connect(button, &QPushButton::clicked, this, [this, grade] { this->grade(grade); });
        // Qt::Key_0 + key gives Key_1 to Key_4 in the order Again, Hard, Good, Easy. The shortcut
        // clicks the button, so a key takes the same path as the mouse and does nothing while the
        // button is disabled.
        auto *shortcut = new QShortcut(QKeySequence(Qt::Key_0 + key), this);
        connect(shortcut, &QShortcut::activated, button, &QPushButton::click);
        ++key;
    }
    right->addLayout(grades);
    row->addLayout(right, 2);

    connect(_reveal, &QPushButton::clicked, this, &ReviewDialog::revealNextLine);
    connect(_revealAll, &QPushButton::clicked, this, &ReviewDialog::revealAll);
    auto *space = new QShortcut(QKeySequence(Qt::Key_Space), this);
    connect(space, &QShortcut::activated, this, &ReviewDialog::revealNextLine);
    // Picking a row starts that poem's review afresh, dropping any lines revealed so far.
    connect(_due, &QListWidget::currentRowChanged, this, &ReviewDialog::startRow);
    reload();
}

ReviewDialog::~ReviewDialog() = default;

QString ReviewDialog::titleText() const
{
    return _title->text();
}

QStringList ReviewDialog::shownLines() const
{
    QStringList out;
    for (const QLabel *label : _lines)
        out.append(label->text());
    return out;
}

void ReviewDialog::reload()
{
    _dueCards = _store.dueOn(_state->clock().now().date());
    // Only poems of the corpus can be shown.
    std::erase_if(_dueCards, [this](const LearningCard &card) {
        return std::none_of(_state->poems().begin(), _state->poems().end(),
                            [&card](const Poem &poem) { return poem.id == card.poemId; });
    });
    // The blocker lasts until reload returns, so clear, addItem and setCurrentRow fire no
    // currentRowChanged; startRow is called once, directly.
    const QSignalBlocker blocker(_due);
    _due->clear();
    for (const LearningCard &card : _dueCards)
        for (const Poem &poem : _state->poems())
            if (poem.id == card.poemId)
                _due->addItem(poem.titleFor(_state->activeLocale()));
    // With nothing due, row -1 leaves no review and shows the "nothing due" title.
    startRow(_dueCards.empty() ? -1 : 0);
    if (!_dueCards.empty())
        _due->setCurrentRow(0);
}

void ReviewDialog::startRow(int row)
{
    // Reset first, so a row out of range or one with no matching poem leaves no review.
    _review.reset();
    if (row >= 0 && row < int(_dueCards.size()))
        for (const Poem &poem : _state->poems())
            if (poem.id == _dueCards[size_t(row)].poemId)
                _review.emplace(poem, _state->activeLocale(), _dueCards[size_t(row)]);
    showReview();
}

void ReviewDialog::showReview()
{
    const bool zh = _state->activeLocale().code.startsWith(QLatin1String("zh"));
    // Line labels are rebuilt on every redraw; deleteLater removes the old ones after the current
    // event.
    for (QLabel *label : std::as_const(_lines))
        label->deleteLater();
    _lines.clear();
    const bool active = _review.has_value();
    // The && stops early, so allRevealed is only asked when a review exists.
    _reveal->setEnabled(active && !_review->allRevealed());
    _revealAll->setEnabled(active && !_review->allRevealed());
    for (QPushButton *button : std::as_const(_grades))
        button->setEnabled(active);
    if (!active) {
        _title->setText(zh ? QStringLiteral("今天没有要复习的诗") : QStringLiteral("Nothing is due today"));
        _stage->clear();
        return;
    }
    for (const Poem &poem : _state->poems())
        if (poem.id == _review->card().poemId)
            _title->setText(poem.titleFor(_state->activeLocale()));
    // reviews counts the past reviews, so a card reviewed twice shows "Review 3".
    _stage->setText(zh ? QStringLiteral("第 %1 次复习").arg(_review->card().reviews + 1)
                       : QStringLiteral("Review %1").arg(_review->card().reviews + 1));
    for (int k = 0; k < _review->lineCount(); ++k) {
        QLabel *line = plain(this, 20);
        // Each line is shown as the review currently masks or reveals it.
        line->setText(_review->shownLine(k));
        line->setAccessibleName(line->text());
        _linesLayout->addWidget(line);
        _lines.append(line);
    }
}

void ReviewDialog::revealNextLine()
{
    // Space and the button both land here; without a review they do nothing.
    if (!_review)
        return;
    _review->revealNextLine();
    showReview();
}

void ReviewDialog::revealAll()
{
    if (!_review)
        return;
    _review->revealAll();
    showReview();
}

void ReviewDialog::grade(RecallGrade grade)
{
    if (!_review)
        return;
    // The grade is stored under today's date from the state's clock. reload then rereads the due
    // list from the store, so the list matches the store after the grade and the first due poem
    // starts.
    _store.grade(_review->card().poemId, grade, _state->clock().now().date());
    reload();
}

} // namespace verso
