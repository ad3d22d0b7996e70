// verso-cli export-card, run as a user would: the poster without a display, its size and
// pixel ratio, and a QR code that an ordinary reader decodes to the printed link.
#include "support/cli_process.h"
#include "support/qt_printers.h"

#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace verso::test;

namespace {

// Passed to every run in the render test; each expected link starts with this host and port, so
// the printed URL and the QR payload are both built from it.
const QString kService = QStringLiteral("--service-url=http://127.0.0.1:8765");

// Decodes with the external zbarimg reader; --raw prints only the payload, and trimmed() drops its
// trailing newline. If the process fails to finish within 60 seconds or never starts, the result
// is empty, so the comparison fails instead of hanging.
QString decodeQr(const QString &pngPath)
{
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), pngPath});
    if (!zbar.waitForFinished(60000))
        return {};
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

TEST(CliExportCard, RendersThePosterWithAReadableLink)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char *name;
        QStringList args;
        // A zero aspect picks the long-scroll checks below instead of a fixed width-to-height
        // ratio.
        double aspect; // 0: a long scroll
        const char *url;
    } cases[] = {
        {"short, default preset", {"--poem", "jingyesi-libai", "--locale", "zh-CN"}, 0.75,
         "http://127.0.0.1:8765/zh-cn/poems/jingyesi-libai/"},
        {"landscape, dark", {"--poem", "jingyesi-libai", "--locale", "en", "--preset", "xFacebook", "--template",
                             "obsidianGold", "--cangjie", "on"},
         16.0 / 9.0, "http://127.0.0.1:8765/en/poems/jingyesi-libai/"},
        {"story, right to left", {"--poem", "jingyesi-libai", "--locale", "ar", "--preset", "tiktokDouyin",
                                  "--skin", "inkAsh", "--phonetic", "off"},
         0.5625, "http://127.0.0.1:8765/ar/poems/jingyesi-libai/"},
        {"long scroll by id", {"--poem", "tang300-bc9d01b6", "--locale", "zh-HK", "--quick", "on"}, 0,
         "http://127.0.0.1:8765/zh-hk/poems/pipaxing-baijuyi/"},
    };
    // Numbers the output files so that each case writes its own PNG and cannot pass by reading a
    // file left by an earlier case.
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = dir.filePath(QStringLiteral("card%1.png").arg(index++));
        const CliRun run = runCli(QStringList{QStringLiteral("export-card"), kService} << c.args
                                  << QStringLiteral("--out") << out);
        // Stops the test if the command failed, printing its stderr, since every later check reads
        // the JSON or the PNG.
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QJsonObject json = run.json();
        EXPECT_EQ(json.value(QStringLiteral("file")).toString(), out);
        EXPECT_EQ(json.value(QStringLiteral("url")).toString(), QLatin1String(c.url));
        const QImage image(out);
        ASSERT_FALSE(image.isNull());
        // The size reported in the JSON must match the pixels actually written to the file.
        EXPECT_EQ(image.width(), json.value(QStringLiteral("width")).toInt());
        EXPECT_EQ(image.height(), json.value(QStringLiteral("height")).toInt());
        const double ratio = json.value(QStringLiteral("ratio")).toDouble();
        // Fixed presets must hit their aspect within 0.01 (16/9 is about 1.778) and report a pixel
        // ratio of 3.
        if (c.aspect > 0) {
            EXPECT_NEAR(double(image.width()) / image.height(), c.aspect, 0.01);
            EXPECT_EQ(ratio, 3.0);
        } else {
            // A long scroll is 480 logical pixels wide times the reported ratio (a ratio of 2
            // gives 960) and more than three widths tall.
            EXPECT_EQ(image.width(), qRound(480 * ratio));
            EXPECT_GT(image.height(), 3 * image.width());
        }
        // An ordinary QR reader must recover exactly the link that the JSON reports.
        EXPECT_EQ(decodeQr(out), QLatin1String(c.url));
    }
}

TEST(CliExportCard, BadInputIsRefused)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("x.png"));
    // Each list is wrong in a single way: a missing required flag, an unknown poem or locale, an
    // unknown value for one option, an unknown flag, or an output folder that does not exist.
    const QStringList cases[] = {
        {"--poem", "jingyesi-libai", "--locale", "en"},                                      // no --out
        {"--poem", "jingyesi-libai", "--out", out},                                          // no --locale
        {"--poem", "no-such-poem", "--locale", "en", "--out", out},
        {"--poem", "jingyesi-libai", "--locale", "xx", "--out", out},
        {"--poem", "jingyesi-libai", "--locale", "en", "--preset", "square", "--out", out},
        {"--poem", "jingyesi-libai", "--locale", "en", "--template", "neon", "--out", out},
        {"--poem", "jingyesi-libai", "--locale", "en", "--phonetic", "yes", "--out", out},
        {"--poem", "jingyesi-libai", "--locale", "en", "--skin", "paper", "--out", out},
        {"--poem", "jingyesi-libai", "--locale", "en", "--colour", "red", "--out", out},
        {"--poem", "jingyesi-libai", "--locale", "en", "--out", dir.filePath(QStringLiteral("missing/x.png"))},
    };
    for (const QStringList &args : cases) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const CliRun run = runCli(QStringList{QStringLiteral("export-card")} << args);
        // A refusal exits with code 2, prints nothing on stdout and gives a reason on stderr.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_FALSE(run.err.isEmpty());
    }
}

} // namespace
