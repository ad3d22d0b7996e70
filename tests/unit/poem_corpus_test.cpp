/*
 * Checks PoemCorpus, which reads a JSON array of poem records into a CorpusReadResult holding
 * either the poems or an error text with the faulty element's index and key. A fault anywhere,
 * whether a wrong type, broken syntax, a missing id or lines, or a record over the size limits,
 * rejects the whole corpus and leaves no poems. Type and syntax rules are tested with records read
 * as written, while completeness and size limits use the default mode. File reading, the built-in
 * corpus and in-place parsing are also covered, as is a multi-megabyte corpus that must read
 * exactly like its poems read one by one.
 */
#include "core/models/input_limits.h"
#include "core/models/poem_corpus.h"
#include "support/test_paths.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using verso::CorpusReadResult;
using verso::PoemCorpus;

namespace {

// The type and syntax rules hold for every record; the tests of them read records as
// written, so that a record of one key shows the rule alone.
CorpusReadResult parse(const QByteArray &json)
{
    // Under Records::AsWritten, records without an id or lines are accepted; parse in its default
    // mode, used further down, rejects them.
    return PoemCorpus::parse(json, PoemCorpus::Records::AsWritten);
}

// Builds a JSON array of count strings, each made of length copies of 月 (U+6708) in UTF-8;
// linesOf(2, 3) gives ["月月月","月月月"].
QByteArray linesOf(int count, int length)
{
    QByteArray lines = "[";
    for (int i = 0; i < count; ++i)
        lines += (i ? ",\"" : "\"") + QString(length, QChar(0x6708)).toUtf8() + '"';
    return lines + "]";
}

} // namespace

TEST(PoemCorpus, KeepsArrayOrder)
{
    // Only the second record has lines; reading as written accepts the others.
    const CorpusReadResult result =
        parse(R"([{"id": "b"}, {"id": "a", "linesSc": ["x"]}, {"id": "c"}])");
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    ASSERT_EQ(result.poems.size(), 3);
    EXPECT_EQ(result.poems[0].id, QStringLiteral("b"));
    EXPECT_EQ(result.poems[1].id, QStringLiteral("a"));
    EXPECT_EQ(result.poems[2].id, QStringLiteral("c"));
    // errorIndex is -1 when nothing failed.
    EXPECT_EQ(result.errorIndex, -1);
}

TEST(PoemCorpus, EmptyArrayIsAnEmptyCorpus)
{
    // Whitespace around and inside the array is allowed, and an empty array is not an error.
    const CorpusReadResult result = parse("  [ ]\n");
    EXPECT_TRUE(result.ok());
    EXPECT_TRUE(result.poems.isEmpty());
}

// The first wrong type anywhere rejects the whole corpus, naming the element and key.
TEST(PoemCorpus, WrongTypeRejectsTheWholeCorpus)
{
    // The first fault in document order is the one reported. In the second case titleSc in element
    // 0 wins over the id in element 1, and in the last case emotion in element 0 wins over theme
    // in element 1. translations, appreciation and imagery reject the shapes shown here;
    // translations as a string per language, as in the large corpus below, reads.
    const struct {
        const char *json;
        qsizetype index;
        const char *key;
    } cases[] = {
        {R"([{"id": "a"}, {"id": 2}])", 1, "id"},
        {R"([{"id": "a", "titleSc": 1}, {"id": 2}])", 0, "titleSc"},
        {R"([{}, {}, {"linesSc": ["a", false]}])", 2, "linesSc"},
        {R"([{}, {"translations": {"en": ["x"]}}])", 1, "translations"},
        {R"([{}, {"appreciation": "x"}])", 1, "appreciation"},
        {R"([{}, {"imagery": [1]}])", 1, "imagery"},
        {R"([{}, {"hasExternalNotes": 0}])", 1, "hasExternalNotes"},
        {R"([{"lines": {}}])", 0, "lines"},
        {R"([{"emotion": 1}, {"theme": 1}])", 0, "emotion"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const CorpusReadResult result = parse(c.json);
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.poems.isEmpty());
        EXPECT_EQ(result.errorIndex, c.index);
        EXPECT_EQ(result.errorKey, QString::fromUtf8(c.key));
        EXPECT_TRUE(result.error.contains(QStringLiteral("poem %1").arg(c.index)))
            << result.error.toStdString();
        EXPECT_TRUE(result.error.contains(QStringLiteral("\"%1\"").arg(QString::fromUtf8(c.key))))
            << result.error.toStdString();
        // The error text is a single line.
        EXPECT_FALSE(result.error.contains(QLatin1Char('\n')));
    }
}

TEST(PoemCorpus, MalformedInputIsRejected)
{
    // The NUL case is 14 bytes: the 13 of the array and a trailing zero byte, which makes the
    // document fail as a whole.
    const struct {
        const char *name;
        QByteArray json;
        qsizetype index; // element at fault, -1 when the document as a whole is
    } cases[] = {
        {"empty", "", -1},
        {"whitespace", "  \n", -1},
        {"not an array", R"({"id": "a"})", -1},
        {"a string", R"("poems")", -1},
        {"element not an object", R"([{}, "x"])", 1},
        {"element an array", R"([[]])", 0},
        {"element null", R"([null])", 0},
        {"truncated in a string", R"([{"id": "a"}, {"titleSc": "静夜)", -1},
        {"truncated after an element", R"([{"id": "a"},)", -1},
        {"truncated inside an object", R"([{"id": "a")", -1},
        {"missing close", R"([{"id": "a"})", -1},
        {"trailing content", R"([{"id": "a"}] [])", -1},
        {"trailing garbage", R"([] x)", -1},
        {"invalid UTF-8", QByteArray("[{\"titleSc\": \"\xE9\x9D\"}]"), -1},
        {"overlong UTF-8", QByteArray("[{\"titleSc\": \"\xC0\xAF\"}]"), -1},
        {"NUL byte", QByteArray("[{\"id\": \"a\"}]\0", 14), -1},
        {"bad literal", R"([{"id": nul}])", 0},
        {"stray colon after a value", R"([{"id": "01", "slug": "":"e mn"}, "b,":T}])", 0},
        {"stray colon in an unknown key", R"([{"x": "a":"b"}])", 0},
        {"missing comma in an unknown array", R"([{"x": [1 2]}])", 0},
        {"bad number in an unknown key", R"([{"x": -}])", 0},
        {"bad literal in an unknown key", R"([{"x": {"y": tru}}])", 0},
        {"bad escape in an unknown text", R"([{"x": ["\q"]}])", 0},
        {"bad escape in a key of an unknown object", R"([{"x": {"\q": 1}}])", 0},
        {"bad escape in a known key", R"([{"title\qc": "a"}])", 0},
        {"bad escape in a text", R"([{"titleSc": "\u12"}])", 0},
        {"unbalanced braces", R"([{"id": "a"}}, {"id": "b"}])", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CorpusReadResult result = parse(c.json);
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.poems.isEmpty());
        EXPECT_FALSE(result.error.isEmpty());
        // Faults that break the document's structure, such as truncation, trailing content or bad
        // UTF-8, report -1. A bad value or escape inside one element, even under a key the reader
        // does not know, reports that element's index, so unknown values are still parsed in full.
        if (c.index >= 0) {
            EXPECT_EQ(result.errorIndex, c.index);
        }
    }
}

TEST(PoemCorpus, ParsesInPlaceWhenTheBufferHasRoom)
{
    // reserve leaves spare capacity after the text. The record has an id and lines because parse
    // here uses the default mode.
    QByteArray json(R"([{"id": "a", "linesSc": ["床前明月光，"]}])");
    json.reserve(json.size() + 128);
    const CorpusReadResult inPlace = PoemCorpus::parse(json);
    ASSERT_TRUE(inPlace.ok());
    ASSERT_EQ(inPlace.poems.size(), 1);
    EXPECT_EQ(inPlace.poems[0].linesSc.value(0), QStringLiteral("床前明月光，"));
    // The texts outlive the input buffer.
    json.fill('x');
    // The buffer has just been overwritten with 'x', yet the id still reads "a", so the poems do
    // not refer to the input bytes.
    EXPECT_EQ(inPlace.poems[0].id, QStringLiteral("a"));
}

TEST(PoemCorpus, ReadsFiles)
{
    // The temporary directory and the file in it are removed when dir goes out of scope.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("corpus.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first record uses "lines" and the second an empty "linesSc"; both satisfy the default
    // mode's need for lines.
    file.write(R"([{"id": "a", "lines": ["x"]}, {"id": "b", "linesSc": []}])");
    file.close();

    const CorpusReadResult result = PoemCorpus::parseFile(path);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.poems.size(), 2);

    // A path that does not exist gives a failed result with a nonempty error rather than an empty
    // corpus.
    const CorpusReadResult missing = PoemCorpus::parseFile(dir.filePath(QStringLiteral("none")));
    EXPECT_FALSE(missing.ok());
    EXPECT_FALSE(missing.error.isEmpty());
}

TEST(PoemCorpus, ReadsTheFixtureAndTheBuiltInCorpus)
{
    const CorpusReadResult fixture =
        PoemCorpus::parseFile(verso::test::fixturePath(QStringLiteral("corpus_small.json")));
    ASSERT_TRUE(fixture.ok()) << fixture.error.toStdString();
    EXPECT_EQ(fixture.poems.size(), 3);

    const CorpusReadResult builtIn = PoemCorpus::parseFile(
        verso::test::sourcePath(QStringLiteral("assets/data/poems_corpus.json")));
    ASSERT_TRUE(builtIn.ok()) << builtIn.error.toStdString();
    ASSERT_FALSE(builtIn.poems.isEmpty());
    QStringList ids;
    // The built-in corpus must have unique ids, a Simplified title and lines in each poem, and as
    // many Taiwan and Hong Kong lines as Simplified ones. Slugs may use only lower-case letters,
    // digits and hyphens.
    for (const verso::Poem &poem : builtIn.poems) {
        SCOPED_TRACE(poem.id.toStdString());
        EXPECT_FALSE(ids.contains(poem.id));
        ids.append(poem.id);
        EXPECT_FALSE(poem.titleSc.isEmpty());
        EXPECT_FALSE(poem.linesSc.isEmpty());
        EXPECT_EQ(poem.linesSc.size(), poem.linesTw.size());
        EXPECT_EQ(poem.linesSc.size(), poem.linesHk.size());
        for (const QChar ch : poem.slug)
            EXPECT_TRUE(ch.isLower() || ch.isDigit() || ch == QLatin1Char('-'));
    }
}

// A corpus must hold complete records of bounded size: a record without an id or lines
// shows a blank page, and one of 200,000 lines took minutes and gigabytes to lay out.
TEST(PoemCorpus, IncompleteOrOversizedRecordsRejectTheCorpus)
{
    using verso::limits::kMaxLineLength;
    using verso::limits::kMaxPoemLines;
    // The expected errors show the limits: at most 2,000 lines under one key, at most 2,000
    // characters in a line, and at most 100,000 characters over a key's lines, each error naming
    // the key. An empty or null id counts as no id, an empty linesSc counts as having lines, and
    // linesTw or linesHk alone do not. linesOf(100, 1001) gives 100 × 1001 = 100,100 characters,
    // over the total although each line is under the line limit.
    const struct {
        const char *name;
        QByteArray json;
        const char *expectError; // nullptr: accepted
    } cases[] = {
        {"id and lines", R"([{"id": "a", "lines": ["x"]}])", nullptr},
        {"id and empty Simplified lines", R"([{"id": "a", "linesSc": []}])", nullptr},
        {"empty records", "[{}, {}]", R"(poem 0: no "id")"},
        {"empty id", R"([{"id": "", "linesSc": ["x"]}])", R"(poem 0: no "id")"},
        {"null id", R"([{"id": null, "linesSc": ["x"]}])", R"(poem 0: no "id")"},
        {"no lines in the second record", R"([{"id": "a", "lines": ["x"]}, {"id": "b"}])",
         R"(poem 1: no lines ("linesSc" or "lines"))"},
        {"Traditional lines only", R"([{"id": "a", "linesTw": ["x"], "linesHk": ["x"]}])",
         R"(poem 0: no lines ("linesSc" or "lines"))"},
        {"2,000 lines", "[{\"id\": \"a\", \"linesSc\": " + linesOf(kMaxPoemLines, 7) + "}]", nullptr},
        {"2,001 lines", "[{\"id\": \"a\", \"linesSc\": " + linesOf(kMaxPoemLines + 1, 7) + "}]",
         R"(poem 0: key "linesSc": more than 2000 lines)"},
        {"200,000 lines", "[{\"id\": \"a\", \"lines\": " + linesOf(200000, 1) + "}]",
         R"(poem 0: key "lines": more than 2000 lines)"},
        {"a line of 2,000 characters", "[{\"id\": \"a\", \"linesSc\": " + linesOf(1, kMaxLineLength) + "}]",
         nullptr},
        {"a Hong Kong line of 2,001 characters",
         "[{\"id\": \"a\", \"linesSc\": [], \"linesHk\": " + linesOf(1, kMaxLineLength + 1) + "}]",
         R"(poem 0: key "linesHk": a line longer than 2000 characters)"},
        {"100,100 characters in all", "[{\"id\": \"a\", \"linesTw\": " + linesOf(100, 1001)
                                          + ", \"linesSc\": []}]",
         R"(poem 0: key "linesTw": lines of more than 100000 characters in all)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CorpusReadResult result = PoemCorpus::parse(c.json);
        // A null expectation means the corpus must read; otherwise the error must equal the text
        // exactly.
        if (!c.expectError) {
            EXPECT_TRUE(result.ok()) << result.error.toStdString();
            continue;
        }
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.poems.isEmpty());
        EXPECT_EQ(result.error, QString::fromUtf8(c.expectError));
    }
    // One poem object on its own still reads with the defaults of its absent keys.
    EXPECT_TRUE(verso::Poem::fromJson(QByteArrayView("{}")).has_value());
}

namespace {

// A corpus of a few megabytes, which is read in pieces on several threads; the texts
// carry escapes and the bytes of an element boundary inside strings.
QList<QByteArray> largeCorpusElements()
{
    QList<QByteArray> elements;
    for (int i = 0; elements.size() < 12000; ++i) {
        const QByteArray n = QByteArray::number(i);
        elements.append("{\"id\":\"p" + n + "\",\"titleSc\":\"题" + n + " \\\"},{\\\"id\\\":\\\"x\\\"}\\\\\","
                        "\"authorSc\":\"作者" + QByteArray::number(i % 97) + "\",\"linesSc\":[\"床前明月光" + n
                        + "\",\"},{\\\"id\\\": \\u6708\"],\"translations\":{\"en\":\"Moonlight " + n + "\"},"
                        "\"padding\":\"" + QByteArray(120, 'x') + "\"}");
    }
    return elements;
}

QByteArray corpusOf(const QList<QByteArray> &elements)
{
    // Joins the elements one per line inside brackets; the text ends in "]\n", the two bytes the
    // unclosed-array fault cuts off.
    return "[\n" + elements.join(",\n") + "\n]\n";
}

} // namespace

// Read in pieces, a large corpus gives what reading each poem on its own gives, in order;
// a fault anywhere is reported as reading in one pass reports it, with its element index.
TEST(PoemCorpus, LargeCorpusReadsLikeEachPoemAlone)
{
    const QList<QByteArray> elements = largeCorpusElements();
    const QByteArray json = corpusOf(elements);
    // 2 << 20 is 2,097,152 bytes, so the corpus must be over two mebibytes.
    ASSERT_GT(json.size(), 2 << 20);
    const CorpusReadResult whole = PoemCorpus::parse(json);
    ASSERT_TRUE(whole.ok()) << whole.error.toStdString();
    ASSERT_EQ(whole.poems.size(), elements.size());
    // Every 97th element is compared with the same element read as a one-element corpus.
    for (qsizetype i = 0; i < elements.size(); i += 97) {
        SCOPED_TRACE(i);
        const CorpusReadResult alone = PoemCorpus::parse("[" + elements[i] + "]");
        ASSERT_TRUE(alone.ok()) << alone.error.toStdString();
        const verso::Poem &a = whole.poems[i], &b = alone.poems[0];
        EXPECT_EQ(a.id, b.id);
        EXPECT_EQ(a.titleSc, b.titleSc);
        EXPECT_EQ(a.authorSc, b.authorSc);
        EXPECT_EQ(a.linesSc, b.linesSc);
        EXPECT_EQ(a.translations, b.translations);
    }
    EXPECT_EQ(whole.poems.last().id, QStringLiteral("p11999"));

    // Each fault either replaces one element or alters the text after the array. Element faults
    // must report their own index, even at 11000, and the others report -1 with a malformed JSON
    // message.
    const struct {
        const char *name;
        qsizetype at;
        QByteArray element;
        QByteArray after;
        qsizetype index;
        const char *errorStart;
    } faults[] = {
        {"wrong type late", 11000, R"({"id": "late", "linesSc": ["a"], "titleSc": 5})", {}, 11000, "poem 11000: key \"titleSc\""},
        {"not an object", 6001, "42", {}, 6001, "poem 6001: expected a JSON object"},
        {"no id", 3, R"({"linesSc": ["a"]})", {}, 3, "poem 3: no \"id\""},
        {"content after the array", -1, {}, "{}", -1, "malformed JSON"},
        {"unclosed array", -1, {}, "[", -1, "malformed JSON"},
    };
    for (const auto &f : faults) {
        SCOPED_TRACE(f.name);
        QList<QByteArray> broken = elements;
        if (f.at >= 0)
            broken[f.at] = f.element;
        QByteArray text = corpusOf(broken);
        if (!f.after.isEmpty()) {
            // "[" is only a marker and nothing is appended; instead the closing "]\n" is cut off,
            // leaving the array open.
            if (f.after == "[")
                text.chop(2);
            else
                text += f.after;
        }
        const CorpusReadResult result = PoemCorpus::parse(text);
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.errorIndex, f.index);
        // Only the start of the message is compared, so the text after the prefix may vary.
        EXPECT_TRUE(result.error.startsWith(QString::fromUtf8(f.errorStart))) << result.error.toStdString();
        EXPECT_TRUE(result.poems.isEmpty());
    }
}
