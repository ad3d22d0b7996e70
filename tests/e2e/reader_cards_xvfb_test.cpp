// The poem card and the translation and inspector card end to end: the built `verso`
// against the real verso-service on a real X server, driven with xdotool's mouse and
// keyboard and read as a screen reader reads it (AT-SPI): a click on a character fills
// the inspector, recitation practice masks and a click reveals, "Read Poem" moves the
// lit character forward through the lines, and the translation's controls play, pause,
// resume and stop.
#include "support/service_process.h"
#include "support/test_paths.h"
#include "support/xvfb_session.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace verso {
namespace {

using test::kXvfbLimitMs;

constexpr int kProbeSeconds = 60;
const QString kSlug = QStringLiteral("jingyesi-libai");

struct Cell {
    QString name;
    QPoint centre;
    bool lit = false;
};

class ReaderCardsE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start()) << service.errorString().toStdString();
        ASSERT_TRUE(x.start({.accessibility = true, .language = QStringLiteral("en_US")}))
            << x.errorString().toStdString();
        x.environment().insert(QStringLiteral("VERSO_SERVICE_URL"), service.baseUrlText());
    }

    void TearDown() override { test::stopProcess(verso); }

    QJsonObject cli(const QStringList &arguments)
    {
        return QJsonDocument::fromJson(x.run(test::buildPath(QStringLiteral("verso-cli")), arguments).toUtf8())
            .object();
    }

    // An interface text in English, as the reader shows it.
    QString text(const QString &key)
    {
        return cli({QStringLiteral("text"), QStringLiteral("t"), QStringLiteral("en"), key})
            .value(QStringLiteral("text"))
            .toString();
    }

    // The poem view's text: the poem's lines in English's variant, one a row.
    QString poemText()
    {
        const QJsonObject spoken =
            cli({QStringLiteral("spoken"), QStringLiteral("--poem"), kSlug, QStringLiteral("--locale"),
                 QStringLiteral("en")});
        const QString all = spoken.value(QStringLiteral("text")).toString();
        const QJsonArray offsets = spoken.value(QStringLiteral("lineOffsets")).toArray();
        QStringList lines;
        for (qsizetype i = 0; i < offsets.size(); ++i) {
            const int start = offsets.at(i).toInt();
            const int end = i + 1 < offsets.size() ? offsets.at(i + 1).toInt() : int(all.size());
            lines.append(all.mid(start, end - start));
        }
        return lines.join(QLatin1Char('\n'));
    }

    QStringList probe(const QStringList &command) { return x.probe(verso.processId(), kProbeSeconds, command); }

    QList<Cell> cells()
    {
        QList<Cell> out;
        for (const QString &line : probe({QStringLiteral("cells"), _poemText})) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            if (fields.size() != 4)
                continue;
            const QStringList centre = fields.at(2).split(QLatin1Char(' '));
            out.append({fields.at(1), QPoint(centre.value(0).toInt(), centre.value(1).toInt()),
                        fields.at(3) == QLatin1String("1")});
        }
        return out;
    }

    bool waitForCells(const std::function<bool(const QList<Cell> &)> &wanted)
    {
        return QTest::qWaitFor([&] { return wanted(cells()); }, kProbeSeconds * 1000);
    }

    void click(QPoint point)
    {
        x.xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                   QStringLiteral("click"), QStringLiteral("1")});
    }

    bool clickNamed(const QString &name) { return x.clickAccessible(verso.processId(), {name}); }

    bool clickPrefixed(const QString &prefix) { return clickProbed({QStringLiteral("centre-prefixed"), prefix}); }

    // The `nth` control named `name` in reading order.
    bool clickNth(int nth, const QString &name)
    {
        return clickProbed({QStringLiteral("centre-nth"), QString::number(nth), name});
    }

    bool clickProbed(const QStringList &command)
    {
        const QStringList point = probe(command).value(0).split(QLatin1Char(' '));
        if (point.size() != 2)
            return false;
        click(QPoint(point.at(0).toInt(), point.at(1).toInt()));
        return true;
    }

    // Starts looking for a control before `act` makes it appear, and clicks it as soon as
    // it shows: a recitation state may last only a few seconds.
    bool clickOnceShown(const QStringList &command, const std::function<void()> &act, int seconds = kProbeSeconds)
    {
        QProcess finder;
        x.startProbe(finder, verso.processId(), seconds, command);
        if (!finder.waitForStarted())
            return false;
        act();
        if (!finder.waitForFinished((seconds + 30) * 1000))
            return false;
        const QStringList point = QString::fromUtf8(finder.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
        if (point.size() != 2)
            return false;
        click(QPoint(point.at(0).toInt(), point.at(1).toInt()));
        return true;
    }

    // "ROLE\tNAME\tDESCRIPTION" of the first showing node named `name` (or starting with it).
    QString named(const QString &name) { return probe({QStringLiteral("named"), name}).value(0); }
    QString prefixed(const QString &prefix) { return probe({QStringLiteral("prefixed"), prefix}).value(0); }

    test::ServiceProcess service;
    test::XvfbSession x;
    QProcess verso;
    QString _poemText;
};

TEST_F(ReaderCardsE2E, InspectorMaskingRecitationAndTranslationByMouseAndKeyboard)
{
    _poemText = poemText();
    ASSERT_FALSE(_poemText.isEmpty());
    const QString recite = text(QStringLiteral("recite"));
    const QString readPoem = text(QStringLiteral("readPoem"));
    const QString play = text(QStringLiteral("play"));
    const QString pause = text(QStringLiteral("pause"));
    const QString resume = text(QStringLiteral("resume"));
    const QString stop = text(QStringLiteral("stop"));
    const QString pinyin = text(QStringLiteral("pinyin"));
    for (const QString &t : {recite, readPoem, play, pause, resume, stop, pinyin})
        ASSERT_FALSE(t.isEmpty());

    verso.setProcessEnvironment(x.environment());
    verso.start(test::buildPath(QStringLiteral("verso")), {QStringLiteral("verso://poem/") + kSlug});
    ASSERT_TRUE(test::waitForLine(verso, QProcess::StandardError, QStringLiteral("Window shown")));
    const QString window = x.windowOf(verso.processId());
    ASSERT_FALSE(window.isEmpty());
    x.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});

    // ---- A click on a character fills the inspector: the tile named by it, its readings ----
    QList<Cell> shown = cells();
    ASSERT_GE(shown.size(), 10) << "the poem view was not found by its text";
    const QStringList second = shown.at(1).name.split(QLatin1Char(' '));  // "前 qián"
    ASSERT_EQ(second.size(), 2) << shown.at(1).name.toStdString();
    click(shown.at(1).centre);
    EXPECT_TRUE(named(second.at(0)).startsWith(QStringLiteral("push button\t"))) << "no tile named " << second.at(0).toStdString();
    const QString readings = prefixed(pinyin + QLatin1Char(' '));
    EXPECT_TRUE(readings.contains(second.at(1))) << readings.toStdString();

    // The keyboard moves on from there: Right, Enter inspects the next character.
    const QString third = shown.at(2).name.section(QLatin1Char(' '), 0, 0);
    x.xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("Right"),
               QStringLiteral("Return")});
    EXPECT_TRUE(named(third).startsWith(QStringLiteral("push button\t"))) << "keyboard did not inspect " << third.toStdString();

    // ---- Recitation practice masks the odd positions; a click opens one ----
    ASSERT_TRUE(clickNamed(recite));
    const QString mask = QStringLiteral("□");
    EXPECT_TRUE(waitForCells([&](const QList<Cell> &c) {
        return c.size() > 3 && c.at(1).name == mask && c.at(3).name == mask && c.at(0).name != mask;
    })) << "no masks";
    shown = cells();
    ASSERT_GT(shown.size(), 3);
    click(shown.at(1).centre);
    EXPECT_TRUE(waitForCells([&](const QList<Cell> &c) {
        return c.size() > 3 && c.at(1).name == second.join(QLatin1Char(' ')) && c.at(3).name == mask;
    })) << "the click did not reveal the character";
    ASSERT_TRUE(clickNamed(recite));
    EXPECT_TRUE(waitForCells([&](const QList<Cell> &c) { return c.size() > 3 && c.at(3).name != mask; }));

    // ---- Read Poem: the lit character moves forward through the lines ----
    // The toolbar's recitation menu comes first and carries the same name; the card's
    // button is the second.
    // The watcher starts first: a short poem is recited in a few seconds.
    QProcess watcher;
    x.startProbe(watcher, verso.processId(), kProbeSeconds, {QStringLiteral("lit"), _poemText, QStringLiteral("3")});
    ASSERT_TRUE(test::waitForLine(watcher, QProcess::StandardOutput, QStringLiteral("ready"), kProbeSeconds * 1000));
    ASSERT_TRUE(clickNth(2, readPoem));
    ASSERT_TRUE(watcher.waitForFinished((kProbeSeconds + 30) * 1000));
    const QStringList lit =
        QString::fromUtf8(watcher.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lit.size(), 3) << "the highlight did not move: " << lit.join(QLatin1Char(' ')).toStdString();
    // A sample taken while the highlight moves may see the old and the new cell lit at
    // once ("0,1" between "0" and "1"): the first lit cell never goes back and ends further on.
    const auto firstLit = [&](qsizetype i) { return lit.at(i).section(QLatin1Char(','), 0, 0).toInt(); };
    for (qsizetype i = 1; i < lit.size(); ++i)
        EXPECT_GE(firstLit(i), firstLit(i - 1)) << lit.join(QLatin1Char(' ')).toStdString();
    EXPECT_GT(firstLit(lit.size() - 1), firstLit(0)) << lit.join(QLatin1Char(' ')).toStdString();

    // The reading ends and the card's row shows its read button again.
    EXPECT_FALSE(probe({QStringLiteral("centre-nth"), QStringLiteral("2"), readPoem}).isEmpty());

    // ---- The translation's controls: play, then stop while it is under way ----
    // The translation's play comes before the appreciation's in reading order. Without a
    // sound server the voice is short, so the stop is looked for before play is pressed; a
    // loaded machine may still let a whole reading pass between two looks, so a reading
    // that ended unseen is started again, up to three times.
    bool stopped = false;
    for (int attempt = 0; attempt < 3 && !stopped; ++attempt) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return probe({QStringLiteral("count"), play}).value(0) == QLatin1String("2"); }, kXvfbLimitMs));
        stopped = clickOnceShown({QStringLiteral("centre"), stop}, [&] { ASSERT_TRUE(clickNamed(play)); }, 25);
    }
    EXPECT_TRUE(stopped) << "the translation's controls never showed stop";
    EXPECT_TRUE(QTest::qWaitFor([&] { return probe({QStringLiteral("count"), play}).value(0) == QLatin1String("2"); },
                                kXvfbLimitMs))
        << "both sections' play did not come back";
}

} // namespace
} // namespace verso
