// Corpus parsing: the reader's simdjson parse into Poem records against the anchor, the
// same parse into plain std::string records, on the same file in the same run.
//
//   build-bench/corpus_parse_bench [--corpus FILE] [benchmark flags]
//   build-bench/corpus_parse_bench --memory anchor|records|indexed --corpus FILE
//
// Without --corpus it reads $VERSO_FULL_CORPUS, else build-bench/full_corpus.json (made by
// bench/corpus_memory.sh with scripts/build-assets --full). --memory loads the corpus once
// in this process and prints one JSON line: resident memory before, after, and the peak.
#include "core/models/poem_corpus.h"
#include "core/state/search_index.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <map>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// One flat record per corpus object, with an owned std::string for each known text field. It is
// the anchor's record type, so the "anchor" memory mode measures these against the reader's Poem
// records.
struct PlainPoem {
    std::string id, slug, titleSc, titleTw, titleHk, authorSc, authorTc, dynastySc, dynastyTc, form,
        theme, emotion, source;
    std::vector<std::string> linesSc, linesTw, linesHk;
    std::map<std::string, std::string> translations, appreciation;
};

// Set once in main, from --corpus, else the environment variable, else the build default, before
// any benchmark or probe reads it. readCorpus and the "load" mode both open it.
std::string corpusPath;

// Walks the document as a top-level array of objects and matches each field's unescaped key
// against the known names. A missing key leaves its field empty. An unknown key falls through
// every branch with its value unread, and on-demand iteration skips that value when the loop moves
// on.
std::vector<PlainPoem> parsePlain(const simdjson::padded_string &json)
{
    // The parser is local to each call, and the string views it hands out point into its buffers,
    // so every value is copied into an owned std::string before the parser goes out of scope.
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document document = parser.iterate(json);
    std::vector<PlainPoem> poems;
    for (simdjson::ondemand::object object : document.get_array()) {
        PlainPoem poem;
        for (auto field : object) {
            const std::string_view key = field.unescaped_key();
            simdjson::ondemand::value value = field.value();
            // The three lambdas capture `value` by reference, so each one reads the current field.
            // text overwrites its target, so with a duplicate key the last value wins.
            auto text = [&](std::string &into) { into = std::string_view(value.get_string()); };
            auto lines = [&](std::vector<std::string> &into) {
                // lines appends to its vector, so a repeated lines key adds to the first list
                // rather than replacing it.
                for (std::string_view line : value.get_array())
                    into.emplace_back(line);
            };
            auto map = [&](std::map<std::string, std::string> &into) {
                // std::map::emplace does not overwrite, so a duplicate key inside translations or
                // appreciation keeps its first value.
                for (auto entry : value.get_object())
                    into.emplace(std::string(std::string_view(entry.unescaped_key())),
                                 std::string(std::string_view(entry.value().get_string())));
            };
            if (key == "id") text(poem.id);
            else if (key == "slug") text(poem.slug);
            else if (key == "titleSc") text(poem.titleSc);
            else if (key == "titleTw") text(poem.titleTw);
            else if (key == "titleHk") text(poem.titleHk);
            else if (key == "authorSc") text(poem.authorSc);
            else if (key == "authorTc") text(poem.authorTc);
            else if (key == "dynastySc") text(poem.dynastySc);
            else if (key == "dynastyTc") text(poem.dynastyTc);
            else if (key == "form") text(poem.form);
            else if (key == "theme") text(poem.theme);
            else if (key == "emotion") text(poem.emotion);
            else if (key == "source") text(poem.source);
            else if (key == "linesSc") lines(poem.linesSc);
            else if (key == "linesTw") lines(poem.linesTw);
            else if (key == "linesHk") lines(poem.linesHk);
            else if (key == "translations") map(poem.translations);
            else if (key == "appreciation") map(poem.appreciation);
        }
        // Moved so that the strings' heap buffers are not copied into the vector.
        poems.push_back(std::move(poem));
    }
    return poems;
}

// Exits with status 2 on an unreadable file, so neither the benchmarks nor the probe ever parse an
// empty buffer standing in for a missing file.
QByteArray readCorpus()
{
    QFile file(QString::fromStdString(corpusPath));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", corpusPath.c_str());
        std::exit(2);
    }
    return file.readAll();
}

// The file is read outside the timed loop. Each iteration copies it into a padded string, which
// simdjson needs so it can read past the end, so that copy is part of the timed work. count keeps
// the last iteration's size.
void BM_AnchorPlainRecords(benchmark::State &state)
{
    const QByteArray bytes = readCorpus();
    size_t count = 0;
    for (auto _ : state) {
        simdjson::padded_string json(bytes.constData(), size_t(bytes.size()));
        auto poems = parsePlain(json);
        count = poems.size();
        benchmark::DoNotOptimize(poems);
    }
    state.counters["poems"] = double(count);
    // Bytes processed are iterations × file size. For example, 3 iterations over a 400 MB file
    // report 1.2 GB, from which the library derives throughput.
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

// Hands the QByteArray straight to the reader's parse. If the parse fails, the run is marked as an
// error carrying the reader's message.
void BM_PoemRecords(benchmark::State &state)
{
    const QByteArray bytes = readCorpus();
    qsizetype count = 0;
    for (auto _ : state) {
        verso::CorpusReadResult result = verso::PoemCorpus::parse(bytes);
        if (!result.ok())
            state.SkipWithError(qPrintable(result.error));
        count = result.poems.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["poems"] = double(count);
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

// Both are fixed at three iterations and reported in milliseconds, so the two figures rest on the
// same number of full-corpus parses.
BENCHMARK(BM_AnchorPlainRecords)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PoemRecords)->Unit(benchmark::kMillisecond)->Iterations(3);

// The second field of /proc/self/statm is resident pages, which are scaled to KiB. For example,
// 25,000 pages × (4096 / 1024) gives 100,000 KiB. Returns 0 if the file cannot be opened or
// parsed.
long residentKiB()
{
    long pages = 0, resident = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// ru_maxrss is the process's highest resident size so far, in kilobytes on Linux. It never drops,
// so it also covers whatever ran before the probe.
long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Loads the corpus the way one mode does and reports memory. The file's bytes are read
// and released first, so "after" holds only the records (and the index).
int memoryProbe(const std::string &mode)
{
    // Taken before anything is loaded. The containers declared below are still empty, so the
    // difference between "after" and "before" is the loaded data.
    const long before = residentKiB();
    size_t count = 0;
    std::vector<PlainPoem> plain;
    verso::PoemList poems;
    verso::SearchIndex index;
    // "load" prints its own line, with timings and index sizes, and returns early. It goes through
    // parseFile, so no QByteArray from readCorpus is ever held in this path.
    if (mode == "load") {
        // The reader's own load of a cached corpus: the file mapped and parsed, then the
        // index built, as the loading worker does it.
        QElapsedTimer timer;
        timer.start();
        verso::CorpusReadResult result = verso::PoemCorpus::parseFile(QString::fromStdString(corpusPath));
        const qint64 parseMs = timer.elapsed();
        poems = std::move(result.poems);
        index = verso::SearchIndex::build(poems);
        const qint64 loadMs = timer.elapsed();
        // Returns freed heap pages to the system, so afterKiB counts live records rather than
        // parse buffers the allocator still keeps.
        malloc_trim(0);
        std::printf("{\"mode\":\"load\",\"poems\":%lld,\"beforeKiB\":%ld,\"afterKiB\":%ld,\"peakKiB\":%ld,"
                    "\"parseMs\":%lld,\"loadMs\":%lld,\"indexKiB\":%lld,\"postingKiB\":%lld}\n",
                    qlonglong(poems.size()), before, residentKiB(), peakKiB(), qlonglong(parseMs),
                    qlonglong(loadMs), qlonglong(index.memoryBytes() / 1024), qlonglong(index.postingBytes() / 1024));
        return 0;
    }
    {
        QByteArray bytes = readCorpus();
        if (mode == "anchor") {
            simdjson::padded_string json(bytes.constData(), size_t(bytes.size()));
            // The file buffer is dropped as soon as it has been copied, so only the padded copy is
            // live during the parse. The peak still sees both copies briefly.
            bytes = QByteArray();
            plain = parsePlain(json);
            count = plain.size();
        } else {
            verso::CorpusReadResult result = verso::PoemCorpus::parse(bytes);
            if (!result.ok()) {
                std::fprintf(stderr, "%s\n", qPrintable(result.error));
                return 2;
            }
            poems = std::move(result.poems);
            count = size_t(poems.size());
            if (mode == "indexed")
                index = verso::SearchIndex::build(poems);
        }
    }
    malloc_trim(0);
    std::printf("{\"mode\":\"%s\",\"poems\":%zu,\"beforeKiB\":%ld,\"afterKiB\":%ld,\"peakKiB\":%ld}\n",
                mode.c_str(), count, before, residentKiB(), peakKiB());
    return 0;
}

} // namespace

// Takes --corpus and --memory, each with its value, out of argv and passes everything else,
// argv[0] first, to the benchmark library, which parses its own flags. A trailing flag with no
// value is passed on unchanged.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::string memoryMode;
    std::vector<char *> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--corpus") == 0 && i + 1 < argc)
            corpusPath = argv[++i];
        else if (std::strcmp(argv[i], "--memory") == 0 && i + 1 < argc)
            memoryMode = argv[++i];
        else
            rest.push_back(argv[i]);
    }
    if (corpusPath.empty()) {
        const char *fromEnvironment = std::getenv("VERSO_FULL_CORPUS");
        // VERSO_BUILD_DIR is a string literal joined to the file name at compile time.
        corpusPath = fromEnvironment ? fromEnvironment : VERSO_BUILD_DIR "/full_corpus.json";
    }
    // With --memory no benchmark runs, and the exit status is the probe's.
    if (!memoryMode.empty())
        return memoryProbe(memoryMode);
    int restCount = int(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
