// The pure rules behind the language picker's rows, the mini window's stepping and its
// play/pause button.
#include "core/state/home_state.h"
#include "core/state/language_picker_rows.h"
#include "core/state/recitation_button.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace verso;

namespace {

// Builds a locale with only its code, native name and app name set; every other field keeps the
// LocaleItem default.
LocaleItem locale(const char *code, const char *nativeName, const char *appName)
{
    LocaleItem item;
    item.code = QString::fromUtf8(code);
    item.nativeName = QString::fromUtf8(nativeName);
    item.appName = QString::fromUtf8(appName);
    return item;
}

// Rows are indexes into this list: 0 is zh-CN, 3 is de and 5 is ar.
const LocaleList kLocales = {
    locale("zh-CN", "简体中文", "墨韵轩"), locale("zh-TW", "繁體中文（台灣）", "墨韻軒"),
    locale("en", "English", "Verso"),   locale("de", "Deutsch", "Verso"),
    locale("fr", "Français", "Verso"),  locale("ar", "العربية", "Verso"),
};

TEST(LanguagePickerRows, FilterByNativeNameCodeOrAppName)
{
    struct Case {
        const char *search;
        QList<int> rows;
    };
    // A blank search, even one of only spaces, lists the follow-system row and then every locale
    // in order. Otherwise the trimmed text is matched case-insensitively against native name, code
    // and app name, and the follow-system row is left out. "verso" finds rows 2 to 5 by app name,
    // and "çais" finds Français inside its native name.
    const Case cases[] = {
        {"", {kFollowSystemRow, 0, 1, 2, 3, 4, 5}},
        {"   ", {kFollowSystemRow, 0, 1, 2, 3, 4, 5}},
        {"deu", {3}},
        {" DEU ", {3}},      // trimmed, any case
        {"zh", {0, 1}},      // by code; no follow-system row while filtering
        {"verso", {2, 3, 4, 5}}, // by app name
        {"墨", {0, 1}},
        {"çais", {4}},
        {"عرب", {5}},
        {"klingon", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(languagePickerRows(kLocales, QString::fromUtf8(c.search)), c.rows);
    }
    // With no locales the follow-system row is still offered.
    EXPECT_EQ(languagePickerRows({}, QString()), QList<int>{kFollowSystemRow});
}

TEST(LanguagePickerRows, CheckMarksFollowSystemOrTheActiveLocaleNeverBoth)
{
    // The last argument says whether the app follows the system. When it is true, only the
    // follow-system row is checked, even though de is active. When it is false, only the row whose
    // code is the active one is checked, and an index outside the list never is.
    EXPECT_TRUE(isCheckedLanguageRow(kLocales, kFollowSystemRow, QStringLiteral("de"), true));
    EXPECT_FALSE(isCheckedLanguageRow(kLocales, 3, QStringLiteral("de"), true));
    EXPECT_FALSE(isCheckedLanguageRow(kLocales, kFollowSystemRow, QStringLiteral("de"), false));
    EXPECT_TRUE(isCheckedLanguageRow(kLocales, 3, QStringLiteral("de"), false));
    EXPECT_FALSE(isCheckedLanguageRow(kLocales, 2, QStringLiteral("de"), false));
    EXPECT_FALSE(isCheckedLanguageRow(kLocales, 99, QStringLiteral("de"), false));
}

TEST(MiniStepping, WrapsAtBothEnds)
{
    struct Case {
        int position, delta, count, expected;
    };
    // Steps wrap around: from 0 back by one in 5 gives 4, and from 4 forward gives 0. With one
    // poem the position stays 0, and with none the result is -1.
    const Case cases[] = {
        {0, -1, 5, 4}, {4, 1, 5, 0}, {2, 1, 5, 3}, {2, -1, 5, 1},
        {0, 1, 1, 0},  {0, -1, 1, 0}, // one poem: both stay on it
        {0, 1, 0, -1}, {0, -1, 0, -1}, // none: nothing to step to
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " + " << c.delta << " of " << c.count);
        EXPECT_EQ(steppedPosition(c.position, c.delta, c.count), c.expected);
    }
}

TEST(RecitationButton, FollowsThePlaybackState)
{
    struct Case {
        PoemPlaybackState state;
        RecitationButtonAction action;
        bool stop;
    };
    // Only playing and paused offer stop; loading shows play, the same as idle.
    const Case cases[] = {
        {PoemPlaybackState::idle, RecitationButtonAction::play, false},
        {PoemPlaybackState::loading, RecitationButtonAction::play, false}, // starts over
        {PoemPlaybackState::playing, RecitationButtonAction::pause, true},
        {PoemPlaybackState::paused, RecitationButtonAction::resume, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(toString(c.state).toStdString());
        EXPECT_EQ(recitationButtonActionFor(c.state), c.action);
        EXPECT_EQ(recitationOffersStop(c.state), c.stop);
    }
}

} // namespace
