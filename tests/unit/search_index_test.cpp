// The search index against a brute-force filter written straight from the rules, on the
// fixture corpus and on a generated corpus full of overlaps; plus the ranking cases that
// matter to a reader.
#include "core/models/poem_corpus.h"
#include "core/state/search_index.h"
#include "support/qt_printers.h"
#include "support/test_paths.h"

#include <QRandomGenerator>
#include <cmath>
#include <QSet>
#include <gtest/gtest.h>

using namespace verso;

namespace {

PoemList fixtureCorpus()
{
    const CorpusReadResult corpus =
        PoemCorpus::parseFile(test::fixturePath(QStringLiteral("home/assets/data/poems_corpus.json")));
    EXPECT_TRUE(corpus.ok()) << corpus.error.toStdString();
    return corpus.poems;
}

// The rules, written the slow and obvious way.
SearchResult oracle(const PoemList &poems, const SearchFilters &f, const QString &rawQuery)
{
    const QString q = rawQuery.trimmed().toLower();
    const QString comma = QStringLiteral("，");
    std::vector<std::pair<int, int>> scored; // (score, index)
    for (int i = 0; i < poems.size(); ++i) {
        const Poem &p = poems.at(i);
        if (f.era != QStringLiteral("全部") && f.era != p.dynastySc)
            continue;
        if ((f.dynasty && *f.dynasty != p.dynastySc) || (f.theme && *f.theme != p.theme)
            || (f.emotion && *f.emotion != p.emotion) || (f.author && *f.author != p.authorSc))
            continue;
        if (q.isEmpty()) {
            scored.push_back({0, i});
            continue;
        }
        const QStringList titles = {p.titleSc.toLower(), p.titleTw.toLower(), p.titleHk.toLower()};
        const QString linesSc = p.linesSc.join(comma).toLower();
        const QString linesTw = p.linesTw.join(comma).toLower();
        const bool exact = titles.contains(q);
        const bool titleHit = exact || titles[0].contains(q) || titles[1].contains(q) || titles[2].contains(q);
        const bool authorHit = p.authorSc.toLower().contains(q) || p.authorTc.toLower().contains(q);
        int score = 0;
        if (f.scope == QLatin1String("title"))
            score = exact ? 100 : titleHit ? 85 : 0;
        else if (f.scope == QLatin1String("author"))
            score = authorHit ? 80 : 0;
        else
            score = exact ? 100
                : titleHit ? 85
                : authorHit ? 65
                : (linesSc.startsWith(q) || linesTw.startsWith(q)) ? 55
                : (linesSc.contains(q) || linesTw.contains(q)) ? 35
                                                               : 0;
        if (score > 0)
            scored.push_back({score, i});
    }
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    SearchResult result;
    for (const auto &[score, index] : scored)
        result.push_back({index, score});
    return result;
}

std::vector<SearchFilters> filterTable(const PoemList &poems)
{
    std::vector<SearchFilters> table(1);
    auto with = [](auto set) {
        SearchFilters f;
        set(f);
        return f;
    };
    for (const QString &scope : {QStringLiteral("title"), QStringLiteral("author"), QStringLiteral("bogus")})
        table.push_back(with([&](SearchFilters &f) { f.scope = scope; }));
    if (poems.isEmpty())
        return table;
    const Poem &p = poems.first();
    table.push_back(with([&](SearchFilters &f) { f.era = p.dynastySc; }));
    table.push_back(with([&](SearchFilters &f) { f.era = QStringLiteral("不存在"); }));
    table.push_back(with([&](SearchFilters &f) { f.theme = p.theme; }));
    table.push_back(with([&](SearchFilters &f) { f.emotion = p.emotion; f.scope = QStringLiteral("title"); }));
    table.push_back(with([&](SearchFilters &f) { f.author = p.authorSc; }));
    table.push_back(with([&](SearchFilters &f) { f.dynasty = p.dynastySc; f.theme = p.theme; f.scope = QStringLiteral("author"); }));
    table.push_back(with([&](SearchFilters &f) { f.era = p.dynastySc; f.dynasty = QStringLiteral("宋金"); }));
    return table;
}

QString describe(const SearchFilters &f)
{
    return QStringLiteral("era=%1 dynasty=%2 theme=%3 emotion=%4 author=%5 scope=%6")
        .arg(f.era, f.dynasty.value_or(QStringLiteral("-")), f.theme.value_or(QStringLiteral("-")),
             f.emotion.value_or(QStringLiteral("-")), f.author.value_or(QStringLiteral("-")), f.scope);
}

// The indexed search, the byte scan it replaces and the oracle agree, with the corpus in
// one segment and cut into several.
void expectMatchesOracle(const PoemList &poems, const QStringList &queries)
{
    for (const qsizetype segmentRecords : {SearchIndex::kSegmentRecords, qsizetype(3)}) {
        const SearchIndex index = SearchIndex::build(poems, segmentRecords);
        for (const SearchFilters &filters : filterTable(poems))
            for (const QString &query : queries) {
                SCOPED_TRACE(QString(describe(filters) + QStringLiteral(" query=[") + query
                                     + QStringLiteral("] segment=") + QString::number(segmentRecords))
                                 .toStdString());
                const SearchResult expected = oracle(poems, filters, query);
                ASSERT_EQ(index.search(filters, query), expected);
                ASSERT_EQ(index.searchLinear(filters, query), expected);
            }
    }
}

// Every character and every two-character run of the poems' texts, plus awkward inputs.
QStringList queriesFrom(const PoemList &poems)
{
    QSet<QString> set;
    for (const Poem &p : poems)
        for (const QString &text : QStringList{p.titleSc, p.titleTw, p.titleHk, p.authorSc,
                                               p.authorTc, p.linesSc.join(QStringLiteral("，")),
                                               p.linesHk.join(QStringLiteral("，"))})
            for (qsizetype i = 0; i < text.size(); ++i) {
                set.insert(text.mid(i, 1));
                set.insert(text.mid(i, 2));
                set.insert(text.mid(i, 4));
            }
    QStringList queries(set.begin(), set.end());
    queries << QString() << QStringLiteral("   ") << QStringLiteral("  月 ") << QStringLiteral("MOON")
            << QStringLiteral("moon song") << QStringLiteral("无此诗") << QStringLiteral("光，疑")
            << QString(QChar(0xFFFD)) << QStringLiteral("\u00FF");
    queries.sort();
    return queries;
}

PoemList generatedCorpus(int count)
{
    // A tiny alphabet makes queries hit titles, authors and lines of many poems at once.
    const QString alphabet = QStringLiteral("月明光aAbB，");
    QRandomGenerator generator(20240101);
    auto text = [&](int maxLength) {
        QString s;
        const int length = int(generator.bounded(maxLength + 1));
        for (int i = 0; i < length; ++i)
            s += alphabet.at(int(generator.bounded(alphabet.size())));
        return s;
    };
    PoemList poems;
    for (int i = 0; i < count; ++i) {
        Poem p;
        p.id = QStringLiteral("g%1").arg(i);
        p.titleSc = text(3);
        // Variants are often equal, which the index stores once.
        p.titleTw = generator.bounded(2) ? p.titleSc : text(3);
        p.titleHk = generator.bounded(2) ? p.titleTw : text(3);
        p.authorSc = text(2);
        p.authorTc = generator.bounded(2) ? p.authorSc : text(2);
        for (int l = int(generator.bounded(3)); l > 0; --l)
            p.linesSc.append(text(5));
        p.linesTw = generator.bounded(2) ? p.linesSc : QStringList{text(5)};
        p.dynastySc = generator.bounded(2) ? QStringLiteral("唐五代") : QStringLiteral("宋金");
        p.theme = generator.bounded(2) ? QStringLiteral("山水田园") : QStringLiteral("咏史抒怀");
        poems.append(p);
    }
    return poems;
}

} // namespace

TEST(SearchIndex, MatchesOracleOnFixtureCorpus)
{
    const PoemList poems = fixtureCorpus();
    ASSERT_FALSE(poems.isEmpty());
    expectMatchesOracle(poems, queriesFrom(poems));
}

TEST(SearchIndex, MatchesOracleOnGeneratedCorpus)
{
    const PoemList poems = generatedCorpus(400);
    QStringList queries;
    const QString alphabet = QStringLiteral("月明光aAbB，");
    for (QChar a : alphabet) {
        queries << QString(a);
        for (QChar b : alphabet)
            queries << QString(a) + b;
    }
    queries << QStringLiteral("月明光") << QStringLiteral("ab，") << QStringLiteral("a，b");
    expectMatchesOracle(poems, queries);
}

// A larger corpus over a mixed alphabet (Chinese, Latin in both cases, Greek, a character
// outside the Basic Multilingual Plane, the comma, blanks), cut into many segments, so
// common and rare characters get both kinds of posting list. Thousands of random queries:
// single characters, runs taken from the texts, random strings, blanks around them.
TEST(SearchIndex, IndexedSearchAgreesWithTheScanOnRandomQueries)
{
    const QStringList alphabet = {QStringLiteral("月"), QStringLiteral("明"), QStringLiteral("光"),
                                  QStringLiteral("疑"), QStringLiteral("霜"), QStringLiteral("，"),
                                  QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("z"),
                                  QStringLiteral("Σ"), QStringLiteral("σ"), QStringLiteral(" "),
                                  QStringLiteral("\U00020000"), QStringLiteral("é"), QStringLiteral("天"),
                                  QStringLiteral("地")};
    QRandomGenerator generator(77);
    // Skewed choice: the first letters are common, the last ones rare.
    auto letter = [&] {
        const int pick = int(generator.bounded(alphabet.size() * alphabet.size()));
        return alphabet.at(int(std::sqrt(double(pick))));
    };
    auto text = [&](int maxLength) {
        QString s;
        for (int i = int(generator.bounded(maxLength + 1)); i > 0; --i)
            s += letter();
        return s;
    };
    PoemList poems;
    for (int i = 0; i < 3000; ++i) {
        Poem p;
        p.id = QStringLiteral("r%1").arg(i);
        p.titleSc = text(4);
        p.titleTw = generator.bounded(3) ? p.titleSc : text(4);
        p.titleHk = generator.bounded(3) ? p.titleTw : text(4);
        p.authorSc = text(3);
        p.authorTc = generator.bounded(2) ? p.authorSc : text(3);
        for (int l = int(generator.bounded(5)); l > 0; --l)
            p.linesSc.append(text(12));
        p.linesTw = generator.bounded(2) ? p.linesSc : QStringList{text(12), text(6)};
        p.dynastySc = generator.bounded(2) ? QStringLiteral("唐五代") : QStringLiteral("宋金");
        p.theme = generator.bounded(3) ? QStringLiteral("山水田园") : QStringLiteral("咏史抒怀");
        poems.append(p);
    }
    QStringList queries;
    for (const QString &a : alphabet)
        queries << a << a + a;
    while (queries.size() < 2500) {
        const Poem &p = poems.at(int(generator.bounded(poems.size())));
        const QString source = generator.bounded(2) ? p.linesSc.join(QStringLiteral("，"))
                                                    : p.titleTw + p.authorTc;
        QString query = generator.bounded(4) == 0 || source.isEmpty()
            ? text(4)
            : source.mid(int(generator.bounded(source.size())), int(generator.bounded(1, 5)));
        if (generator.bounded(8) == 0)
            query = QStringLiteral("  ") + query + QLatin1Char(' ');
        if (generator.bounded(6) == 0)
            query = query.toUpper();
        queries << query;
    }
    const SearchIndex index = SearchIndex::build(poems, 250);
    SearchFilters tangTitle;
    tangTitle.era = QStringLiteral("唐五代");
    tangTitle.scope = QStringLiteral("title");
    SearchFilters author;
    author.scope = QStringLiteral("author");
    SearchFilters theme;
    theme.theme = QStringLiteral("咏史抒怀");
    for (const SearchFilters &filters : {SearchFilters{}, tangTitle, author, theme})
        for (qsizetype q = 0; q < queries.size(); ++q) {
            const QString &query = queries.at(q);
            SCOPED_TRACE(QString(describe(filters) + QStringLiteral(" query=[") + query + QLatin1Char(']')).toStdString());
            const SearchResult expected = index.searchLinear(filters, query);
            ASSERT_EQ(index.search(filters, query), expected);
            // The oracle on every tenth query keeps the test quick. A cut surrogate pair
            // (a lone half) is compared between the two searches only: both read its
            // UTF-8 form, the oracle its UTF-16 units.
            if (q % 10 == 0 && QStringView(query).isValidUtf16())
                ASSERT_EQ(expected, oracle(poems, filters, query));
        }
}

TEST(SearchIndex, ACancelledSearchStopsEarly)
{
    const PoemList poems = generatedCorpus(400);
    const SearchIndex index = SearchIndex::build(poems, 50);
    const std::atomic<bool> cancelled(true);
    EXPECT_TRUE(index.search({}, QStringLiteral("月明"), &cancelled).empty());
    const std::atomic<bool> running(false);
    EXPECT_EQ(index.search({}, QStringLiteral("月明"), &running), index.searchLinear({}, QStringLiteral("月明")));
}

TEST(SearchIndex, CostGrowsWithTheWorkToConfirm)
{
    const PoemList poems = generatedCorpus(400);
    const SearchIndex index = SearchIndex::build(poems);
    EXPECT_EQ(index.searchCost({}, QString()), 0);
    EXPECT_EQ(index.searchCost({}, QStringLiteral("无")), 0); // a character no poem has
    EXPECT_GT(index.searchCost({}, QStringLiteral("月")), 0);
    EXPECT_GT(index.searchCost({}, QStringLiteral("月明")), 0);
    // The title scope looks at fewer poems than all fields.
    SearchFilters title;
    title.scope = QStringLiteral("title");
    EXPECT_LT(index.searchCost(title, QStringLiteral("月明")), index.searchCost({}, QStringLiteral("月明")));
}

TEST(SearchIndex, EmptyCorpusAndEmptyIndex)
{
    const SearchIndex empty = SearchIndex::build({});
    EXPECT_TRUE(empty.search({}, QStringLiteral("月")).empty());
    EXPECT_TRUE(empty.search({}, QString()).empty());
    EXPECT_TRUE(SearchIndex().search({}, QStringLiteral("月")).empty());
}

TEST(SearchIndex, RankingCases)
{
    const PoemList poems = fixtureCorpus();
    const SearchIndex index = SearchIndex::build(poems);
    auto scoreOf = [&](const SearchResult &result, const QString &id) {
        for (const SearchHit &hit : result)
            if (poems.at(hit.index).id == id)
                return hit.score;
        return 0;
    };
    SearchFilters title;
    title.scope = QStringLiteral("title");
    SearchFilters author;
    author.scope = QStringLiteral("author");
    const struct {
        const char *name;
        SearchFilters filters;
        QString query;
        QString id;
        int score;
    } cases[] = {
        {"exact Simplified title", {}, QStringLiteral("明月"), QStringLiteral("p5"), 100},
        {"Traditional title ranks exact", {}, QStringLiteral("靜夜思"), QStringLiteral("p1"), 100},
        {"title contains", {}, QStringLiteral("夜思"), QStringLiteral("p1"), 85},
        {"author hit", {}, QStringLiteral("李白"), QStringLiteral("p2"), 65},
        {"Traditional author", {}, QStringLiteral("蘇軾"), QStringLiteral("p4"), 65},
        {"first line start", {}, QStringLiteral("床前"), QStringLiteral("p1"), 55},
        {"later in the lines", {}, QStringLiteral("疑是"), QStringLiteral("p1"), 35},
        {"across a line break needs the comma", {}, QStringLiteral("光，，疑"), QStringLiteral("p1"), 35},
        {"no match across a line break", {}, QStringLiteral("光疑"), QStringLiteral("p1"), 0},
        {"Hong Kong lines are not indexed", {}, QStringLiteral("港独有"), QStringLiteral("p7"), 0},
        {"case folded", {}, QStringLiteral("MOON SONG"), QStringLiteral("p6"), 100},
        {"case folded lines", {}, QStringLiteral("the moon"), QStringLiteral("p6"), 55},
        {"title scope ignores lines", title, QStringLiteral("床前"), QStringLiteral("p1"), 0},
        {"title scope ignores authors", title, QStringLiteral("李白"), QStringLiteral("p1"), 0},
        {"title scope exact", title, QStringLiteral("明月"), QStringLiteral("p5"), 100},
        {"author scope", author, QStringLiteral("月明"), QStringLiteral("p8"), 80},
        {"author scope ignores titles", author, QStringLiteral("月夜"), QStringLiteral("p8"), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scoreOf(index.search(c.filters, c.query), c.id), c.score);
    }
}

TEST(SearchIndex, OrderIsScoreThenCorpusOrder)
{
    const PoemList poems = fixtureCorpus();
    const SearchIndex index = SearchIndex::build(poems);
    const SearchResult result = index.search({}, QStringLiteral("明月"));
    QStringList ids;
    for (const SearchHit &hit : result)
        ids << poems.at(hit.index).id + QLatin1Char(':') + QString::number(hit.score);
    // Exact title, then the poem that opens with it, then the rest in corpus order.
    EXPECT_EQ(ids.join(QLatin1Char(' ')), QStringLiteral("p5:100 p4:55 p1:35 p2:35 p9:35"));
}

TEST(SearchIndex, BlankQueryListsPassingPoemsInCorpusOrder)
{
    const PoemList poems = fixtureCorpus();
    const SearchIndex index = SearchIndex::build(poems);
    SearchFilters tang;
    tang.era = QStringLiteral("唐五代");
    tang.theme = QStringLiteral("山水田园");
    const SearchResult result = index.search(tang, QStringLiteral("   "));
    QStringList ids;
    for (const SearchHit &hit : result) {
        EXPECT_EQ(hit.score, 0);
        ids << poems.at(hit.index).id;
    }
    EXPECT_EQ(ids, (QStringList{QStringLiteral("p3"), QStringLiteral("p7"), QStringLiteral("p9")}));
}

TEST(SearchIndex, EntryHoldsLoweredJoinedTexts)
{
    const PoemList poems = fixtureCorpus();
    const SearchIndex index = SearchIndex::build(poems);
    const PoemSearchEntry moon = index.entry(5);
    EXPECT_EQ(moon.poem->id, QStringLiteral("p6"));
    EXPECT_EQ(moon.titleSc, QByteArrayView("moon song"));
    EXPECT_EQ(moon.linesSc, QByteArrayView("the moon is bright,，the night is long."));
    const PoemSearchEntry first = index.entry(0);
    EXPECT_EQ(QString::fromUtf8(first.linesSc), QStringLiteral("床前明月光，，疑是地上霜。，举头望明月，，低头思故乡。"));
    EXPECT_EQ(QString::fromUtf8(first.titleHk), QStringLiteral("靜夜思"));
}

TEST(SearchIndex, MemoKey)
{
    SearchFilters f;
    EXPECT_EQ(filterMemoKey(12, f, QStringLiteral("月")), QStringLiteral("12|全部|null|null|null|null|all|月"));
    f.dynasty = QStringLiteral("宋金");
    f.author = QStringLiteral("苏轼");
    f.scope = QStringLiteral("title");
    EXPECT_EQ(filterMemoKey(3, f, QString()), QStringLiteral("3|全部|宋金|null|null|苏轼|title|"));
}
