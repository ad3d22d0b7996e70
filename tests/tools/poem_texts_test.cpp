// The hand-written translations: the checks each text passes (line count, script per
// locale, glosses), the coverage table, and the committed texts and notes held to them.
#include "core/models/poem_corpus.h"
#include "core/services/poem_notes_service.h"
#include "coverage.h"
#include "poem_texts.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace verso;
using namespace verso::tools;
using namespace Qt::StringLiterals;

namespace {

// Resolves `relative` against the source tree through test::sourcePath and returns the whole file.
// A missing or unreadable file yields an empty array rather than a failure, so callers see it as
// empty JSON or empty text.
QByteArray readSource(const QString &relative)
{
    QFile f(test::sourcePath(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Collects the "code" member of each element of the locales.json array. If the file is missing or
// is not an array, the list is empty. An element that is not an object, or that has no code, adds
// an empty string.
QStringList localeCodes()
{
    QStringList codes;
    for (const QJsonValue &l : QJsonDocument::fromJson(readSource(u"tools/build_assets/data/locales.json"_s)).array())
        codes << l.toObject().value(u"code"_s).toString();
    return codes;
}

} // namespace

// Each row pairs a locale with a text and says whether the text may quote Han (`quoting`, as an
// appreciation or a gloss may) and whether it should pass. The rows pin down the edges: a Latin
// name inside Russian passes, but Arabic that starts with Latin fails. A right-to-left override
// fails. Japanese without kana fails, except in a short quoting gloss. Text with no letters fails.
TEST(PoemTexts, ScriptOfEachLocale)
{
    const struct {
        const char *name, *locale, *text;
        bool quoting, ok;
    } cases[] = {
        {"russian", "ru", "Перед постелью лунный свет", false, true},
        {"russian in latin", "ru", "Before my bed the moonlight", false, false},
        {"ukrainian", "uk", "Перед ліжком місячне сяйво", false, true},
        {"thai", "th", "แสงจันทร์สว่างหน้าเตียง", false, true},
        {"thai in lao", "th", "ແສງເດືອນ", false, false},
        {"myanmar", "my", "အိပ်ရာရှေ့ လရောင်", false, true},
        {"arabic", "ar", "أمام سريري ضوء القمر", false, true},
        {"persian", "fa", "پیش بسترم مهتاب", false, true},
        {"urdu", "ur", "میرے بستر کے سامنے چاندنی", false, true},
        {"urdu in devanagari", "ur", "मेरे बिस्तर के सामने", false, false},
        {"hebrew", "he", "לפני מיטתי אור הירח", false, true},
        {"hebrew in arabic", "he", "أمام سريري", false, false},
        {"hindi", "hi", "मेरे पलंग के आगे चाँदनी", false, true},
        {"bengali", "bn", "আমার শয্যার সামনে জ্যোৎস্না", false, true},
        {"hindi in bengali", "hi", "আমার শয্যার সামনে", false, false},
        {"greek", "el", "Μπροστά στο κρεβάτι μου το φεγγαρόφωτο", false, true},
        {"korean", "ko", "침상 앞 밝은 달빛", false, true},
        {"korean in japanese", "ko", "寝台の前の月の光", false, false},
        {"japanese", "ja", "寝台の前に月の光", false, true},
        {"japanese without kana", "ja", "床前明月光疑是地上霜举头望明月", false, false},
        {"a short japanese gloss in kanji", "ja", "天下、国中。", true, true},
        {"chinese", "zh-CN", "床前洒满明亮的月光", false, true},
        {"chinese with kana", "zh-CN", "床前の月光", false, false},
        {"chinese in english", "zh-CN", "Before my bed", false, false},
        {"vietnamese", "vi", "Trước giường ánh trăng sáng", false, true},
        {"vietnamese without its letters", "vi", "Truoc giuong anh trang sang, ngo la suong tren mat dat", false, false},
        {"vietnamese with only the dot below", "vi", "Muốn nhìn xa tận nghìn dặm, hãy lên thêm một tầng lầu.", false, true},
        {"a short vietnamese gloss", "vi", "cánh: lại, thêm.", true, true},
        {"french", "fr", "Devant mon lit, la lumière de la lune", false, true},
        {"french in cyrillic", "fr", "Перед постелью", false, false},
        {"appreciation quoting han", "en", "The word 床 may mean a well railing.", true, true},
        {"translation keeping han", "en", "The word 床 may mean a well railing.", false, true},
        {"translation in han", "en", "床前明月光", false, false},
        {"a name in latin is tolerated", "ru", "Ли Бо написал это стихотворение в Янчжоу весной, глядя на реку (Li Bai)", false, true},
        {"arabic starting latin", "ar", "Li Bai أمام سريري ضوء القمر", false, false},
        {"arabic with an override", "ar", "أمام سريري \u202Eضوء القمر", false, false},
        {"arabic starting with punctuation", "ar", "«أمام سريري ضوء القمر»", false, true},
        {"arabic gloss after its han word", "ar", "床: السرير في القراءة الشائعة", true, true},
        {"no letters", "en", "…", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // scriptProblem returns an empty string when the text is acceptable and a reason
        // otherwise; the reason is streamed so a failure shows it.
        const QString why = scriptProblem(QString::fromUtf8(c.locale), QString::fromUtf8(c.text), c.quoting);
        EXPECT_EQ(why.isEmpty(), c.ok) << why.toStdString();
    }
}

// lineCountFits checks either a text's line list or its prose paragraph against the poem's line
// count.
TEST(PoemTexts, LineCounts)
{
    // A text given as lines must match the poem exactly: two lines fit a two-line poem but neither
    // a three-line nor a one-line one.
    PoemText lines;
    lines.lines = QStringList{u"one"_s, u"two"_s};
    EXPECT_TRUE(lineCountFits(lines, 2));
    EXPECT_FALSE(lineCountFits(lines, 3));
    EXPECT_FALSE(lineCountFits(lines, 1));

    // A paragraph is judged by its sentence count with some slack, and these rows fix the bounds.
    // For two poem lines, one to five sentences fit and six do not. For four lines, "One." is too
    // few while "One; two." fits. Chinese full stops, exclamation and question marks each end a
    // sentence. An empty paragraph never fits.
    const struct {
        const char *paragraph;
        qsizetype poemLines;
        bool fits;
    } cases[] = {
        {"One. Two.", 2, true},
        {"One. Two. Three. Four. Five.", 2, true},
        {"One. Two. Three. Four. Five. Six.", 2, false},
        {"One.", 2, true},
        {"One; two.", 4, true},
        {"One.", 4, false},
        {"一句。二句！三句？", 3, true},
        {"Uno... ¿dos?", 1, true},
        {"", 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.paragraph);
        PoemText p;
        p.paragraph = QString::fromUtf8(c.paragraph);
        // sentenceCount is streamed so a failing row shows what the counter saw.
        EXPECT_EQ(lineCountFits(p, c.poemLines), c.fits) << sentenceCount(p.paragraph);
    }
}

// Every malformed file must both fail and leave a non-empty error. The rows cover a wrong
// top-level type, a missing or author-less "poem" key (no '|'), a translation that is not a
// non-empty list of non-blank strings, wrongly typed appreciation or notes, a note line that is
// not a positive integer (0, 1.5, 1e300, "1"), a note without a gloss, and any unknown member.
TEST(PoemTexts, ParsingRejectsMalformedFiles)
{
    const struct {
        const char *name, *json;
    } bad[] = {
        {"not json", "{"},
        {"array", "[]"},
        {"no poem", R"({"translation": ["a"]})"},
        {"poem without author", R"({"poem": "静夜思", "translation": ["a"]})"},
        {"translation as text", R"({"poem": "a|b", "translation": "a"})"},
        {"no lines", R"({"poem": "a|b", "translation": []})"},
        {"empty line", R"({"poem": "a|b", "translation": ["a", " "]})"},
        {"number line", R"({"poem": "a|b", "translation": [1]})"},
        {"appreciation as list", R"({"poem": "a|b", "translation": ["a"], "appreciation": []})"},
        {"notes as object", R"({"poem": "a|b", "translation": ["a"], "notes": {}})"},
        {"note line zero", R"({"poem": "a|b", "translation": ["a"], "notes": [{"line": 0, "word": "a", "gloss": "b"}]})"},
        {"note line fraction", R"({"poem": "a|b", "translation": ["a"], "notes": [{"line": 1.5, "word": "a", "gloss": "b"}]})"},
        {"note line huge", R"({"poem": "a|b", "translation": ["a"], "notes": [{"line": 1e300, "word": "a", "gloss": "b"}]})"},
        {"note line text", R"({"poem": "a|b", "translation": ["a"], "notes": [{"line": "1", "word": "a", "gloss": "b"}]})"},
        {"note without gloss", R"({"poem": "a|b", "translation": ["a"], "notes": [{"line": 1, "word": "a"}]})"},
        {"note as text", R"({"poem": "a|b", "translation": ["a"], "notes": ["a"]})"},
        {"misspelt member", R"({"poem": "a|b", "translation": ["a"], "appreciaton": "x"})"},
    };
    for (const auto &c : bad) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(parsePoemText(QByteArray(c.json), &error));
        EXPECT_FALSE(error.isEmpty());
    }
    // The well-formed file shows that lines are trimmed (" a " becomes "a") and that translation()
    // joins them with newlines.
    QString error;
    const auto ok = parsePoemText(
        R"({"poem": "静夜思|李白", "translation": [" a ", "b"], "appreciation": "c",
            "notes": [{"line": 2, "word": "故乡", "gloss": "home"}, {"line": 1, "word": "床", "gloss": "bed"}]})",
        &error);
    ASSERT_TRUE(ok) << error.toStdString();
    EXPECT_EQ(ok->key, u"静夜思|李白"_s);
    EXPECT_EQ(ok->translation(), u"a\nb"_s);
    EXPECT_EQ(ok->appreciation, u"c"_s);
    // Glosses are served in the order of the poem's lines.
    EXPECT_EQ(glossText(u"en"_s, ok->glosses), u"床: bed\n故乡: home"_s);
    // The separator follows the locale: a full-width colon for zh-CN, ": " for en.
    EXPECT_EQ(glossText(u"zh-CN"_s, ok->glosses), u"床：bed\n故乡：home"_s);
}

// Poem keys are "title|author". The group lists three keys, but "elsewhere|b" names no poem, so
// its header reads (2). For en, poem 0 has both texts and poem 1 lacks an appreciation, giving 1
// and 1. For ko, poem 2 lies outside the group, giving 0 there and 1 overall, and its single gloss
// gives 1 in the last column.
TEST(PoemTexts, CoverageCountsPoemsWithBothTexts)
{
    QList<PoemRecord> poems(3);
    for (int i = 0; i < 3; ++i) {
        poems[i].titleSc = u"t"_s + QString::number(i);
        poems[i].authorSc = u"a"_s;
    }
    poems[0].translations.insert(u"en"_s, u"x"_s);
    poems[0].appreciation.insert(u"en"_s, u"y"_s);
    poems[1].translations.insert(u"en"_s, u"x"_s); // no appreciation: not covered
    poems[2].translations.insert(u"ko"_s, u"x"_s);
    poems[2].appreciation.insert(u"ko"_s, u"y"_s);
    poems[2].glosses.insert(u"ko"_s, {Gloss{1, u"月"_s, u"달"_s}});
    const QByteArray table =
        coverageTable(poems, {{u"first two"_s, {u"t0|a"_s, u"t1|a"_s, u"elsewhere|b"_s}}}, {u"en"_s, u"ko"_s});
    EXPECT_EQ(table, QByteArray("| locale | first two (2) | all poems (3) | glossed notes |\n"
                                "|---|---:|---:|---:|\n"
                                "| en | 1 | 1 | 0 |\n"
                                "| ko | 0 | 1 | 1 |\n"));
}

// The committed texts, held to the same rules against the committed corpus.
class CommittedTexts : public ::testing::Test {
protected:
    // The committed corpus is parsed once for the whole suite and shared through s_poems, which
    // TearDownTestSuite frees.
    static void SetUpTestSuite()
    {
        const CorpusReadResult corpus = PoemCorpus::parseFile(test::sourcePath(u"assets/data/poems_corpus.json"_s));
        ASSERT_TRUE(corpus.ok()) << corpus.error.toStdString();
        s_poems = new PoemList(corpus.poems);
    }
    static void TearDownTestSuite() { delete s_poems; }
    static const PoemList &poems() { return *s_poems; }

private:
    static inline PoemList *s_poems = nullptr;
};

TEST_F(CommittedTexts, EveryPoemFileMatchesItsPoemLineByLineInItsScript)
{
    QHash<QString, Poem> bySlug;
    for (const Poem &p : poems())
        bySlug.insert(p.slug, p);
    const QStringList locales = localeCodes();
    // The interface has exactly 34 locales; adding or removing one means changing this count.
    ASSERT_EQ(locales.size(), 34);
    const QDir root(test::sourcePath(u"tools/build_assets/data/translations"_s));
    QStringList faults;
    int files = 0;
    // Each folder under translations is a locale and each file in it is "<slug>.json". A folder
    // that is not an interface locale is reported, yet its files are still checked.
    for (const QString &locale : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!locales.contains(locale))
            faults << locale + u": not an interface locale"_s;
        const QDir dir(root.filePath(locale));
        for (const QString &file : dir.entryList({u"*.json"_s}, QDir::Files)) {
            ++files;
            const QString where = locale + u'/' + file + u": "_s;
            QFile f(dir.filePath(file));
            QString error;
            const auto text = f.open(QIODevice::ReadOnly) ? parsePoemText(f.readAll(), &error) : std::nullopt;
            // chopped(5) strips ".json". An unknown slug gives a default Poem with an empty slug,
            // which the next check catches.
            const Poem poem = bySlug.value(file.chopped(5));
            // A file that does not parse or names no poem is reported once and skipped, since
            // every later check needs both the text and the poem.
            if (!text || poem.slug.isEmpty()) {
                faults << where + (text ? u"no poem has this slug"_s : error);
                continue;
            }
            if (text->key != poem.titleSc + u'|' + poem.authorSc)
                faults << where + u"names "_s + text->key;
            if (!lineCountFits(*text, poem.linesSc.size()))
                faults << where + QString::number(text->lines.size()) + u" lines for "_s
                              + QString::number(poem.linesSc.size());
            // Translation lines may not quote Han, but the appreciation may.
            for (const QString &line : text->lines)
                if (const QString why = scriptProblem(locale, line, false); !why.isEmpty())
                    faults << where + line + u": "_s + why;
            if (const QString why = scriptProblem(locale, text->appreciation, true); !why.isEmpty())
                faults << where + u"appreciation: "_s + why;
            for (const Gloss &g : text->glosses)
                if (g.line > poem.linesSc.size() || !poem.linesSc.at(g.line - 1).contains(g.word))
                    faults << where + u"gloss of "_s + g.word + u" is not in line "_s + QString::number(g.line);
            // The corpus carries the text as written, line under line.
            if (poem.translations.value(locale) != text->translation())
                faults << where + u"the corpus carries another translation"_s;
        }
    }
    // Requiring at least one file keeps an empty or moved folder from passing with no faults.
    EXPECT_GT(files, 0);
    // Only the first 30 faults are printed, so the output stays readable when many files fail at
    // once.
    EXPECT_TRUE(faults.isEmpty()) << faults.mid(0, 30).join(u'\n').toStdString();
}

// Every notes file the service serves is a complete, typed notes object for an interface
// locale, in that locale's script, and reads back through the reader's own parser unchanged.
TEST_F(CommittedTexts, EveryNotesFileValidates)
{
    const QStringList locales = localeCodes();
    // These seven text members plus the boolean hasExternal make the eight a notes object must
    // have exactly, so a missing or extra member fails the size check.
    const QStringList textKeys{u"title"_s, u"author"_s, u"theme"_s, u"emotion"_s,
                               u"translation"_s, u"appreciation"_s, u"notes"_s};
    const QDir notes(test::sourcePath(u"content/notes"_s));
    QStringList faults;
    for (const QString &slug : notes.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QString &file : QDir(notes.filePath(slug)).entryList(QDir::Files)) {
            const QString where = slug + u'/' + file + u": "_s;
            const QString locale = file.chopped(5);
            if (!file.endsWith(u".json"_s) || !locales.contains(locale)) {
                faults << where + u"not a locale's notes"_s;
                continue;
            }
            QJsonParseError error;
            const QJsonDocument doc =
                QJsonDocument::fromJson(readSource(u"content/notes/"_s + slug + u'/' + file), &error);
            const QJsonObject o = doc.object();
            // doc.object() is empty when the document is not an object or did not parse, so this
            // one check also covers unparseable files.
            if (!doc.isObject() || o.size() != 8) {
                faults << where + u"not an object of eight members"_s;
                continue;
            }
            for (const QString &key : textKeys)
                if (!o.value(key).isString())
                    faults << where + key + u" is not text"_s;
            if (!o.value(u"hasExternal"_s).isBool())
                faults << where + u"hasExternal is not a boolean"_s;
            // The notes are read through the same fromJson used elsewhere and written back; any
            // member that changes on the round trip is reported.
            const PoemNotesResult result = PoemNotesResult::fromJson(o);
            if (PoemNotesResult::fromJson(result.toJson()) != result)
                faults << where + u"does not read back unchanged"_s;
            // The translation is checked line by line, with empty lines skipped and no Han quoting
            // allowed. The notes may quote Han and are checked only when present.
            for (const QString &line : result.translation.split(u'\n', Qt::SkipEmptyParts))
                if (const QString why = scriptProblem(locale, line, false); !why.isEmpty())
                    faults << where + u"translation: "_s + why;
            if (!result.notes.isEmpty())
                if (const QString why = scriptProblem(locale, result.notes, true); !why.isEmpty())
                    faults << where + u"notes: "_s + why;
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.mid(0, 30).join(u'\n').toStdString();
}

// REPORT.md shows what the corpus holds: its coverage row for each locale counts, in the
// whole-corpus column, the poems with both a translation and an appreciation.
TEST_F(CommittedTexts, ReportShowsTheCorpusCoverage)
{
    // For each locale, the number of poems with both a non-empty translation and a non-empty
    // appreciation must equal that locale's row in REPORT.md.
    const QString report = QString::fromUtf8(readSource(u"tools/build_assets/REPORT.md"_s));
    for (const QString &locale : localeCodes()) {
        SCOPED_TRACE(locale.toStdString());
        int covered = 0;
        for (const Poem &p : poems())
            covered += !p.translations.value(locale).isEmpty() && !p.appreciation.value(locale).isEmpty();
        // The locale is escaped so that "zh-CN" matches literally. The pattern captures everything
        // between "| locale |" and the row's final '|', and in multiline mode the first such row
        // wins.
        const QRegularExpression row(u"^\\| "_s + QRegularExpression::escape(locale) + u" \\|(.*)\\|$"_s,
                                     QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = row.match(report);
        ASSERT_TRUE(m.hasMatch());
        const QStringList cells = m.captured(1).split(u'|');
        ASSERT_GE(cells.size(), 2);
        // The whole-corpus column is the second-to-last cell. For "| en | 1 | 1 | 0 |" the capture
        // " 1 | 1 | 0 " splits into three cells, and index 1 gives 1, the all-poems count; the
        // last cell holds the glossed notes.
        EXPECT_EQ(cells.at(cells.size() - 2).trimmed().toInt(), covered);
    }
}
