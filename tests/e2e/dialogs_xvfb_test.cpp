// The settings dialog, the language picker and the share dialog end to end: the built
// `verso` against the real verso-service on a real X server (Xvfb, 1366 x 768, no window
// manager), driven as a person would. Controls are found by their accessible names
// (AT-SPI, as a screen reader sees them) and clicked with xdotool; keys are typed with
// xdotool. What the person sees is read back from the X server's frame buffer, the
// window title, the saved PNG (decoded with zbarimg) and a restart over the same home.
#include "support/service_process.h"
#include "support/test_paths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

namespace verso {
namespace {

constexpr int kLimitMs = 30000;
// A start under a full parallel test run can take longer than any single step.
constexpr int kStartLimitMs = 120000;
// Seconds the accessibility helper waits for a control (the tree lags a busy reader).
constexpr int kFindLimitSeconds = 45;

bool waitForLine(QProcess &process, const QString &needle, int limitMs, QString *line = nullptr)
{
    QDeadlineTimer deadline(limitMs);
    while (!deadline.hasExpired()) {
        while (process.canReadLine()) {
            const QString text = QString::fromUtf8(process.readLine()).trimmed();
            if (text.contains(needle)) {
                if (line)
                    *line = text;
                return true;
            }
        }
        if (process.state() == QProcess::NotRunning)
            return false;
        process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
    return false;
}

// The colour at (x, y) of an X frame buffer written by Xvfb -fbdir (XWD layout: a header
// of big-endian 32-bit fields, the colour map, then the pixels); invalid when unreadable.
QColor framePixel(const QString &file, int x, int y)
{
    QFile frame(file);
    if (!frame.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = frame.readAll();
    auto field = [&](int index) {
        return bytes.size() >= (index + 1) * 4 ? qFromBigEndian<quint32>(bytes.constData() + index * 4) : 0u;
    };
    const quint32 headerSize = field(0), bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    const quint32 width = field(4), height = field(5), byteOrder = field(7);
    if (bitsPerPixel != 32 || quint32(x) >= width || quint32(y) >= height)
        return {};
    const qsizetype at = qsizetype(headerSize) + qsizetype(colours) * 12 + qsizetype(y) * bytesPerLine + x * 4;
    if (at + 4 > bytes.size())
        return {};
    const quint32 pixel = byteOrder == 0 ? qFromLittleEndian<quint32>(bytes.constData() + at)
                                         : qFromBigEndian<quint32>(bytes.constData() + at);
    return QColor::fromRgb(QRgb(pixel & 0xFFFFFF));
}

class DialogsXvfbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *tool : {"xdotool", "xwininfo", "dbus-daemon", "zbarimg"})
            ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) << tool;
        ASSERT_TRUE(QFile::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher")));
        ASSERT_TRUE(_service.start()) << _service.errorString().toStdString();
        _xvfb.start(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("1366x768x24"), QStringLiteral("-fbdir"), _home.path(),
                     QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QString display;
        _xvfb.setReadChannel(QProcess::StandardOutput);
        ASSERT_TRUE(waitForLine(_xvfb, QString(), kLimitMs, &display));
        _environment = QProcessEnvironment::systemEnvironment();
        _environment.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + display);
        _environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), _home.path());
        _environment.insert(QStringLiteral("VERSO_HOME_ROOT"), _home.filePath(QStringLiteral("home")));
        _environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en_US"));
        _environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
        _environment.insert(QStringLiteral("VERSO_PLATFORM_BRIGHTNESS"), QStringLiteral("light"));
        _environment.remove(QStringLiteral("LC_ALL"));
        _environment.remove(QStringLiteral("VERSO_SCREENSHOT"));
        _environment.remove(QStringLiteral("VERSO_DATA_DIR"));
        // The share facility falls back to xdg-open on the folder: a stand-in records it.
        const QString bin = _home.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        QFile opener(bin + QStringLiteral("/xdg-open"));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$(dirname \"$0\")/opened\"\n");
        opener.close();
        opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        _environment.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + _environment.value(QStringLiteral("PATH")));

        // A private session bus with the accessibility bus on it.
        _bus.setProcessEnvironment(_environment);
        _bus.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QString address;
        _bus.setReadChannel(QProcess::StandardOutput);
        ASSERT_TRUE(waitForLine(_bus, QStringLiteral("unix:"), kLimitMs, &address));
        _environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        _atspi.setProcessEnvironment(_environment);
        _atspi.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {QStringLiteral("--launch-immediately")});
        ASSERT_TRUE(_atspi.waitForStarted());
        _environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        _environment.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
        _environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        _environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("verso.runner.info=true"));
    }

    void TearDown() override
    {
        stopVerso();
        for (QProcess *process : {&_atspi, &_bus, &_xvfb}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(kLimitMs))
                    process->kill();
                process->waitForFinished();
            }
        }
    }

    // Starts the reader and waits for its first poem; returns the window's title.
    QString startVerso()
    {
        _verso.setProcessEnvironment(_environment);
        _verso.setReadChannel(QProcess::StandardError);
        _verso.start(test::buildPath(QStringLiteral("verso")),
                     {QStringLiteral("--service-url=") + _service.baseUrlText()});
        QString line;
        if (!waitForLine(_verso, QStringLiteral("Window title:"), kStartLimitMs, &line))
            return {};
        return line.mid(line.indexOf(QStringLiteral("Window title:")) + 13).trimmed();
    }
    // Preferences are written as they change, so ending the process keeps them.
    void stopVerso()
    {
        if (_verso.state() == QProcess::NotRunning)
            return;
        _verso.terminate();
        if (!_verso.waitForFinished(kLimitMs))
            _verso.kill();
        _verso.waitForFinished();
    }
    QString run(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
    {
        QProcess tool;
        tool.setProcessEnvironment(_environment);
        tool.start(program, arguments);
        // Longer than the accessibility helper's own limit.
        if (!tool.waitForFinished(kStartLimitMs))
            return {};
        if (exitCode)
            *exitCode = tool.exitCode();
        return QString::fromUtf8(tool.readAllStandardOutput());
    }

    // The reader's main window in root coordinates.
    QRect windowRect()
    {
        QString id;
        const bool shown = QTest::qWaitFor([&] {
            id = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--pid"), QString::number(_verso.processId())})
                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                     .value(0);
            return !id.isEmpty();
        }, kLimitMs);
        if (!shown)
            return {};
        const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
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
    QStringList accessibleArguments(const QString &mode, In scope, const QStringList &names)
    {
        QStringList arguments{test::sourcePath(QStringLiteral("tests/e2e/support/accessible_centre.py"))};
        if (!mode.isEmpty())
            arguments << mode;
        if (scope == In::dialog)
            arguments << QStringLiteral("--in-dialog");
        return arguments << QString::number(_verso.processId()) << QString::number(kFindLimitSeconds) << names;
    }
    // The centre of the showing control a screen reader knows by one of `names` (a name
    // ending in "*" is a prefix); with `checked`, once it reports the checked state.
    std::optional<QPoint> find(const QStringList &names, In scope = In::reader, bool checked = false)
    {
        const QStringList point =
            run(QStringLiteral("/usr/bin/python3"),
                accessibleArguments(checked ? QStringLiteral("--checked") : QString(), scope, names))
                .split(QLatin1Char(' '));
        if (point.size() != 2)
            return std::nullopt;
        return QPoint(point.at(0).trimmed().toInt(), point.at(1).trimmed().toInt());
    }
    bool checked(const QStringList &names) { return find(names, In::dialog, true).has_value(); }
    bool gone(const QStringList &names, In scope = In::reader)
    {
        int code = 1;
        run(QStringLiteral("/usr/bin/python3"), accessibleArguments(QStringLiteral("--gone"), scope, names), &code);
        return code == 0;
    }
    bool click(const QStringList &names, In scope = In::reader)
    {
        const std::optional<QPoint> point = find(names, scope);
        if (!point)
            return false;
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(point->x()),
                                        QString::number(point->y()), QStringLiteral("click"), QStringLiteral("1")});
        return true;
    }
    // Turns the mouse wheel down over `at`.
    void wheelDown(const QPoint &at, int notches)
    {
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                        QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(notches),
                                        QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("5")});
    }
    void keys(const QStringList &names)
    {
        run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} + names);
    }
    void type(const QString &text)
    {
        run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"), text});
    }
    // The lightness of the window's background near its bottom trailing corner (the
    // workspace, outside every card).
    int backgroundLightness()
    {
        const QRect window = windowRect();
        return framePixel(_home.filePath(QStringLiteral("Xvfb_screen0")), window.right() - 4, window.bottom() - 4)
            .lightness();
    }

    test::ServiceProcess _service;
    QTemporaryDir _home;
    QProcess _xvfb, _bus, _atspi, _verso;
    QProcessEnvironment _environment;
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return backgroundLightness() < 60; }, kLimitMs)) << backgroundLightness();

    stopVerso();
    ASSERT_FALSE(startVerso().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return backgroundLightness() < 60; }, kLimitMs)) << "dark after the restart";
    ASSERT_TRUE(click({QStringLiteral("Settings")}));
    EXPECT_TRUE(checked({QStringLiteral("Dark")}));
    EXPECT_TRUE(checked({QStringLiteral("晓曼 Cantonese")}));
    // Light brings the light skin back; Done closes the dialog too.
    ASSERT_TRUE(click({QStringLiteral("Light")}, In::dialog));
    EXPECT_TRUE(checked({QStringLiteral("Rice Paper")}));
    ASSERT_TRUE(click({QStringLiteral("Done")}, In::dialog));
    EXPECT_TRUE(gone({QStringLiteral("Done")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return backgroundLightness() > 160; }, kLimitMs));
}

TEST_F(DialogsXvfbTest, LanguagePickerSwitchesTheInterfaceFromTheKeyboardAndToRightToLeft)
{
    ASSERT_FALSE(startVerso().isEmpty());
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
    // (The window title can read the same: the built-in tables have no German era names.)
    EXPECT_TRUE(find({QStringLiteral("Einstellungen")}).has_value()) << "the toolbar does not speak German";
    EXPECT_TRUE(gone({QStringLiteral("Deutsch*")}, In::dialog)) << "the picker stays open";

    // A restart comes back in German.
    stopVerso();
    ASSERT_FALSE(startVerso().isEmpty());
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
    }, kLimitMs)) << "the toolbar is not mirrored";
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
    const QDir shares(_home.filePath(QStringLiteral("home/documents/Verso_Shares")));
    QStringList files;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        files = shares.entryList({QStringLiteral("*.png")}, QDir::Files);
        return !files.isEmpty();
    }, kLimitMs)) << "no PNG in " << shares.path().toStdString();
    ASSERT_EQ(files.size(), 1);
    const QString png = shares.filePath(files.first());
    EXPECT_TRUE(files.first().endsWith(QStringLiteral("_en_xFacebook.png"))) << files.first().toStdString();
    // The status line names the file once the save is through.
    EXPECT_TRUE(find({QStringLiteral("已保存至本地并调用系统分享：*")}, In::dialog).has_value());
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_NEAR(double(image.width()) / image.height(), 16.0 / 9.0, 0.02);

    const QString decoded =
        run(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), png}).trimmed();
    EXPECT_TRUE(decoded.startsWith(linkPrefix)) << decoded.toStdString();
    EXPECT_TRUE(decoded.endsWith(QLatin1Char('/')));
    // The link leads to the poem's page on the service.
    const test::HttpReply page = test::httpGet(QUrl(decoded));
    EXPECT_EQ(page.status, 200) << decoded.toStdString();
    // The share facility opened the folder (no file manager on this bus).
    QFile opened(_home.filePath(QStringLiteral("bin/opened")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.exists(); }, kLimitMs));
    // Escape closes the dialog.
    keys({QStringLiteral("Escape")});
    EXPECT_TRUE(gone({QStringLiteral("qr code")}));
}

} // namespace
} // namespace verso
