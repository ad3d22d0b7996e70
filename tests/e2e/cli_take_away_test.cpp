// Taking the poem away, through the built verso-cli: the plain text of Ctrl+C, the HTML of
// "Copy with readings" (<ruby>, escaped), the printed pages as a PDF whose text layer holds
// the poem (read back with pdftotext and pdfinfo), a worksheet that hides it, and the
// recitation course replayed over a week with its export and import.
#include "support/cli_process.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace verso {
namespace {

// Returns the tool's stdout, or an empty string if it does not finish within 60 s or cannot start,
// so the contains() checks that follow fail instead of hanging.
QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(60000))
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// The text layer maps glyphs that Noto CJK shares with the Kangxi radicals (月, 白) to the
// radical code points; NFKC gives the letters back.
QString withoutSpaces(QString text)
{
    // Strips every whitespace character after NFKC, so a poem line that pdftotext splits across
    // lines or spaces out still matches as one run.
    return text.normalized(QString::NormalizationForm_KC).remove(QRegularExpression(QStringLiteral("\\s")));
}

TEST(CliTakeAway, CopiesPlainTextAndRubyHtml)
{
    const test::CliRun text = test::runCli({QStringLiteral("copy-text"), QStringLiteral("--poem"),
                                            QStringLiteral("jingyesi-libai")});
    ASSERT_EQ(text.exitCode, 0) << text.err.constData();
    // The expected layout is the title, a line holding the author, a blank line, then the poem's
    // lines.
    const QStringList lines = QString::fromUtf8(text.out).split(u'\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.at(0), QStringLiteral("静夜思"));
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral("李白")));
    EXPECT_EQ(lines.at(2), QString());
    // Each printed line holds two clauses, each ending in a comma.
    EXPECT_EQ(lines.at(3), QStringLiteral("床前明月光，疑是地上霜，"));

    const test::CliRun html = test::runCli({QStringLiteral("copy-html"), QStringLiteral("--poem"),
                                            QStringLiteral("jingyesi-libai")});
    ASSERT_EQ(html.exitCode, 0) << html.err.constData();
    const QString page = QString::fromUtf8(html.out);
    // Each character gets its own <ruby>, with the reading in <rt> and the <rp> parentheses shown
    // by readers that do not render ruby.
    EXPECT_TRUE(page.contains(QStringLiteral("<ruby>床<rp>(</rp><rt>chuáng</rt><rp>)</rp></ruby>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<ruby>静<rp>(</rp><rt>jìng</rt><rp>)</rp></ruby>")));
    // Punctuation stays outside any <ruby> and comes right before the next character's element.
    EXPECT_TRUE(page.contains(QStringLiteral("，<ruby>疑")));
    // Cantonese readers get jyutping, in Hong Kong forms.
    const test::CliRun hk = test::runCli({QStringLiteral("copy-html"), QStringLiteral("--poem"),
                                          QStringLiteral("jingyesi-libai"), QStringLiteral("--locale"),
                                          QStringLiteral("zh-HK")});
    // zh-HK gives both the traditional form 靜 and the jyutping reading.
    EXPECT_TRUE(QString::fromUtf8(hk.out).contains(QStringLiteral("<ruby>靜<rp>(</rp><rt>zing6</rt>")));
}

TEST(CliTakeAway, CorpusTextIsEscapedInHtml)
{
    QTemporaryDir dir;
    const QString corpus = dir.filePath(QStringLiteral("corpus.json"));
    QFile file(corpus);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Markup goes into the title, author and line, so escaping is checked in each field the page
    // prints.
    file.write(R"([{"id":"x","slug":"x","titleSc":"<script>明</script>","authorSc":"A&B",)"
               R"("linesSc":["月<img src=x>光"]}])");
    file.close();
    // --corpus replaces the built-in corpus, and the poem is found by its slug x.
    const test::CliRun html = test::runCli({QStringLiteral("copy-html"), QStringLiteral("--poem"), QStringLiteral("x"),
                                            QStringLiteral("--corpus"), corpus});
    ASSERT_EQ(html.exitCode, 0) << html.err.constData();
    const QString page = QString::fromUtf8(html.out);
    // No raw tag survives; the same text appears only in escaped form (&lt;, &amp;).
    EXPECT_FALSE(page.contains(QStringLiteral("<script")));
    EXPECT_FALSE(page.contains(QStringLiteral("<img")));
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;img")));
    EXPECT_TRUE(page.contains(QStringLiteral("A&amp;B")));
}

// The name is both the output file name and the trace label; extra holds the flags added to
// export-pdf; showsLines says whether the poem's lines must be in the text layer.
struct PdfCase {
    const char *name;
    QStringList extra;
    const char *pageSize; // as pdfinfo prints it
    bool showsLines;
};

TEST(CliTakeAway, PdfCarriesThePoemInItsTextLayer)
{
    QTemporaryDir dir;
    // The cases are the default A4, US letter, input codes on, and a blank worksheet that hides
    // the lines but keeps the title.
    const PdfCase cases[] = {
        {"a4", {}, "(A4)", true},
        {"letter", {QStringLiteral("--page"), QStringLiteral("letter")}, "(letter)", true},
        {"codes", {QStringLiteral("--codes"), QStringLiteral("on")}, "(A4)", true},
        {"worksheet", {QStringLiteral("--worksheet"), QStringLiteral("blank")}, "(A4)", false},
    };
    for (const PdfCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes its own file in the temporary dir, so a failing case leaves the others'
        // PDFs intact.
        const QString out = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        const test::CliRun run = test::runCli(QStringList{QStringLiteral("export-pdf"), QStringLiteral("--poem"),
                                                          QStringLiteral("jingyesi-libai"), QStringLiteral("--out"), out}
                                              + c.extra);
        ASSERT_EQ(run.exitCode, 0) << run.err.constData();
        const QString info = runTool(QStringLiteral("pdfinfo"), {out});
        EXPECT_TRUE(info.contains(QString::fromLatin1(c.pageSize))) << info.toStdString();
        // pdfinfo's output must contain the title too, not only the page text.
        EXPECT_TRUE(info.contains(QStringLiteral("静夜思"))) << info.toStdString();
        const QString text = withoutSpaces(runTool(QStringLiteral("pdftotext"), {out, QStringLiteral("-")}));
        EXPECT_TRUE(text.contains(QStringLiteral("静夜思"))) << text.toStdString();
        // Comparing with showsLines also checks absence: the worksheet must leave out both lines
        // while the title stays.
        for (const QString &piece : {QStringLiteral("床前明月光"), QStringLiteral("举头望明月")})
            EXPECT_EQ(text.contains(piece), c.showsLines) << text.toStdString();
        if (QString::fromLatin1(c.name) == u"a4") {
            // Only the default case checks that a pinyin reading reaches the text layer.
            EXPECT_TRUE(text.contains(QStringLiteral("chuáng"))) << text.toStdString();
        }
        if (QString::fromLatin1(c.name) == u"codes") {
            EXPECT_TRUE(text.contains(QStringLiteral("ID"))) << text.toStdString(); // 床 ID
        }
    }
    // An unsupported page size exits with 2.
    EXPECT_EQ(test::runCli({QStringLiteral("export-pdf"), QStringLiteral("--poem"), QStringLiteral("jingyesi-libai"),
                            QStringLiteral("--out"), dir.filePath(QStringLiteral("x.pdf")), QStringLiteral("--page"),
                            QStringLiteral("a3")})
                  .exitCode,
              2);
    // An output path in a directory that does not exist exits with 2 rather than reporting
    // success.
    EXPECT_EQ(test::runCli({QStringLiteral("export-pdf"), QStringLiteral("--poem"), QStringLiteral("jingyesi-libai"),
                            QStringLiteral("--out"), QStringLiteral("/nonexistent/dir/x.pdf")})
                  .exitCode,
              2);
}

// A week of reviews from the command line, on a store file of its own: the poem is due,
// graded, gone from the due list until its day, and the progress survives an export and
// an import into a fresh file.
TEST(CliTakeAway, LearnsAPoemOverAWeek)
{
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("prefs.sqlite"));
    // Every learn call appends --store, so all the steps read and write the same file.
    auto learn = [&](QStringList args) {
        return test::runCli(QStringList{QStringLiteral("learn")} + args + QStringList{QStringLiteral("--store"), store});
    };
    // Counts the entries of the JSON array that `list --due on` prints for the given day.
    auto dueOn = [&](const char *date) {
        return QJsonDocument::fromJson(learn({QStringLiteral("list"), QStringLiteral("--due"), QStringLiteral("on"),
                                              QStringLiteral("--today"), QString::fromLatin1(date)})
                                           .out)
            .array()
            .size();
    };
    ASSERT_EQ(learn({QStringLiteral("add"), QStringLiteral("--poem"), QStringLiteral("jingyesi-libai"),
                     QStringLiteral("--today"), QStringLiteral("2024-03-04")})
                  .exitCode,
              0);
    // A poem added on the 4th is due the same day.
    EXPECT_EQ(dueOn("2024-03-04"), 1);
    // The grades are good, again, good, good on four consecutive days, each given its own --today.
    const char *reviews[][2] = {{"2024-03-04", "good"}, {"2024-03-05", "again"}, {"2024-03-06", "good"},
                                {"2024-03-07", "good"}};
    for (const auto &[date, grade] : reviews) {
        const test::CliRun run = learn({QStringLiteral("grade"), QStringLiteral("--poem"), QStringLiteral("jingyesi-libai"),
                                        QStringLiteral("--grade"), QString::fromLatin1(grade), QStringLiteral("--today"),
                                        QString::fromLatin1(date)});
        ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    }
    // After good on the 7th (second success in a row): six days.
    EXPECT_EQ(dueOn("2024-03-12"), 0);
    // None due on the 12th and one on the 13th pins the interval at exactly six days after the
    // 7th.
    EXPECT_EQ(dueOn("2024-03-13"), 1);

    const test::CliRun exported = learn({QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("csv")});
    ASSERT_EQ(exported.exitCode, 0);
    const QString csv = dir.filePath(QStringLiteral("progress.csv"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The exported text is written with a CRLF line ending added, and that file is what import
    // reads.
    file.write(exported.out + "\r\n");
    file.close();
    // A second, empty store, so the import's effect can be seen on its own.
    const QString fresh = dir.filePath(QStringLiteral("fresh.sqlite"));
    const test::CliRun imported = test::runCli({QStringLiteral("learn"), QStringLiteral("import"), QStringLiteral("--format"),
                                                QStringLiteral("csv"), QStringLiteral("--file"), csv,
                                                QStringLiteral("--store"), fresh});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.constData();
    // The import reports one record written, one per learned poem.
    EXPECT_EQ(imported.json().value(QStringLiteral("written")).toInt(), 1);
    const test::CliRun again = test::runCli({QStringLiteral("learn"), QStringLiteral("export"), QStringLiteral("--format"),
                                             QStringLiteral("csv"), QStringLiteral("--store"), fresh});
    // Exporting the fresh store reproduces the first export exactly, so nothing the CSV carries is
    // lost in the round trip.
    EXPECT_EQ(again.out, exported.out);
    // Grading a poem the store has never added exits with 2.
    EXPECT_EQ(learn({QStringLiteral("grade"), QStringLiteral("--poem"), QStringLiteral("unknown"), QStringLiteral("--grade"),
                     QStringLiteral("good")})
                  .exitCode,
              2);
}

// A process killed at any moment of its grades loses at most the grade it was writing:
// the file opens, and the card counts every grade that was reported done.
TEST(CliTakeAway, AKilledGradeLosesNothingElse)
{
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("prefs.sqlite"));
    ASSERT_EQ(test::runCli({QStringLiteral("learn"), QStringLiteral("add"), QStringLiteral("--poem"), QStringLiteral("p"),
                            QStringLiteral("--store"), store})
                  .exitCode,
              0);
    int done = 0;
    // Six grade processes: those with even k run to completion, and those with odd k are killed
    // just after they start.
    for (int k = 0; k < 6; ++k) {
        QProcess grade;
        grade.start(QStringLiteral(VERSO_BUILD_DIR "/verso-cli"),
                    {QStringLiteral("learn"), QStringLiteral("grade"), QStringLiteral("--poem"), QStringLiteral("p"),
                     QStringLiteral("--grade"), QStringLiteral("good"), QStringLiteral("--store"), store});
        ASSERT_TRUE(grade.waitForStarted());
        if (k % 2 == 1) {
            grade.kill(); // at whatever point it has reached
            grade.waitForFinished();
            // A killed process counts as done only if it had already exited normally with code 0
            // before the kill took effect.
            if (grade.exitStatus() == QProcess::NormalExit && grade.exitCode() == 0)
                ++done;
            continue;
        }
        // Completed grades must succeed, and each adds one to done.
        ASSERT_TRUE(grade.waitForFinished(60000));
        ASSERT_EQ(grade.exitCode(), 0);
        ++done;
    }
    const test::CliRun list = test::runCli({QStringLiteral("learn"), QStringLiteral("list"), QStringLiteral("--store"), store});
    ASSERT_EQ(list.exitCode, 0) << list.err.constData();
    // The store holds one card, so element 0's reviews field is its total number of grades.
    const int reviews = QJsonDocument::fromJson(list.out).array().at(0).toObject().value(QStringLiteral("reviews")).toInt();
    // The card must count every grade reported done, and at most all six; a killed grade may or
    // may not have been written.
    EXPECT_GE(reviews, done);
    EXPECT_LE(reviews, 6);
}

} // namespace
} // namespace verso
