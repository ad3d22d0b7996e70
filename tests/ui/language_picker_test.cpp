// The language picker sheet on the real shell: filtering on every edit, the follow-system
// entry, the keyboard, and choosing a locale (title, saved choice, a restart).
#include "app/desktop/top_toolbar.h"
#include "app/kit/modal_overlay.h"
#include "app/settings/language_picker.h"
#include "core/state/language_picker_rows.h"
#include "support/qt_printers.h"
#include "support/shell_fixture.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QToolButton>

using namespace verso;

namespace {

class LanguagePickerTest : public test::ShellFixture {
protected:
    // Shows the sheet through the shell and returns the instance the fixture finds on screen. It
    // uses EXPECT rather than ASSERT because gtest's ASSERT macros only compile in functions
    // returning void. A failed lookup therefore returns null, and every caller checks it with its
    // own ASSERT_NE.
    LanguagePicker *openPicker()
    {
        shell().showLanguagePicker();
        LanguagePicker *picker = shown<LanguagePicker>();
        EXPECT_NE(picker, nullptr);
        return picker;
    }
    // Polls for up to 5 s until the shell has no LanguagePicker child left. A single immediate
    // check would not allow for the sheet being removed after the key or click that closed it has
    // been handled.
    bool pickerGone()
    {
        return QTest::qWaitFor([this] { return shell().findChild<LanguagePicker *>() == nullptr; }, 5000);
    }
    // Reads the display text of each row, in model order. A filtered model gives only the entries
    // left visible, and a model with no rows gives an empty list.
    static QStringList names(const LanguagePicker &picker)
    {
        QStringList shown;
        for (int row = 0; row < picker.model()->rowCount(); ++row)
            shown << picker.model()->index(row).data().toString();
        return shown;
    }
};

TEST_F(LanguagePickerTest, RisesFromTheBottomWithTheFilterFocused)
{
    LanguagePicker *picker = openPicker();
    ASSERT_NE(picker, nullptr);
    // The filter field takes keyboard focus as soon as the sheet opens, so typing filters at once.
    EXPECT_EQ(QApplication::focusWidget(), picker->filterField());
    EXPECT_EQ(picker->filterField()->placeholderText(), QStringLiteral("搜索诗词..."));
    // 72 % of the window's height, on its bottom edge once risen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->geometry().bottom() == shell().height() - 1; }, 5000));
    // For example, a shell 800 px tall gives int(576.0) = 576. The truncating cast is what the
    // picker's height must match.
    EXPECT_EQ(picker->height(), int(shell().height() * 0.72));
    // Follow-system first, then every locale; the active one (chosen) is checked.
    const QStringList all = names(*picker);
    // One row per locale plus the follow-system row.
    ASSERT_EQ(all.size(), state().locales().size() + 1);
    EXPECT_EQ(all.first(), QStringLiteral("跟随系统语言（自动）"));
    EXPECT_EQ(all.at(1), QStringLiteral("简体中文"));
    EXPECT_FALSE(picker->model()->index(0).data(LanguagePickerModel::CheckedRole).toBool());
    EXPECT_TRUE(picker->model()->index(1).data(LanguagePickerModel::CheckedRole).toBool());
    // The current row starts on the active locale, not on the follow-system row above it.
    EXPECT_EQ(picker->list()->currentIndex().row(), 1);
    EXPECT_EQ(picker->list()->sizeHintForRow(0), LanguagePickerDelegate::kRowHeight);
}

TEST_F(LanguagePickerTest, FiltersOnEveryEdit)
{
    LanguagePicker *picker = openPicker();
    ASSERT_NE(picker, nullptr);
    // keyClicks appends to the field's text, so each call extends the filter rather than replacing
    // it.
    QTest::keyClicks(picker->filterField(), QStringLiteral("d"));
    EXPECT_TRUE(names(*picker).contains(QStringLiteral("Deutsch")));
    // Any filter text drops the follow-system entry, even when its text would match.
    EXPECT_FALSE(names(*picker).contains(QStringLiteral("跟随系统语言（自动）")));
    QTest::keyClicks(picker->filterField(), QStringLiteral("eu"));
    EXPECT_EQ(names(*picker), QStringList{QStringLiteral("Deutsch")});
    // "deu" plus "x" matches nothing. The list empties but the sheet is not closed.
    QTest::keyClicks(picker->filterField(), QStringLiteral("x"));
    EXPECT_TRUE(names(*picker).isEmpty()); // nothing matches; the sheet stays open
    EXPECT_NE(shown<LanguagePicker>(), nullptr);
    // Clearing the field brings back the full list with follow-system first again.
    picker->filterField()->clear();
    EXPECT_EQ(names(*picker).first(), QStringLiteral("跟随系统语言（自动）"));
    QTest::keyClicks(picker->filterField(), QStringLiteral("zh"));
    // None of these three names contains the letters "zh", so the match looks beyond the displayed
    // name.
    EXPECT_EQ(names(*picker), (QStringList{QStringLiteral("简体中文"), QStringLiteral("繁體中文（台灣）"),
                                          QStringLiteral("繁體中文（香港）")}));
}

TEST_F(LanguagePickerTest, ChoosingDeutschSwitchesAtOnceAndSurvivesARestart)
{
    LanguagePicker *picker = openPicker();
    ASSERT_NE(picker, nullptr);
    const QString before = shell().windowTitle();
    // The toolbar's settings button is found by object name. Its accessible name shows the
    // interface language before and after the choice.
    auto *settings = shell().toolbar()->findChild<QToolButton *>(QStringLiteral("settingsButton"));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->accessibleName(), QStringLiteral("设置"));
    QTest::keyClicks(picker->filterField(), QStringLiteral("deu"));
    // Return in the field chooses the current row, here the only match.
    QTest::keyClick(picker->filterField(), Qt::Key_Return);
    EXPECT_TRUE(pickerGone());
    EXPECT_EQ(state().activeLocale().code, QStringLiteral("de"));
    EXPECT_FALSE(state().followSystemLocale());
    EXPECT_NE(shell().windowTitle(), before);
    EXPECT_TRUE(shell().windowTitle().endsWith(QStringLiteral("— Verso"))) << shell().windowTitle().toStdString();
    // The toolbar speaks German.
    EXPECT_EQ(settings->accessibleName(), QStringLiteral("Einstellungen"));
    EXPECT_EQ(LocalPrefs::loadLocaleCode(), std::optional<QString>(QStringLiteral("de")));

    // A restart: a new state over the same preference file comes back in German.
    HomeState restarted(&_clock);
    QSignalSpy finished(&restarted, &HomeState::loadingFinished);
    restarted._loadData();
    // The count check covers loadingFinished having been emitted during _loadData itself, which a
    // later wait() would never see.
    ASSERT_TRUE(finished.count() == 1 || finished.wait(10000));
    EXPECT_EQ(restarted.activeLocale().code, QStringLiteral("de"));
    EXPECT_FALSE(restarted.followSystemLocale());
}

TEST_F(LanguagePickerTest, KeyboardMovesChoosesAndCloses)
{
    // The detection hook reports fr-CH, so following the system resolves to fr (checked below).
    state().hooks().preferredLanguages = [] { return QStringList{QStringLiteral("fr-CH")}; };
    LanguagePicker *picker = openPicker();
    ASSERT_NE(picker, nullptr);
    QLineEdit *field = picker->filterField();
    // Down moves from row 1 (the active locale) to row 2 while focus stays in the field.
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(picker->list()->currentIndex().row(), 2);
    QTest::keyClick(field, Qt::Key_Up);
    QTest::keyClick(field, Qt::Key_Up);
    // Three Ups go 2 → 1 → 0 → 0: the current row is clamped at the top, not wrapped.
    QTest::keyClick(field, Qt::Key_Up); // stays on the first row
    EXPECT_EQ(picker->list()->currentIndex().row(), 0);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(pickerGone());
    EXPECT_EQ(state().activeLocale().code, QStringLiteral("zh-CN")); // closing chose nothing

    // Follow-system: detected anew, "auto" saved, only that entry checked afterwards.
    picker = openPicker();
    ASSERT_NE(picker, nullptr);
    // From the active locale's row 1, Up reaches the follow-system row 0. Keypad Enter chooses
    // like Return.
    QTest::keyClick(picker->filterField(), Qt::Key_Up);
    QTest::keyClick(picker->filterField(), Qt::Key_Enter);
    EXPECT_TRUE(pickerGone());
    EXPECT_EQ(state().activeLocale().code, QStringLiteral("fr"));
    EXPECT_TRUE(state().followSystemLocale());
    EXPECT_EQ(LocalPrefs::loadLocaleCode(), std::optional<QString>(QStringLiteral("auto")));
    picker = openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->filterField()->placeholderText(), QStringLiteral("Search language..."));
    // Exactly one row is checked, and it is row 0.
    for (int row = 0; row < picker->model()->rowCount(); ++row)
        EXPECT_EQ(picker->model()->index(row).data(LanguagePickerModel::CheckedRole).toBool(), row == 0);
    // Closing the widget directly also removes the sheet from the shell.
    picker->close();
    EXPECT_TRUE(pickerGone());
}

TEST_F(LanguagePickerTest, ClickingAnEntryChoosesIt)
{
    LanguagePicker *picker = openPicker();
    ASSERT_NE(picker, nullptr);
    // Waiting until the sheet has fully risen makes the click land on the row's final position.
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->geometry().bottom() == shell().height() - 1; }, 5000));
    // Typed text, as an input method delivers it.
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("العربية"));
    QCoreApplication::sendEvent(picker->filterField(), &typed);
    QListView *list = picker->list();
    ASSERT_EQ(list->model()->rowCount(), 1);
    // visualRect is in viewport coordinates, so the click goes to the viewport at the centre of
    // the single row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    EXPECT_TRUE(pickerGone());
    EXPECT_EQ(state().activeLocale().code, QStringLiteral("ar"));
    // Choosing Arabic flips the whole shell to right-to-left at once.
    EXPECT_EQ(shell().layoutDirection(), Qt::RightToLeft);
}

} // namespace
