// Finding a poem by its sound and in any script: a table of what readers type against the
// built-in corpus and lexicon, the query reader's own cases, and the index against its
// linear reference on many generated queries and filters.
#include "core/models/char_lexicon.h"
#include "core/models/poem_corpus.h"
#include "core/state/script_fold.h"
#include "core/state/search_index.h"
#include "core/state/sound_query.h"
#include "support/test_paths.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace verso;

namespace {

struct BuiltIn {
    PoemList poems;
    CharLexicon lexicon;
};

// Loads the corpus and the lexicon once, through a function-local static that a lambda fills, and
// shares them with every test in this binary. Load failures are EXPECTs, not ASSERTs, so a missing
// file is reported while the tests run on with empty data.
const BuiltIn &builtIn()
{
    static const BuiltIn data = [] {
        BuiltIn b;
        const CorpusReadResult corpus =
            PoemCorpus::parseFile(QStringLiteral(VERSO_SOURCE_DIR "/assets/data/poems_corpus.json"));
        EXPECT_TRUE(corpus.ok()) << corpus.error.toStdString();
        b.poems = corpus.poems;
        QFile file(QStringLiteral(VERSO_SOURCE_DIR "/assets/data/char_lexicon.json"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // If the JSON does not parse, fromJson gives no value and the lexicon falls back to a
        // default CharLexicon, so the later sound tests fail instead of crashing.
        b.lexicon = CharLexicon::fromJson(QByteArrayView(file.readAll())).value_or(CharLexicon());
        return b;
    }();
    return data;
}

const SearchIndex &builtInIndex()
{
    // Built once from the shared data. Calling builtIn() here makes sure the corpus and lexicon
    // are loaded before the index is built.
    static const SearchIndex index = SearchIndex::build(builtIn().poems, builtIn().lexicon);
    return index;
}

// Scans the ranked hits for the first one whose poem has this slug. It returns 0 when the poem is
// absent, which is why a Case score of 0 means "not found".
qint32 scoreOf(const SearchResult &result, const PoemList &poems, const QString &slug)
{
    for (const SearchHit &hit : result)
        if (poems.at(hit.index).slug == slug)
            return hit.score;
    return 0;
}

struct Case {
    const char *name;
    const char *query;
    const char *scope;
    const char *slug;
    // The value scoreOf must return for the slug. A real score of 0 could not be told apart from a
    // miss.
    qint32 score;   // the poem's score; 0: the poem is not found
    bool top;       // the poem is the first result
};

// What readers type, and where 静夜思 (and a few others) must land.
const Case kCases[] = {
    {"toneless_title", "jingyesi", "all", "jingyesi-libai", 99, true},
    {"spaced_title", "jing ye si", "all", "jingyesi-libai", 99, true},
    {"initials_title", "jys", "all", "jingyesi-libai", 99, true},
    {"initials_upper_case", "JYS", "all", "jingyesi-libai", 99, true},
    {"toned_title", "jìng yè sī", "all", "jingyesi-libai", 99, true},
    {"numbered_title", "jing4ye4si1", "all", "jingyesi-libai", 99, true},
    {"typing_title", "jingye", "all", "jingyesi-libai", 84, false},
    {"first_line", "chuang qian ming yue guang", "all", "jingyesi-libai", 54, true},
    {"first_line_numbered", "chuang2 qian2", "all", "jingyesi-libai", 54, false},
    {"first_syllable_marked", "chuáng", "all", "jingyesi-libai", 54, false},
    {"wrong_tone", "chuang3 qian2", "all", "jingyesi-libai", 0, false},
    {"wrong_mark", "chuǎng qián", "all", "jingyesi-libai", 0, false},
    {"later_line", "ju tou wang ming yue", "all", "jingyesi-libai", 34, false},
    {"mingyue_lines", "mingyue", "all", "jingyesi-libai", 34, false},
    {"numbered_mingyue", "ming2 yue4", "all", "jingyesi-libai", 34, false},
    {"no_run_across_lines", "shuang ju tou", "all", "jingyesi-libai", 0, false},
    {"jyutping_line", "cong4 cin4", "all", "jingyesi-libai", 54, false},
    {"jyutping_title", "zing6 je6 si1", "all", "jingyesi-libai", 99, true},
    {"jyutping_toneless", "zingjesi", "all", "jingyesi-libai", 99, true},
    {"author", "libai", "author", "jingyesi-libai", 79, false},
    {"author_in_all", "li bai", "all", "jingyesi-libai", 64, false},
    {"title_scope_skips_lines", "chuang qian", "title", "jingyesi-libai", 0, false},
    {"han_text_ranks_first", "静夜思", "all", "jingyesi-libai", 100, true},
    {"taiwan_title", "靜夜思", "all", "jingyesi-libai", 100, true},
    {"hong_kong_form", "牀前明月光", "all", "jingyesi-libai", 54, true},
    {"traditional_line", "白日依山盡", "all", "dengguanquelou-wangzhihuan", 55, true},
    {"mixed_scripts", "白日依山盡，黄河", "all", "dengguanquelou-wangzhihuan", 54, true},
    {"traditional_title_word", "鸛雀", "title", "dengguanquelou-wangzhihuan", 85, true},
    {"polyphone_in_context", "qiang jin jiu", "all", "jiangjinjiu-libai", 99, true},
    {"polyphone_title", "lu zhai", "all", "luchai-wangwei", 99, true},
};

// One test over the table: the index of the built-in corpus is built once.
TEST(SoundSearch, FindsWhatReadersType)
{
    // Every case shares the one index, so cases must not depend on any search state left by an
    // earlier case.
    const SearchIndex &index = builtInIndex();
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        SearchFilters filters;
        // The scope strings in the table are "all", "title" and "author" and are passed through
        // unchanged.
        filters.scope = QString::fromLatin1(c.scope);
        const SearchResult result = index.search(filters, QString::fromUtf8(c.query));
        EXPECT_EQ(scoreOf(result, builtIn().poems, QString::fromLatin1(c.slug)), c.score);
        if (c.top) {
            // ASSERT_FALSE returns from the whole test, so an empty result on a top case skips all
            // later cases.
            ASSERT_FALSE(result.empty());
            EXPECT_EQ(builtIn().poems.at(result.front().index).slug.toStdString(), c.slug);
        }
        // Ranked: scores never rise, corpus order among equal scores.
        for (size_t k = 1; k < result.size(); ++k) {
            // For scores 99, 84, 84, the first step needs 99 >= 84. The second step needs the two
            // 84 hits in rising corpus index order.
            ASSERT_GE(result[k - 1].score, result[k].score);
            if (result[k - 1].score == result[k].score) {
                ASSERT_LT(result[k - 1].index, result[k].index);
            }
        }
    }
}

TEST(SoundSearch, SimplifiedQueryFindsTheTraditionalOnlyForm)
{
    // 后 and 後: the Simplified text carries 后 where the Taiwan text writes 後, so both
    // queries find the same poems.
    const SearchIndex &index = builtInIndex();
    // Default filters. One query uses the Simplified form and one the Traditional form, and both
    // must rank the same poem first.
    const SearchResult hou = index.search({}, QStringLiteral("隔江犹唱后庭花"));
    const SearchResult hou2 = index.search({}, QStringLiteral("隔江猶唱後庭花"));
    ASSERT_FALSE(hou.empty());
    ASSERT_FALSE(hou2.empty());
    EXPECT_EQ(builtIn().poems.at(hou.front().index).slug, QStringLiteral("poqinhuai-dumu"));
    EXPECT_EQ(builtIn().poems.at(hou2.front().index).slug, QStringLiteral("poqinhuai-dumu"));
}

TEST(SoundSearch, WithoutALexiconTheIndexSearchesTextOnly)
{
    // This build has no lexicon. Neither the initials query nor the 牀 variant of a corpus line
    // finds anything.
    const SearchIndex plain = SearchIndex::build(builtIn().poems);
    EXPECT_FALSE(plain.findsBySound());
    EXPECT_TRUE(plain.search({}, QStringLiteral("jys")).empty());
    EXPECT_TRUE(plain.search({}, QStringLiteral("牀前明月光")).empty());
}

TEST(SoundSearch, FiltersApplyToSoundMatches)
{
    SearchFilters filters;
    filters.author = QStringLiteral("杜甫");
    // If 杜甫 has no "ming yue" hit this loop checks nothing. Only the unknown author below is
    // required to empty the result.
    for (const SearchHit &hit : builtInIndex().search(filters, QStringLiteral("ming yue")))
        EXPECT_EQ(builtIn().poems.at(hit.index).authorSc, QStringLiteral("杜甫"));
    filters.author = QStringLiteral("no such poet");
    EXPECT_TRUE(builtInIndex().search(filters, QStringLiteral("ming yue")).empty());
}

// ---- The query reader ----

struct QueryCase {
    const char *name;
    const char *text;
    // Patterns are listed in the order parse yields them. For example, "jingyesi" gives syllables,
    // initials and jyutping ("sij"), while the spaced "jing ye si" gives no initials pattern.
    const char *patterns; // one letter per pattern: s pinyin syllables, i initials, j jyutping
};

// An empty string means parse yields no pattern at all: one letter, Han text, a leading digit, two
// digits, or punctuation.
const QueryCase kQueries[] = {
    {"toneless", "jingyesi", "sij"},
    {"spaced", "jing ye si", "sj"},
    {"numbered_pinyin", "ming2 yue4", "sj"},
    {"tone_six_is_jyutping", "jyut6", "j"},
    {"marked_is_pinyin", "míng", "s"},
    {"u_umlaut_is_pinyin", "lü", "si"},
    {"v_for_umlaut", "lv", "si"},
    {"apostrophe", "xi'an", "sj"},
    {"one_letter", "j", ""},
    {"han", "明月", ""},
    {"mixed_han_latin", "明yue", ""},
    {"leading_digit", "2ming", ""},
    {"two_digits", "ming22", ""},
    {"punctuation", "ming-yue", ""},
};

class SoundQueryCases : public testing::TestWithParam<QueryCase> {};

TEST_P(SoundQueryCases, ReadsPatterns)
{
    const QueryCase &c = GetParam();
    // The text is lowered before parsing, so these cases exercise parse only on lower-case input.
    const SoundQuery query = SoundQuery::parse(QString::fromUtf8(c.text).toLower());
    std::string kinds;
    // System is checked before mode, so a jyutping pattern maps to 'j' whatever its mode.
    for (const SoundPattern &p : query.patterns)
        kinds += p.system == SoundPattern::System::Jyutping ? 'j'
            : p.mode == SoundPattern::Mode::Initials        ? 'i'
                                                            : 's';
    EXPECT_EQ(kinds, c.patterns);
}

// gtest builds each test name from the case's name field, so these names must stay unique and be
// valid identifiers.
INSTANTIATE_TEST_SUITE_P(Texts, SoundQueryCases, testing::ValuesIn(kQueries),
                         [](const testing::TestParamInfo<QueryCase> &info) { return std::string(info.param.name); });

TEST(SoundQuery, MatchesSyllablesOfOneRun)
{
    auto syllables = [](QStringList words) {
        std::vector<Syllable> out;
        for (const QString &w : words)
            out.push_back(readSyllable(w));
        return out;
    };
    // The first four syllables of 床前明月光, read from marked pinyin.
    const std::vector<Syllable> line = syllables({QStringLiteral("chuáng"), QStringLiteral("qián"), QStringLiteral("míng"), QStringLiteral("yuè")});
    // Only the query's first pattern is tried against the line. A query with no pattern counts as
    // None.
    auto match = [&](const char *text) {
        const SoundQuery q = SoundQuery::parse(QString::fromUtf8(text));
        return q.patterns.empty() ? SoundPattern::Match::None
                                  : q.patterns.front().match(qsizetype(line.size()),
                                                             [&](qsizetype k) -> const Syllable & { return line[size_t(k)]; });
    };
    EXPECT_EQ(match("chuangqian"), SoundPattern::Match::Whole);
    EXPECT_EQ(match("chuangqi"), SoundPattern::Match::Prefix);
    EXPECT_EQ(match("chuang qi an"), SoundPattern::Match::None); // a space ends a syllable
    EXPECT_EQ(match("chuang2qian"), SoundPattern::Match::Whole);
    EXPECT_EQ(match("chuang2qi2"), SoundPattern::Match::None);   // a digit closes its syllable
    // Five syllables against a four-syllable line cannot match, not even as a prefix.
    EXPECT_EQ(match("chuangqianmingyueguang"), SoundPattern::Match::None);
}

// ---- The index against its reference ----

// Queries made from the poems' own readings (whole, cut, initials, numbered, marked,
// jyutping) and from random letters, with the filters a reader sets.
TEST(SoundSearch, IndexEqualsTheLinearReference)
{
    const PoemList all = builtIn().poems;
    // mid takes at most the first 240 poems, or fewer if the corpus is shorter.
    const PoemList poems = all.mid(0, 240);
    const SearchIndex index = SearchIndex::build(poems, builtIn().lexicon, 37);
    // A fixed seed keeps the generated queries the same on every run, so a failing query can be
    // reproduced.
    QRandomGenerator random(20261217);
    const QRegularExpression digits(QStringLiteral("[1-6]"));
    // Decomposes to NFD and removes combining marks, which strips tone marks from the readings.
    auto toneless = [](QString s) {
        s = s.normalized(QString::NormalizationForm_D);
        s.remove(QRegularExpression(QStringLiteral("\\p{Mn}")));
        return s.replace(QStringLiteral("ü"), QStringLiteral("v"));
    };
    std::vector<QString> queries;
    for (int k = 0; k < 100; ++k) {
        const Poem &poem = poems.at(qsizetype(random.bounded(int(poems.size()))));
        // Every fifth query (k % 5 == 4) reads jyutping and falls to the default branch of the
        // switch below.
        const bool cantonese = k % 5 == 4;
        const ReadingLines &readings = cantonese ? poem.jyutping : poem.pinyin;
        // Poems with no reading lines, and empty lines, are skipped, so there can be fewer than
        // 100 queries.
        if (readings.isEmpty())
            continue;
        const QStringList words = readings.at(random.bounded(int(readings.size()))).split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const int from = random.bounded(int(words.size()));
        // The span stays inside the line and holds at most four words. For example, with 5 words
        // and from = 3, the bound is min(4, 2) = 2, so length is 1 or 2.
        const int length = 1 + random.bounded(std::min(4, int(words.size()) - from));
        QStringList span = words.mid(from, length);
        QString query;
        // The cases build, in order: a joined toneless query, initials, a spaced query as stored
        // (toned or numbered), a toneless spaced query cut short, and spaced jyutping.
        switch (k % 5) {
        case 0: query = toneless(span.join(QString())); break;
        case 1: for (const QString &w : span) query += toneless(w).left(1); break;
        case 2: query = span.join(u' '); break;
        // The query drops its last two characters but keeps at least two. For example, "ming yue"
        // (8 characters) becomes "ming y" (6 characters).
        case 3: query = toneless(span.join(u' ')).left(std::max(2, int(toneless(span.join(u' ')).size()) - 2)); break;
        default: query = span.join(u' '); break;
        }
        queries.push_back(query);
    }
    // Twenty random lower-case strings of 2, 3 or 4 letters, cycling with k, probe near-misses and
    // prefixes.
    for (int k = 0; k < 20; ++k) {
        QString letters;
        for (int n = 0; n < 2 + k % 3; ++n)
            letters += QChar(u'a' + random.bounded(26));
        queries.push_back(letters);
    }
    // Three filters: the default, title scope and author scope. The era filter takes the first
    // poem's dynasty, so at least one poem passes it.
    std::vector<SearchFilters> filters(3);
    filters[1].scope = QStringLiteral("title");
    filters[2].scope = QStringLiteral("author");
    SearchFilters tang;
    tang.era = poems.at(0).dynastySc;
    filters.push_back(tang);
    for (const QString &query : queries)
        for (const SearchFilters &f : filters) {
            SCOPED_TRACE(query.toStdString() + " scope " + f.scope.toStdString());
            // The indexed search must equal the linear reference hit for hit. ASSERT stops at the
            // first differing query and filter pair.
            ASSERT_EQ(index.search(f, query), index.searchLinear(f, query));
        }
}

TEST(ScriptFold, LearnsTheSimplifiedFormsFromTheCorpus)
{
    // The fold is learned only from the poems given. Latin text and forms that are already
    // Simplified pass through unchanged, and a fold built from no poems changes nothing.
    const ScriptFold fold = ScriptFold::build(builtIn().poems);
    EXPECT_EQ(fold.fold(QStringLiteral("牀前明月光")), QStringLiteral("床前明月光"));
    EXPECT_EQ(fold.fold(QStringLiteral("後庭花")), QStringLiteral("后庭花"));
    EXPECT_EQ(fold.fold(QStringLiteral("jys 床")), QStringLiteral("jys 床"));
    EXPECT_EQ(ScriptFold::build({}).fold(QStringLiteral("後")), QStringLiteral("後"));
}

} // namespace

// Loading lists the corpus from a browsing index and completes it on a worker: the
// completed index answers every query as one built at once, and the browsing one lists
// and filters alike but finds no text.
TEST(SoundSearch, AnIndexCompletedFromItsBrowsingStageAnswersAsOneBuiltAtOnce)
{
    const PoemList &poems = builtIn().poems;
    const SearchIndex whole = SearchIndex::build(poems, builtIn().lexicon);
    const SearchIndex browse = SearchIndex::buildBrowse(poems);
    // The completed index is built from the browsing index plus the lexicon, not from the poems
    // again.
    const SearchIndex completed = SearchIndex::completed(browse, builtIn().lexicon);
    EXPECT_FALSE(browse.searchable());
    EXPECT_TRUE(completed.searchable());
    EXPECT_TRUE(completed.findsBySound());
    // The browsing stage must already agree with the full build on whether poem ids are unique.
    EXPECT_EQ(browse.idsUnique(), whole.idsUnique());
    SearchFilters tang;
    tang.era = QStringLiteral("唐五代");
    SearchFilters byAuthor;
    byAuthor.author = poems.first().authorSc;
    byAuthor.scope = QStringLiteral("author");
    // Three filter sets: none, an era, and the first poem's author with author scope. The era
    // trace is empty for two of them.
    for (const SearchFilters &filters : {SearchFilters(), tang, byAuthor}) {
        SCOPED_TRACE(filters.era.toStdString());
        // Empty and blank queries list the filtered corpus, and this works without any text index,
        // so the browsing stage must give the full build's listing.
        EXPECT_EQ(browse.search(filters, QString()), whole.search(filters, QString()));
        EXPECT_EQ(browse.search(filters, QStringLiteral("  ")), whole.search(filters, QStringLiteral("  ")));
        // A real text query on the browsing stage finds nothing.
        EXPECT_TRUE(browse.search(filters, QStringLiteral("月")).empty());
        for (const QString &query : {QStringLiteral("月"), QStringLiteral("明月"), QStringLiteral("李白"),
                                     QStringLiteral("libai"), QStringLiteral("jys"), QStringLiteral("靜夜"),
                                     QStringLiteral("ming4 jyut6"), poems.first().titleSc}) {
            SCOPED_TRACE(query.toStdString());
            EXPECT_EQ(completed.search(filters, query), whole.search(filters, query));
            // The completed index must also report the same search cost as the full build, not
            // just the same hits.
            EXPECT_EQ(completed.searchCost(filters, query), whole.searchCost(filters, query));
        }
    }
    // The first and last poems check slug lookup at both ends of the corpus.
    for (const Poem &poem : {poems.first(), poems.last()}) {
        EXPECT_EQ(browse.indexOfSlug(poem.slug), whole.indexOfSlug(poem.slug));
        // Lookup by the upper-cased id must agree between the completed index and the full build.
        // Whether it finds a poem is not asserted.
        EXPECT_EQ(completed.indexOfSlug(poem.id.toUpper()), whole.indexOfSlug(poem.id.toUpper()));
    }
}
