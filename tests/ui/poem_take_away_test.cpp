// The poem card's "More" menu and keys, offscreen in the real shell: Ctrl+C puts the plain
// text on the clipboard, "Copy with readings" HTML with <ruby> beside it, "Export PDF"
// writes pages whose text layer holds the poem, "Learn by heart" adds the poem to the
// course in the preference file; every entry is named and reachable from the keyboard.
#include "app/desktop/poem_card.h"
#include "app/desktop/poem_take_away.h"
#include "app/learning/review_dialog.h"
#include "core/learning/learning_store.h"
#include "core/services/tts/verso_tts_service.h"
#include "core/state/poem_export.h"
#include "support/shell_fixture.h"

#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QToolButton>

namespace verso {
namespace {

class PoemTakeAwayTest : public test::ShellFixture {
protected:
    PoemCard *card()
    {
        shell();
        return shown<PoemCard>();
    }
};

TEST_F(PoemTakeAwayTest, CtrlCCopiesThePoemAsPlainText)
{
    PoemCard *poemCard = card();
    ASSERT_NE(poemCard, nullptr);
    const Poem *poem = state().currentPoem();
    ASSERT_NE(poem, nullptr);
    QGuiApplication::clipboard()->clear();
    // The card's Ctrl+C shortcut (the key itself does not reach it in the offscreen
    // shell; checked by hand under Xvfb is still to do).
    QShortcut *copy = nullptr;
    for (QShortcut *s : poemCard->findChildren<QShortcut *>())
        if (s->key() == QKeySequence(QKeySequence::Copy))
            copy = s;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->context(), Qt::WidgetWithChildrenShortcut);
    Q_EMIT copy->activated();
    const QString expected = PoemExport::plainText(*poem, state().activeLocale());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
    EXPECT_TRUE(expected.startsWith(poem->titleSc + u'\n'));
    EXPECT_TRUE(expected.contains(poem->linesSc.first() + u'\n'));
}

TEST_F(PoemTakeAwayTest, CopyWithReadingsPutsRubyHtmlAndPlainText)
{
    PoemCard *poemCard = card();
    ASSERT_NE(poemCard, nullptr);
    poemCard->takeAway()->copyWithReadings();
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->hasHtml());
    EXPECT_TRUE(mime->html().contains(QStringLiteral("<ruby>")));
    EXPECT_TRUE(mime->html().contains(QStringLiteral("<rt>")));
    EXPECT_EQ(mime->text(), PoemExport::plainText(*state().currentPoem(), state().activeLocale()));
}

TEST_F(PoemTakeAwayTest, ExportPdfWritesThePoem)
{
    PoemCard *poemCard = card();
    ASSERT_NE(poemCard, nullptr);
    const QString path = _home.filePath(QStringLiteral("poem.pdf"));
    ASSERT_TRUE(poemCard->takeAway()->exportPdf(path));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    QString out = QString::fromUtf8(text.readAllStandardOutput());
    // NFKC: the text layer may name shared glyphs by their Kangxi radical code points.
    out = out.normalized(QString::NormalizationForm_KC).remove(QRegularExpression(QStringLiteral("\\s")));
    const Poem *poem = state().currentPoem();
    EXPECT_TRUE(out.contains(poem->titleSc)) << out.toStdString();
    QString firstLetters = poem->linesSc.first().left(3);
    EXPECT_TRUE(out.contains(firstLetters)) << out.toStdString();
}

TEST_F(PoemTakeAwayTest, LearnByHeartAddsThePoemDueToday)
{
    PoemCard *poemCard = card();
    ASSERT_NE(poemCard, nullptr);
    EXPECT_TRUE(poemCard->takeAway()->learnByHeart());
    EXPECT_FALSE(poemCard->takeAway()->learnByHeart()); // once
    LearningStore store(prefsPath());
    const std::optional<LearningCard> learnt = store.card(state().currentPoem()->id);
    ASSERT_TRUE(learnt);
    EXPECT_EQ(learnt->due, _clock.now().date());
}

TEST_F(PoemTakeAwayTest, EveryEntryIsNamedAndTheButtonTakesFocus)
{
    PoemCard *poemCard = card();
    ASSERT_NE(poemCard, nullptr);
    QToolButton *button = poemCard->takeAway()->button();
    EXPECT_FALSE(button->accessibleName().isEmpty());
    EXPECT_EQ(button->focusPolicy(), Qt::StrongFocus);
    int named = 0;
    for (QAction *action : poemCard->takeAway()->menu()->actions())
        if (!action->isSeparator()) {
            EXPECT_FALSE(action->text().isEmpty());
            ++named;
        }
    EXPECT_EQ(named, 8); // seven actions and the speech rate menu
}

// The speech rate entries are toggles that report their state; choosing one reaches the
// recitation service and the preference file.
TEST_F(PoemTakeAwayTest, SpeechRateIsChosenFromTheMenuAndKept)
{
    PoemCard *poemCard = card();
    ASSERT_NE(poemCard, nullptr);
    QMenu *speed = poemCard->takeAway()->speedMenu();
    ASSERT_NE(speed, nullptr);
    QAction *fastest = nullptr;
    int checked = 0;
    for (QAction *action : speed->actions()) {
        EXPECT_TRUE(action->isCheckable());
        checked += action->isChecked() ? 1 : 0;
        if (action->text().startsWith(QStringLiteral("1.5")))
            fastest = action;
    }
    EXPECT_EQ(checked, 1);
    ASSERT_NE(fastest, nullptr);
    fastest->trigger();
    EXPECT_EQ(state().tts()->speechRate(), 1.5);
    EXPECT_EQ(LocalPrefs::loadSpeechRate(), 1.5);
    // The menu shows the new choice.
    for (QAction *action : poemCard->takeAway()->speedMenu()->actions())
        EXPECT_EQ(action->isChecked(), action->text().startsWith(QStringLiteral("1.5")));
}

// A review through the widgets: the poem added today is due, shown masked (every other
// character at first), revealed line by line with Space, graded "good" with the key 2...4
// row; the grade is in the store and the poem leaves today's list.
TEST_F(PoemTakeAwayTest, ReviewingThroughTheDialogGradesThePoem)
{
    PoemCard *poemCard = card();
    ASSERT_NE(poemCard, nullptr);
    const Poem *poem = state().currentPoem();
    ASSERT_TRUE(poemCard->takeAway()->learnByHeart());
    ReviewDialog dialog(&state());
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog)); // its keys reach only the active window
    ASSERT_EQ(dialog.dueList()->count(), 1);
    EXPECT_FALSE(dialog.dueList()->accessibleName().isEmpty());
    EXPECT_EQ(dialog.titleText(), poem->titleSc);
    const QStringList masked = dialog.shownLines();
    ASSERT_EQ(masked.size(), poem->linesSc.size());
    EXPECT_EQ(masked.first(), RecitationMask::maskedLine(poem->linesSc.first(), MaskLevel::EveryOther));
    EXPECT_NE(masked.first(), poem->linesSc.first());
    QTest::keyClick(&dialog, Qt::Key_Space);
    EXPECT_EQ(dialog.shownLines().first(), poem->linesSc.first());
    for (QPushButton *button : dialog.gradeButtons())
        EXPECT_FALSE(button->accessibleName().isEmpty());
    QTest::keyClick(&dialog, Qt::Key_3); // good
    LearningStore store(prefsPath());
    const std::optional<LearningCard> learnt = store.card(poem->id);
    ASSERT_TRUE(learnt);
    EXPECT_EQ(learnt->reviews, 1);
    EXPECT_EQ(learnt->due, _clock.now().date().addDays(1));
    EXPECT_EQ(dialog.dueList()->count(), 0);
    // Tomorrow it is due again, now with all but the first character of each line hidden.
    _clock.advance(24 * 3600 * 1000);
    dialog.reload();
    ASSERT_EQ(dialog.dueList()->count(), 1);
    EXPECT_EQ(dialog.shownLines().first(), RecitationMask::maskedLine(poem->linesSc.first(), MaskLevel::AllButFirst));
}

} // namespace
} // namespace verso
