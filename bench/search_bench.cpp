// Library search on a full-size corpus: index build time and memory, one ranked search
// pass per query, and in the same run the floor it is measured against: one glibc memmem
// pass over the index's lower-cased UTF-8 buffer finding every occurrence. The summary at
// the end prints each search as a ratio to its floor, and the memo hit as a ratio to the
// cheapest floor.
//
// Corpus: $VERSO_BENCH_CORPUS (e.g. from `scripts/build-assets --full FILE`), else the
// built-in corpus repeated with varied ids and titles up to about 330,000 poems.
#include "core/models/char_lexicon.h"
#include "core/models/poem_corpus.h"
#include "core/platform/asset_bundle.h"
#include "core/state/home_state.h"
#include "core/state/search_index.h"

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <cstring>
#include <iostream>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace verso;

namespace {

constexpr int kSyntheticSize = 330000;

// Returns the corpus named by VERSO_BENCH_CORPUS when it parses to at least one poem. Otherwise it
// prints why and falls back to the built-in corpus, taken from the build tree's copy if present,
// else the source tree's. The built-in poems are repeated until exactly kSyntheticSize are held.
// With no usable built-in corpus the process exits with status 1 before any benchmark runs.
PoemList loadCorpus()
{
    const QByteArray path = qgetenv("VERSO_BENCH_CORPUS");
    if (!path.isEmpty()) {
        CorpusReadResult corpus = PoemCorpus::parseFile(QString::fromLocal8Bit(path));
        if (corpus.ok() && !corpus.poems.isEmpty())
            return corpus.poems;
        std::cerr << "cannot read " << path.constData() << ": " << corpus.error.toStdString() << "\n";
    }
    QString file = QStringLiteral(VERSO_BUILD_DIR "/data/assets/data/poems_corpus.json");
    if (!QFile::exists(file))
        file = QStringLiteral(VERSO_SOURCE_DIR "/assets/data/poems_corpus.json");
    CorpusReadResult builtIn = PoemCorpus::parseFile(file);
    if (!builtIn.ok() || builtIn.poems.isEmpty()) {
        std::cerr << "no corpus: " << builtIn.error.toStdString() << "\n";
        std::exit(1);
    }
    PoemList poems;
    poems.reserve(kSyntheticSize);
    // Both loops test the size, so the last copy can stop partway. The non-empty check above
    // guarantees the loop ends. For example, 1000 built-in poems give 330 full copies, and the
    // last carries the suffix 329.
    for (int copy = 0; poems.size() < kSyntheticSize; ++copy)
        for (const Poem &source : std::as_const(builtIn.poems)) {
            if (poems.size() >= kSyntheticSize)
                break;
            Poem poem = source;
            // Copy 0 keeps the original ids and titles, so title queries such as 静夜思 still find
            // the unaltered poems. Only ids, slugs and the three titles change. Lines and authors
            // are left alone, so a line query hits every copy.
            if (copy > 0) {
                const QString suffix = QString::number(copy);
                // The dash keeps a copy's id apart from an original id that ends in a digit.
                // Titles take the bare number.
                poem.id += QLatin1Char('-') + suffix;
                poem.slug += QLatin1Char('-') + suffix;
                poem.titleSc += suffix;
                poem.titleTw += suffix;
                poem.titleHk += suffix;
            }
            poems.append(poem);
        }
    return poems;
}

// Uses the same build-tree-then-source-tree lookup as the corpus and exits with status 1 if the
// file cannot be opened. A lexicon that fails to parse becomes a default-constructed CharLexicon
// rather than an error.
CharLexicon loadLexicon()
{
    QString file = QStringLiteral(VERSO_BUILD_DIR "/data/assets/data/char_lexicon.json");
    if (!QFile::exists(file))
        file = QStringLiteral(VERSO_SOURCE_DIR "/assets/data/char_lexicon.json");
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        std::cerr << "no lexicon\n";
        std::exit(1);
    }
    return CharLexicon::fromJson(QByteArrayView(in.readAll())).value_or(CharLexicon());
}

// A sound query and the Han text it stands for, whose memmem pass is its floor.
struct SoundQueryCase {
    std::string name;
    QString sound;
    QString han;
};

// Members are initialised in declaration order, so poems must stay declared before index and
// soundIndex, which both build from it.
struct Fixture {
    PoemList poems = loadCorpus();
    SearchIndex index = SearchIndex::build(poems);
    // The same corpus found by sound and in any script as well.
    SearchIndex soundIndex = SearchIndex::build(poems, loadLexicon());
    std::vector<std::pair<std::string, QString>> queries;
    std::vector<SoundQueryCase> soundQueries = {
        {"mingyue", QStringLiteral("mingyue"), QStringLiteral("明月")},
        {"numbered", QStringLiteral("ming2 yue4"), QStringLiteral("明月")},
        {"marked", QStringLiteral("míng yuè"), QStringLiteral("明月")},
        {"initials", QStringLiteral("jys"), QStringLiteral("静夜思")},
        {"title", QStringLiteral("jingyesi"), QStringLiteral("静夜思")},
        {"line", QStringLiteral("chuang qian ming yue guang"), QStringLiteral("床前明月光")},
        {"one", QStringLiteral("yue"), QStringLiteral("月")},
        {"jyutping", QStringLiteral("ming4 jyut6"), QStringLiteral("明月")},
        {"hongkong", QStringLiteral("牀前明月光"), QStringLiteral("床前明月光")},
    };

    // Needs at least seven poems for the late poem, which the synthetic corpus always has but a
    // corpus given by VERSO_BENCH_CORPUS might not.
    Fixture()
    {
        const Poem &middle = poems.at(poems.size() / 2);
        const Poem &late = poems.at(poems.size() - 7);
        const QString lateLines = late.linesSc.join(QString());
        // "rare" takes five characters starting at the third character of the late poem's joined
        // lines. If those lines are shorter than seven characters, a fixed text is used instead.
        queries = {{"mingyue", QStringLiteral("明月")},
                   {"yue", QStringLiteral("月")},
                   {"rare", lateLines.size() >= 7 ? lateLines.mid(2, 5) : QStringLiteral("鄜州夜")},
                   {"title", middle.titleSc},
                   {"author", middle.authorSc},
                   {"comma", QStringLiteral("，")},
                   {"latin", QStringLiteral("li")},
                   {"blank", QStringLiteral(" 明 月 ")}};
        // What a reader types: one to three characters from the lines, titles and authors
        // of poems spread over the corpus, fixed from run to run.
        for (int k = 0; k < 24; ++k) {
            // The poem index is k times both constants, modulo the corpus size. With 330,000
            // poems, k = 0 gives poem 0 and k = 1 gives poem 58,951, the same on every run.
            const Poem &poem = poems.at(qsizetype((quint64(k) * 7919u * 104729u) % quint64(poems.size())));
            // k % 3 picks both the field and the length, so titles give one character, authors two
            // and lines three. For example, k = 4 cuts two characters from an author.
            const QString source = k % 3 == 0 ? poem.titleSc
                : k % 3 == 1                  ? poem.authorSc
                                              : poem.linesSc.join(QString());
            const int length = 1 + k % 3;
            // The cut starts one character before the middle, clamped at 0. A five-character
            // source starts at index 1. Blank cuts are dropped, so there can be fewer than 24
            // typed queries, and their names keep k, so the gaps show.
            const QString text = source.mid(std::max<qsizetype>(0, source.size() / 2 - 1), length);
            if (!text.trimmed().isEmpty())
                queries.push_back({"typed" + std::to_string(k), text});
        }
    }
};

// A function-local static is built on the first call and reused after that. main calls it before
// registering anything, so loading the corpus and building both indexes are never inside a timed
// loop.
Fixture &fixture()
{
    static Fixture f;
    return f;
}

// Only the text index, without a lexicon, is rebuilt and timed. The text and posting sizes come
// from the fixture's index, which was built from the same poems in the same way.
void BM_IndexBuild(benchmark::State &state)
{
    const PoemList &poems = fixture().poems;
    qsizetype bytes = 0;
    for (auto _ : state) {
        SearchIndex index = SearchIndex::build(poems);
        bytes = index.memoryBytes();
        benchmark::DoNotOptimize(index);
    }
    state.counters["poems"] = double(poems.size());
    state.counters["indexMiB"] = double(bytes) / (1024.0 * 1024.0);
    state.counters["textMiB"] = double(fixture().index.textBytes()) / (1024.0 * 1024.0);
    state.counters["postingMiB"] = double(fixture().index.postingBytes()) / (1024.0 * 1024.0);
}

// Runs with default filters. The hits counter is the size of the last iteration's result.
void BM_Search(benchmark::State &state, size_t query)
{
    const Fixture &f = fixture();
    const QString &text = f.queries[query].second;
    size_t hits = 0;
    for (auto _ : state) {
        SearchResult result = f.index.search({}, text);
        hits = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["hits"] = double(hits);
}

// Declared ahead so that BM_Floor can come before the definition.
size_t floorPass(const QList<QByteArrayView> &segments, const QByteArray &needle);

// The floor: find every occurrence with memmem over the same bytes.
void BM_Floor(benchmark::State &state, size_t query)
{
    const Fixture &f = fixture();
    // The needle goes through the index's own query normalisation and is then encoded as UTF-8, so
    // its bytes can match the lower-cased buffer. For example, " 明 月 " is measured as whatever the
    // index itself would search for.
    const QByteArray needle = SearchIndex::normalizeQuery(f.queries[query].second).toUtf8();
    const QList<QByteArrayView> segments = f.index.textSegments();
    size_t occurrences = 0;
    for (auto _ : state) {
        occurrences = floorPass(segments, needle);
        benchmark::DoNotOptimize(occurrences);
    }
    state.counters["occurrences"] = double(occurrences);
}

// A sound (or other-script) query through the index that finds by sound.
void BM_Sound(benchmark::State &state, size_t query)
{
    const Fixture &f = fixture();
    const QString &text = f.soundQueries[query].sound;
    size_t hits = 0;
    for (auto _ : state) {
        SearchResult result = f.soundIndex.search({}, text);
        hits = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["hits"] = double(hits);
}

// The memmem floor of the Han text the sound query stands for.
void BM_SoundFloor(benchmark::State &state, size_t query)
{
    const Fixture &f = fixture();
    const QByteArray needle = SearchIndex::normalizeQuery(f.soundQueries[query].han).toUtf8();
    // The floor scans the text index's segments, not those of soundIndex. Both kinds of floor
    // therefore run over the same bytes.
    const QList<QByteArrayView> segments = f.index.textSegments();
    size_t occurrences = 0;
    for (auto _ : state) {
        occurrences = floorPass(segments, needle);
        benchmark::DoNotOptimize(occurrences);
    }
    state.counters["occurrences"] = double(occurrences);
}

// Counts non-overlapping matches, because each search resumes just past the previous hit: "aa" in
// "aaaa" counts 2, not 3. Each segment is searched on its own, so a match spanning two segments is
// not counted.
size_t floorPass(const QList<QByteArrayView> &segments, const QByteArray &needle)
{
    size_t occurrences = 0;
    for (const QByteArrayView buffer : segments) {
        const char *at = buffer.data();
        const char *end = buffer.data() + buffer.size();
        while (at < end) {
            const void *hit = memmem(at, size_t(end - at), needle.constData(), size_t(needle.size()));
            if (!hit)
                break;
            ++occurrences;
            at = static_cast<const char *>(hit) + needle.size();
        }
    }
    return occurrences;
}

// The scan the index replaces, same result.
void BM_Linear(benchmark::State &state, size_t query)
{
    const Fixture &f = fixture();
    const QString &text = f.queries[query].second;
    for (auto _ : state) {
        // No counters: the agreement check already compares this result with the index's result.
        SearchResult result = f.index.searchLinear({}, text);
        benchmark::DoNotOptimize(result);
    }
}

// UI-thread time of a committed search: the estimate, and the search itself when the
// estimate keeps it on the UI thread (otherwise a worker runs it).
void BM_UiThread(benchmark::State &state, size_t query)
{
    const Fixture &f = fixture();
    const QString &text = f.queries[query].second;
    bool onWorker = false;
    for (auto _ : state) {
        // The route is chosen again on each iteration. When the estimate exceeds kQuickSearchCost,
        // only the estimate is timed. The worker counter reports the last iteration's choice.
        onWorker = f.index.searchCost({}, text) > SearchIndex::kQuickSearchCost;
        if (!onWorker) {
            SearchResult result = f.index.search({}, text);
            benchmark::DoNotOptimize(result);
        }
    }
    state.counters["worker"] = onWorker ? 1 : 0;
}

// A rebuild of the screen with unchanged filters: the memo answers.
void BM_MemoHit(benchmark::State &state)
{
    // The manual clock lets the debounce elapse without sleeping. The untimed call before the loop
    // fills the memo, so every timed call repeats an unchanged query and filter state.
    ManualClock clock;
    HomeState home(&clock);
    home.replaceCorpus(fixture().poems);
    home._onSearchChanged(QStringLiteral("明月"));
    clock.advance(HomeState::kSearchDebounceMs);
    benchmark::DoNotOptimize(home._filteredPoems());
    for (auto _ : state)
        benchmark::DoNotOptimize(home._filteredPoems().size());
}

// The index against the scan it replaces, over the whole corpus: a fixed random set of
// queries (one to three characters cut from titles, authors and lines, Latin text, blanks
// around them, punctuation) under four filter sets must give the same poems in the same
// order with the same scores. Prints how many agree; a disagreement is named.
bool checkAgreement(int queryCount)
{
    const Fixture &f = fixture();
    // These six fixed cases come first, so a queryCount below six still checks all six:
    // punctuation, a lone blank, Latin text and a cut that ends on a comma.
    QList<QString> queries = {QStringLiteral("，"), QStringLiteral(" "), QStringLiteral("a"),
                              QStringLiteral("li bai"), QStringLiteral("月，"), QStringLiteral("。")};
    // An xorshift step on a fixed seed gives the same query set on every run. next(bound) needs a
    // nonzero bound. The empty-source check below and loadCorpus's non-empty guarantee supply one.
    quint64 seed = 0x9E3779B97F4A7C15ull;
    auto next = [&seed](quint64 bound) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return qsizetype(seed % bound);
    };
    while (queries.size() < queryCount) {
        const Poem &poem = f.poems.at(next(quint64(f.poems.size())));
        const qsizetype kind = next(4);
        // Lines are joined with a full-width comma so that a cut can cross a line break and pick
        // up punctuation. Kind 3 draws from the Tw lines, to test a second script.
        const QString source = kind == 0 ? poem.titleSc
            : kind == 1                  ? poem.authorSc
            : kind == 2                  ? poem.linesSc.join(QStringLiteral("，"))
                                         : poem.linesTw.join(QStringLiteral("，"));
        if (source.isEmpty())
            continue;
        const qsizetype length = 1 + next(3);
        QString text = source.mid(next(quint64(source.size())), length);
        // One query in eight, on average, gets a blank on each side.
        if (next(8) == 0)
            text = QLatin1Char(' ') + text + QLatin1Char(' ');
        queries.append(text);
    }
    SearchFilters era;
    era.era = QStringLiteral("唐五代");
    SearchFilters title;
    title.scope = QStringLiteral("title");
    SearchFilters author;
    author.scope = QStringLiteral("author");
    const std::vector<std::pair<const char *, SearchFilters>> filterSets = {
        {"all", {}}, {"era", era}, {"title", title}, {"author", author}};
    int checked = 0, agreed = 0;
    for (qsizetype q = 0; q < queries.size(); ++q) {
        // Each query runs under exactly one filter set, chosen by its index modulo four. For
        // example, q = 6 runs under "title" and q = 5 under "era".
        const auto &[filterName, filters] = filterSets[size_t(q) % filterSets.size()];
        const SearchResult indexed = f.index.search(filters, queries[q]);
        const SearchResult scanned = f.index.searchLinear(filters, queries[q]);
        ++checked;
        if (indexed == scanned)
            ++agreed;
        else
            std::cout << "  DISAGREES: [" << queries[q].toStdString() << "] filters " << filterName << ": "
                      << indexed.size() << " vs " << scanned.size() << " hits\n";
    }
    std::cout << "indexed search == linear scan over the whole corpus: " << agreed << " of " << checked
              << " queries (four filter sets)\n";
    // This becomes main's exit status, after the benchmarks have still run.
    return agreed == checked;
}

// Collects real times per run so that the summary can print ratios from this run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Stores each iteration run and each median aggregate under the benchmark's full name, so
    // Finalize can read times from this run. The runs are then passed to the console unchanged.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                _times[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)]
                    = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // Prints after the normal console output. A benchmark that did not run reads as 0; a zero
    // floor leaves that query out of the ratios and prints its ratios as 0.
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::cout << "\nsearch / memmem floor (same run), scan / floor, UI-thread ms:\n";
        double cheapestFloor = 0, worstUi = 0;
        std::vector<double> ratios;
        for (const auto &[name, query] : fixture().queries) {
            const double search = time("BM_Search/" + name);
            const double floor = time("BM_Floor/" + name);
            const double linear = time("BM_Linear/" + name);
            const double ui = time("BM_UiThread/" + name);
            if (floor > 0 && (cheapestFloor == 0 || floor < cheapestFloor))
                cheapestFloor = floor;
            if (floor > 0)
                ratios.push_back(search / floor);
            worstUi = std::max(worstUi, ui);
            std::cout << "  " << name << " [" << query.toStdString() << "]: "
                      << (floor > 0 ? search / floor : 0) << "x, scan " << (floor > 0 ? linear / floor : 0)
                      << "x, UI " << ui << " ms\n";
        }
        if (!ratios.empty()) {
            std::sort(ratios.begin(), ratios.end());
            // With an even count this takes the upper middle: four ratios give the one at index 2.
            std::cout << "  median search / floor: " << ratios[ratios.size() / 2] << "x over "
                      << ratios.size() << " queries\n";
        }
        std::cout << "  longest UI-thread time of a query: " << worstUi << " ms\n";
        const double postings = double(fixture().index.postingBytes());
        const double total = double(fixture().index.memoryBytes());
        // For example, 300 MiB in total with 100 MiB of postings prints 1.5x.
        std::cout << "  index memory / the index without posting lists: " << total / (total - postings)
                  << "x (" << total / 1048576.0 << " MiB)\n";
        if (cheapestFloor > 0)
            std::cout << "  memo hit / cheapest floor: " << time("BM_MemoHit") / cheapestFloor << "x\n";
        std::cout << "\nsound and script search / memmem floor of the same Han text (same run):\n";
        double worstSound = 0;
        for (const SoundQueryCase &q : fixture().soundQueries) {
            const double sound = time("BM_Sound/" + q.name);
            const double floor = time("BM_SoundFloor/" + q.name);
            const double ratio = floor > 0 ? sound / floor : 0;
            worstSound = std::max(worstSound, ratio);
            std::cout << "  " << q.name << " [" << q.sound.toStdString() << " ~ " << q.han.toStdString()
                      << "]: " << ratio << "x\n";
        }
        std::cout << "  worst sound search / floor: " << worstSound << "x (goal <= 2)\n";
        std::cout << "  index that finds by sound / text index: "
                  << double(fixture().soundIndex.memoryBytes()) / total << "x (goal <= 1.5; "
                  << fixture().soundIndex.soundBytes() / 1048576.0 << " MiB of sounds)\n";
    }

private:
    // Returns the first stored name, in sorted map order, that starts with the prefix. An exact
    // name sorts before longer names that share it, so "BM_Search/typed1" is found before
    // "BM_Search/typed10". A name absent from the map, for example one excluded by
    // --benchmark_filter, reads as 0.
    double time(const std::string &prefix) const
    {
        for (const auto &[name, value] : _times)
            if (name.rfind(prefix, 0) == 0)
                return value;
        return 0;
    }
    std::map<std::string, double> _times;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Initialize removes the benchmark flags from argv. Touching the fixture in the next line then
    // builds the corpus and both indexes before the agreement check and the timings.
    benchmark::Initialize(&argc, argv);
    std::cout << "corpus: " << fixture().poems.size() << " poems, index buffer "
              << fixture().index.textBytes() / (1024 * 1024) << " MiB\n";
    const bool agree = checkAgreement(400);
    // Three iterations, because each one rebuilds the whole index.
    benchmark::RegisterBenchmark("BM_IndexBuild", BM_IndexBuild)->Unit(benchmark::kMillisecond)->Iterations(3);
    // The names registered here must match the prefixes Finalize looks up. Each lambda captures
    // its own copy of i.
    for (size_t i = 0; i < fixture().queries.size(); ++i) {
        const std::string &name = fixture().queries[i].first;
        benchmark::RegisterBenchmark(("BM_Search/" + name).c_str(),
                                     [i](benchmark::State &s) { BM_Search(s, i); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_Floor/" + name).c_str(),
                                     [i](benchmark::State &s) { BM_Floor(s, i); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_Linear/" + name).c_str(),
                                     [i](benchmark::State &s) { BM_Linear(s, i); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_UiThread/" + name).c_str(),
                                     [i](benchmark::State &s) { BM_UiThread(s, i); })
            ->Unit(benchmark::kMillisecond);
    }
    for (size_t i = 0; i < fixture().soundQueries.size(); ++i) {
        const std::string &name = fixture().soundQueries[i].name;
        benchmark::RegisterBenchmark(("BM_Sound/" + name).c_str(),
                                     [i](benchmark::State &s) { BM_Sound(s, i); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_SoundFloor/" + name).c_str(),
                                     [i](benchmark::State &s) { BM_SoundFloor(s, i); })
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_MemoHit", BM_MemoHit)->Unit(benchmark::kMicrosecond);
    // Passing the reporter makes it the display reporter, so the summary prints once every
    // benchmark has finished.
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return agree ? 0 : 1;
}
