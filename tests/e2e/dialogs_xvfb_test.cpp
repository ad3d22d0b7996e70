// The settings dialog, the language picker and the share dialog end to end: the built
// `verso` against the real verso-service on a real X server (Xvfb, 1366 x 768, no window
// manager), driven as a person would. Controls are found by their accessible names
// (AT-SPI, as a screen reader sees them) and clicked with xdotool; keys are typed with
// xdotool. What the person sees is read back from the X server's frame buffer, the
// window title, the saved PNG (decoded with zbarimg) and a restart over the same home.
#include "support/service_process.h"
#include "support/test_paths.h"
#include "support/xvfb_session.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace verso {
namespace {

using test::kXvfbLimitMs;
// A start under a full parallel test run can take longer than any single step.
constexpr int kStartLimitMs = 120000;
// Seconds the accessibility probe waits for a control (the tree lags a busy reader).
constexpr int kFindLimitSeconds = 45;

class DialogsXvfbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *tool : {"xwininfo", "zbarimg"})
            ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) << tool;
        ASSERT_TRUE(_service.start()) << _service.errorString().toStdString();
        ASSERT_TRUE(_x.start({.accessibility = true, .language = QStringLiteral("en_US"), .frameBuffer = true}))
            << _x.errorString().toStdString();
        _x.environment().insert(QStringLiteral("VERSO_PLATFORM_BRIGHTNESS"), QStringLiteral("light"));
        // The share facility falls back to xdg-open on the folder: a stand-in records it.
        ASSERT_TRUE(_x.addStandIn(QStringLiteral("xdg-open"),
                                  "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$(dirname \"$0\")/opened\"\n"));
    }

    void TearDown() override { test::stopProcess(_verso); }

    // Starts the reader and waits for its first poem; returns the window's title.
    QString startVerso()
    {
        _verso.setProcessEnvironment(_x.environment());
        _verso.start(test::buildPath(QStringLiteral("verso")),
                     {QStringLiteral("--service-url=") + _service.baseUrlText()});
        QString line;
        if (!test::waitForLine(_verso, QProcess::StandardError, QStringLiteral("Window title:"), kStartLimitMs,
                               &line))
            return {};
        return line.mid(line.indexOf(QStringLiteral("Window title:")) + 13).trimmed();
    }
    // Preferences are written as they change, so ending the process keeps them.
    void stopVerso() { test::stopProcess(_verso); }

    // The reader's main window in root coordinates.
    QRect windowRect()
    {
        const QString id = _x.windowOf(_verso.processId());
        if (id.isEmpty())
            return {};
        const QString info = _x.run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
        auto number = [&](const char *label) {
            const QRegularExpressionMatch m =
                QRegularExpression(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)")).match(info);
            return m.hasMatch() ? m.captured(1).toInt() : -1;
        };
        return {number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height")};
    }

    // Where a control is looked for: anywhere in the reader, or in its topmost dialog only
    // (the toolbar behind the settings holds chips of the same names as the swatches).
    enum class In { reader, dialog };
    QStringList probe(const QString &command, In scope, bool checked, const QStringList &names)
    {
        QStringList arguments{command};
        if (checked)
            arguments << QStringLiteral("--checked");
        if (scope == In::dialog)
            arguments << QStringLiteral("--in-dialog");
        return _x.probe(_verso.processId(), kFindLimitSeconds, arguments + names);
    }
    // The centre of the showing control a screen reader knows by one of `names` (a name
    // ending in "*" is a prefix); with `checked`, once it reports the checked state.
    std::optional<QPoint> find(const QStringList &names, In scope = In::reader, bool checked = false)
    {
        const QStringList point = probe(QStringLiteral("centre"), scope, checked, names).value(0).split(QLatin1Char(' '));
        if (point.size() != 2)
            return std::nullopt;
        return QPoint(point.at(0).toInt(), point.at(1).toInt());
    }
    bool checked(const QStringList &names) { return find(names, In::dialog, true).has_value(); }
    bool gone(const QStringList &names, In scope = In::reader)
    {
        return probe(QStringLiteral("gone"), scope, false, names).value(0) == QLatin1String("gone");
    }
    bool click(const QStringList &names, In scope = In::reader)
    {
        const std::optional<QPoint> point = find(names, scope);
        if (!point)
            return false;
        _x.xdotool({QStringLiteral("mousemove"), QString::number(point->x()), QString::number(point->y()),
                    QStringLiteral("click"), QStringLiteral("1")});
        return true;
    }
    // Turns the mouse wheel down over `at`.
    void wheelDown(const QPoint &at, int notches)
    {
        _x.xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                    QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(notches),
                    QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("5")});
    }
    void keys(const QStringList &names)
    {
        _x.xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} + names);
    }
    void type(const QString &text)
    {
        _x.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"), text});
    }
    // The lightness of the window's background near its bottom trailing corner (the
    // workspace, outside every card); -1 when the frame buffer cannot be read.
    int backgroundLightness()
    {
        const QRect window = windowRect();
        const std::optional<quint32> pixel = _x.framePixel(QPoint(window.right() - 4, window.bottom() - 4));
        return pixel ? QColor::fromRgb(QRgb(*pixel)).lightness() : -1;
    }

    static bool isDark(int lightness) { return lightness >= 0 && lightness < 60; }

    test::ServiceProcess _service;
    test::XvfbSession _x;
    QProcess _verso;
};

TEST_F(DialogsXvfbTest, SettingsFromTheGearChangeTheSkinAndVoiceAndKeepThemAfterARestart)
{
    ASSERT_FALSE(startVerso().isEmpty());
    ASSERT_GT(backgroundLightness(), 160) << "a fresh start is light";

    ASSERT_TRUE(click({QStringLiteral("Settings")}));
    ASSERT_TRUE(find({QStringLiteral("Light")}, In::dialog).has_value()) << "no settings dialog";
    // Ink Ash is the dark appearance: the segments follow at once.
    ASSERT_TRUE(click({QStringLiteral("Ink Ash")}, In::dialog));
    EXPECT_TRUE(checked({QStringLiteral("Dark")}));
    EXPECT_TRUE(checked({QStringLiteral("Ink Ash")}));
    // The Cantonese voice, further down: the wheel scrolls the dialog's body to it.
    wheelDown(*find({QStringLiteral("Ink Ash")}, In::dialog), 15);
    ASSERT_TRUE(click({QStringLiteral("晓曼 Cantonese")}, In::dialog));
    EXPECT_TRUE(checked({QStringLiteral("晓曼 Cantonese")}));
    // Escape closes the dialog; the window behind it is dark now.
    keys({QStringLiteral("Escape")});
    EXPECT_TRUE(gone({QStringLiteral("Done")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return isDark(backgroundLightness()); }, kXvfbLimitMs)) << backgroundLightness();

    stopVerso();
    ASSERT_FALSE(startVerso().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return isDark(backgroundLightness()); }, kXvfbLimitMs)) << "dark after the restart";
    ASSERT_TRUE(click({QStringLiteral("Settings")}));
    EXPECT_TRUE(checked({QStringLiteral("Dark")}));
    EXPECT_TRUE(checked({QStringLiteral("晓曼 Cantonese")}));
    // Light brings the light skin back; Done closes the dialog too.
    ASSERT_TRUE(click({QStringLiteral("Light")}, In::dialog));
    EXPECT_TRUE(checked({QStringLiteral("Rice Paper")}));
    ASSERT_TRUE(click({QStringLiteral("Done")}, In::dialog));
    EXPECT_TRUE(gone({QStringLiteral("Done")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return backgroundLightness() > 160; }, kXvfbLimitMs));
}

TEST_F(DialogsXvfbTest, LanguagePickerSwitchesTheInterfaceFromTheKeyboardAndToRightToLeft)
{
    const QString englishTitle = startVerso();
    ASSERT_FALSE(englishTitle.isEmpty());
    const QRect window = windowRect();
    const std::optional<QPoint> mini = find({QStringLiteral("Mini Window")});
    ASSERT_TRUE(mini.has_value());
    EXPECT_GT(mini->x(), window.center().x()) << "the mini button ends the toolbar on the right";

    ASSERT_TRUE(click({QStringLiteral("Display Language:*")}));
    // The filter has the focus: typing filters, Enter chooses the first entry.
    ASSERT_TRUE(find({QStringLiteral("Follow System Language (Auto)")}, In::dialog).has_value()) << "no picker";
    type(QStringLiteral("deu"));
    ASSERT_TRUE(find({QStringLiteral("Deutsch*")}, In::dialog).has_value());
    EXPECT_TRUE(gone({QStringLiteral("Follow System Language (Auto)")}, In::dialog));
    keys({QStringLiteral("Return")});
    EXPECT_TRUE(find({QStringLiteral("Einstellungen")}).has_value()) << "the toolbar does not speak German";
    EXPECT_TRUE(gone({QStringLiteral("Deutsch*")}, In::dialog)) << "the picker stays open";

    // A restart comes back in German, the window title too (era and form labels).
    stopVerso();
    const QString germanTitle = startVerso();
    ASSERT_FALSE(germanTitle.isEmpty());
    EXPECT_NE(germanTitle, englishTitle);
    EXPECT_TRUE(find({QStringLiteral("Einstellungen")}).has_value());

    // Arabic: the picker again, by mouse on the entry; the layout turns right to left.
    ASSERT_TRUE(click({QStringLiteral("Anzeigesprache:*")}));
    // The sheet is up (its current entry in view) before anything is typed into it.
    ASSERT_TRUE(find({QStringLiteral("Deutsch*")}, In::dialog).has_value()) << "no picker";
    type(QStringLiteral("ar"));
    ASSERT_TRUE(click({QStringLiteral("العربية*")}, In::dialog));
    EXPECT_TRUE(gone({QStringLiteral("Einstellungen")})) << "still German";
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const std::optional<QPoint> moved = find({QStringLiteral("Mini Window")});
        return moved && moved->x() < window.center().x();
    }, kXvfbLimitMs)) << "the toolbar is not mirrored";
}

TEST_F(DialogsXvfbTest, ShareDialogSavesAPosterWhoseCodeLeadsToThePoem)
{
    ASSERT_FALSE(startVerso().isEmpty());
    ASSERT_TRUE(click({QStringLiteral("Share Card")}));
    ASSERT_TRUE(find({QStringLiteral("qr code")}, In::dialog).has_value()) << "no share dialog";
    // Landscape on the dark template.
    ASSERT_TRUE(click({QStringLiteral("16:9")}, In::dialog));
    EXPECT_TRUE(checked({QStringLiteral("16:9")}));
    ASSERT_TRUE(click({QStringLiteral("Obsidian Gold")}, In::dialog));
    EXPECT_TRUE(checked({QStringLiteral("Obsidian Gold")}));
    const QString linkPrefix = _service.baseUrlText() + QStringLiteral("/en/poems/");
    ASSERT_TRUE(find({linkPrefix + QLatin1Char('*')}, In::dialog).has_value())
        << "the link row does not lead to the service";

    ASSERT_TRUE(click({QStringLiteral("Save / Share PNG")}, In::dialog));
    const QDir shares(_x.homePath() + QStringLiteral("/documents/Verso_Shares"));
    QStringList files;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        files = shares.entryList({QStringLiteral("*.png")}, QDir::Files);
        return !files.isEmpty();
    }, kXvfbLimitMs)) << "no PNG in " << shares.path().toStdString();
    ASSERT_EQ(files.size(), 1);
    const QString png = shares.filePath(files.first());
    EXPECT_TRUE(files.first().endsWith(QStringLiteral("_en_xFacebook.png"))) << files.first().toStdString();
    // The status line names the file once the save is through.
    EXPECT_TRUE(find({QStringLiteral("已保存至本地并调用系统分享：*")}, In::dialog).has_value());
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_NEAR(double(image.width()) / image.height(), 16.0 / 9.0, 0.02);

    const QString decoded =
        _x.run(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), png}).trimmed();
    EXPECT_TRUE(decoded.startsWith(linkPrefix)) << decoded.toStdString();
    EXPECT_TRUE(decoded.endsWith(QLatin1Char('/')));
    // The link leads to the poem's page on the service.
    const test::HttpReply page = test::httpGet(QUrl(decoded));
    EXPECT_EQ(page.status, 200) << decoded.toStdString();
    // The share facility opened the folder (no file manager on this bus).
    QFile opened(_x.standInFolder() + QStringLiteral("/opened"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.exists(); }, kXvfbLimitMs));
    // Escape closes the dialog.
    keys({QStringLiteral("Escape")});
    EXPECT_TRUE(gone({QStringLiteral("qr code")}));
}

} // namespace
} // namespace verso
