// verso-cli readings, run as a user would: famous lines read as a teacher reads them aloud,
// in Mandarin and in Cantonese (tests/fixtures/famous_readings.json), and the shape of the
// answer for each script.
#include "core/models/poem_corpus.h"
#include "core/models/poem_readings.h"
#include "support/cli_process.h"
#include "support/test_paths.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <iostream>

using namespace verso;
using namespace verso::test;
using namespace Qt::StringLiterals;

namespace {

// The built-in corpus, to find each case's poem and position.
const PoemList &corpus()
{
    // The file is parsed once per test process from the source tree; the static keeps later calls
    // from reparsing it.
    static const PoemList poems =
        PoemCorpus::parseFile(sourcePath(u"assets/data/poems_corpus.json"_s)).poems;
    return poems;
}

// Runs `readings --poem slug` once for each slug and locale pair and caches the parsed JSON; an
// empty locale omits --locale so that the CLI's default applies.
QJsonObject readings(const QString &slug, const QString &locale = {})
{
    static QHash<QString, QJsonObject> cache;
    // The key takes the form "jingyesi-libai|zh-TW", or "jingyesi-libai|" for the default locale.
    const QString key = slug + u'|' + locale;
    if (!cache.contains(key)) {
        QStringList args{u"readings"_s, u"--poem"_s, slug};
        if (!locale.isEmpty())
            args << u"--locale"_s << locale;
        const CliRun run = runCli(args);
        // EXPECT, not ASSERT, because gtest's ASSERT macros need a void function; a failed run is
        // still cached, so it is reported only once.
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        cache.insert(key, run.json());
    }
    return cache.value(key);
}

} // namespace

TEST(CliReadings, FamousLinesReadAsTeachersReadThem)
{
    QFile file(fixturePath(u"famous_readings.json"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray cases = QJsonDocument::fromJson(file.readAll()).array();
    // The fixture must hold at least 80 cases, so that a truncated file fails here rather than
    // passing with a few checks.
    ASSERT_GE(cases.size(), 80);

    // Each case's poem (by author and a title prefix: anthologies add "·其一") and the
    // position of its character, then one run of the command for all the poems.
    struct Where {
        // Stays empty unless a corpus poem contains the case's text; the scoring loop counts such
        // cases as failures.
        QString slug;
        // Stays -2 until the text is found, then becomes a line index or PoemReadings::kTitle.
        int line = -2;
        // The index into that line's (or the title's) array of cells.
        int position = 0;
    };
    QList<Where> places;
    QStringList slugs;
    for (const QJsonValue &v : cases) {
        const QJsonObject c = v.toObject();
        // The key is "title|author": section 1 must equal the author, and section 0 only has to
        // prefix the title.
        const QString poemKey = c.value(u"poem"_s).toString();
        const QString text = c.value(u"text"_s).toString();
        const bool inTitle = c.value(u"title"_s).toBool();
        Where where;
        for (const Poem &p : corpus()) {
            if (p.authorSc != poemKey.section(u'|', 1) || !p.titleSc.startsWith(poemKey.section(u'|', 0, 0)))
                continue;
            const QStringList texts = inTitle ? QStringList{p.titleSc} : p.linesSc;
            // The search stops at the first line that contains the text, so a phrase repeated
            // later in the poem maps to its first occurrence.
            for (int i = 0; i < texts.size() && where.slug.isEmpty(); ++i) {
                const qsizetype at = texts[i].indexOf(text);
                if (at < 0)
                    continue;
                where.slug = p.slug;
                where.line = inTitle ? PoemReadings::kTitle : i;
                where.position = int(PoemReadings::characters(texts[i].left(at)).size())
                                 + c.value(u"at"_s).toInt();
            }
            if (!where.slug.isEmpty())
                break;
        }
        // places stays parallel to cases, found or not, so index k lines up in the scoring loop.
        places << where;
        // Slugs are kept once each, in order of first appearance, which is also the order of the
        // --poem flags.
        if (!where.slug.isEmpty() && !slugs.contains(where.slug))
            slugs << where.slug;
    }
    QStringList args{u"readings"_s};
    for (const QString &slug : slugs)
        args << u"--poem"_s << slug;
    // One CLI run answers every poem, instead of one process per case.
    const CliRun run = runCli(args);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray answers = QJsonDocument::fromJson(run.out).array();
    // Answers come back in the order asked, so slugs.indexOf(slug) indexes the answer for that
    // poem.
    ASSERT_EQ(answers.size(), slugs.size());

    int right = 0;
    for (qsizetype k = 0; k < cases.size(); ++k) {
        const QJsonObject c = cases.at(k).toObject();
        SCOPED_TRACE(QString(c.value(u"poem"_s).toString() + u' ' + c.value(u"text"_s).toString()).toStdString());
        const Where &where = places.at(k);
        if (where.slug.isEmpty()) {
            ADD_FAILURE() << "the corpus lacks the poem or the text";
            continue;
        }
        const QJsonObject answer = answers.at(slugs.indexOf(where.slug)).toObject();
        const QJsonArray cells = where.line == PoemReadings::kTitle
                                     ? answer.value(u"title"_s).toArray()
                                     : answer.value(u"lines"_s).toArray().at(where.line).toArray();
        const QJsonObject cell = cells.at(where.position).toObject();
        // A reading is compared as "pinyin/jyutping" with the fixture's pair and with each "also"
        // entry, which must be written in the same form.
        const QString got = cell.value(u"pinyin"_s).toString() + u'/' + cell.value(u"jyutping"_s).toString();
        QStringList accepted{c.value(u"pinyin"_s).toString() + u'/' + c.value(u"jyutping"_s).toString()};
        for (const QJsonValue &a : c.value(u"also"_s).toArray())
            accepted << a.toString();
        if (accepted.contains(got))
            ++right;
        else
            ADD_FAILURE() << "reads " << got.toStdString() << ", expected "
                          << accepted.join(u" or "_s).toStdString();
    }
    // The tally is printed even when cases fail, so the share read right shows in the log.
    std::cout << right << " of " << cases.size() << " famous cases read right\n";
}

TEST(CliReadings, EachScriptGetsItsOwnTextWithTheSameReadings)
{
    // The same poem in the default script and in zh-TW, so the two answers can be compared.
    const QJsonObject sc = readings(u"jingyesi-libai"_s);
    const QJsonObject tw = readings(u"jingyesi-libai"_s, u"zh-TW"_s);
    ASSERT_EQ(sc.value(u"lines"_s).toArray().size(), 2);
    // zh-CN is the default; the first line's cells, punctuation included.
    const QJsonArray first = sc.value(u"lines"_s).toArray().at(0).toArray();
    // 12 cells: 床前明月光，疑是地上霜， is 5 characters, a comma, 5 characters, a comma; cell 5 is the first
    // comma and cell 8 is 地.
    ASSERT_EQ(first.size(), 12);
    EXPECT_EQ(first.at(0).toObject().value(u"char"_s).toString(), u"床"_s);
    EXPECT_EQ(first.at(5).toObject().value(u"char"_s).toString(), u"，"_s);
    // A punctuation cell keeps its character but has an empty pinyin.
    EXPECT_EQ(first.at(5).toObject().value(u"pinyin"_s).toString(), QString());
    const QJsonObject di = first.at(8).toObject();
    EXPECT_EQ(di.value(u"pinyin"_s).toString(), u"dì"_s);
    EXPECT_EQ(di.value(u"bopomofo"_s).toString(), u"ㄉㄧˋ"_s);
    EXPECT_EQ(di.value(u"jyutping"_s).toString(), u"dei6"_s);
    EXPECT_FALSE(di.value(u"cangjie"_s).toString().isEmpty());
    EXPECT_FALSE(di.value(u"quick"_s).toString().isEmpty());
    // Taiwan shows its own characters (舉頭) with the same readings.
    const QJsonObject ju = tw.value(u"lines"_s).toArray().at(1).toArray().at(0).toObject();
    EXPECT_EQ(ju.value(u"char"_s).toString(), u"舉"_s);
    EXPECT_EQ(ju.value(u"pinyin"_s).toString(), u"jǔ"_s);
    EXPECT_EQ(ju.value(u"bopomofo"_s).toString(), u"ㄐㄩˇ"_s);
    const QJsonArray title = tw.value(u"title"_s).toArray();
    // The title has one cell for each of its three characters, shown in traditional forms.
    ASSERT_EQ(title.size(), 3);
    EXPECT_EQ(title.at(0).toObject().value(u"char"_s).toString(), u"靜"_s);
}

TEST(CliReadings, SeveralPoemsAnswerInTheOrderAsked)
{
    // The single --locale zh-HK applies to both poems.
    const CliRun run = runCli({u"readings"_s, u"--poem"_s, u"jingyesi-libai"_s, u"--poem"_s,
                               u"luchai-wangwei"_s, u"--locale"_s, u"zh-HK"_s});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray answers = QJsonDocument::fromJson(run.out).array();
    ASSERT_EQ(answers.size(), 2);
    // The first answer equals the cached single-poem run in the same locale, so batching changes
    // nothing in the answer.
    EXPECT_EQ(answers.at(0).toObject(), readings(u"jingyesi-libai"_s, u"zh-HK"_s));
    // Cell 1 of the second poem's title must read zaai6 in Cantonese.
    const QJsonObject zhai = answers.at(1).toObject().value(u"title"_s).toArray().at(1).toObject();
    EXPECT_EQ(zhai.value(u"jyutping"_s).toString(), u"zaai6"_s);
    // One unknown poem among several fails the whole request.
    const CliRun bad = runCli({u"readings"_s, u"--poem"_s, u"jingyesi-libai"_s, u"--poem"_s, u"nope"_s});
    EXPECT_EQ(bad.exitCode, 2);
    // A failed request prints nothing at all to stdout, not even the answers for the poems that
    // were found.
    EXPECT_TRUE(bad.out.isEmpty());
}

TEST(CliReadings, BadRequestsFailWithAReason)
{
    // The bad requests are no poem, an unknown poem, an unknown locale and an unknown option.
    for (const QStringList &args : {QStringList{u"readings"_s},
                                    QStringList{u"readings"_s, u"--poem"_s, u"no-such-poem"_s},
                                    QStringList{u"readings"_s, u"--poem"_s, u"jingyesi-libai"_s,
                                                u"--locale"_s, u"xx"_s},
                                    QStringList{u"readings"_s, u"--poem"_s, u"jingyesi-libai"_s,
                                                u"--bogus"_s, u"1"_s}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 2);
        // Each failure's stderr names the command, and stdout stays empty.
        EXPECT_TRUE(run.err.contains("readings:")) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}
