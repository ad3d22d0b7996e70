// The built-in corpus with its readings in context against the same corpus without them
// (the anchor), in the same run: file size and start-up parse time, each as a ratio.
//
//   build-bench/readings_bench [--corpus FILE] [benchmark flags]
//
// Without --corpus it reads the committed assets/data/poems_corpus.json. The anchor is
// made in memory by dropping the "pinyin" and "jyutping" members of every poem. A second
// pair drops the translations and appreciations from both sides as well: the readings'
// cost against the poems' texts alone, which translations would otherwise dilute.
#include "core/models/poem_corpus.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string corpusPath = VERSO_SOURCE_DIR "/assets/data/poems_corpus.json";
QByteArray withReadings;
QByteArray withoutReadings;
QByteArray textsWithReadings;
QByteArray textsWithoutReadings;

QByteArray dropReadings(const QByteArray &corpus)
{
    // The pipeline writes each reading as a member of string arrays without brackets or
    // quotes inside, so a pattern finds each one whole.
    static const QRegularExpression member(
        QStringLiteral(R"re(,"(pinyin|jyutping)":\[("[^"\\]*"(,"[^"\\]*")*)?\])re"));
    return QString::fromUtf8(corpus).remove(member).toUtf8();
}

// The corpus without translations and appreciations, written compactly the same way for
// both sides of the texts-only pair.
QByteArray withoutKeys(const QByteArray &corpus, const QStringList &keys)
{
    QJsonArray poems = QJsonDocument::fromJson(corpus).array();
    for (qsizetype i = 0; i < poems.size(); ++i) {
        QJsonObject poem = poems.at(i).toObject();
        for (const QString &key : keys)
            poem.remove(key);
        poems[i] = poem;
    }
    return QJsonDocument(poems).toJson(QJsonDocument::Compact);
}

void parse(benchmark::State &state, const QByteArray &bytes)
{
    qsizetype count = 0;
    for (auto _ : state) {
        verso::CorpusReadResult result = verso::PoemCorpus::parse(bytes);
        if (!result.ok())
            state.SkipWithError(qPrintable(result.error));
        count = result.poems.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["poems"] = double(count);
    state.counters["bytes"] = double(bytes.size());
}

void BM_AnchorWithoutReadings(benchmark::State &state) { parse(state, withoutReadings); }
void BM_WithReadings(benchmark::State &state) { parse(state, withReadings); }

void BM_TextsAnchorWithoutReadings(benchmark::State &state) { parse(state, textsWithoutReadings); }
void BM_TextsWithReadings(benchmark::State &state) { parse(state, textsWithReadings); }

BENCHMARK(BM_AnchorWithoutReadings)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_WithReadings)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TextsAnchorWithoutReadings)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TextsWithReadings)->Unit(benchmark::kMillisecond)->Iterations(10);

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Timing {
    double wall = 0; // what start-up waits for (a large corpus is read on several threads)
    double cpu = 0;  // the work of all threads, which the machine's load disturbs less
};

Timing parseOnce(const QByteArray &bytes)
{
    const double cpuStart = processCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const verso::CorpusReadResult result = verso::PoemCorpus::parse(bytes);
    const auto end = std::chrono::steady_clock::now();
    const double cpuEnd = processCpuSeconds();
    if (!result.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(result.error));
        std::exit(2);
    }
    return {std::chrono::duration<double>(end - start).count(), cpuEnd - cpuStart};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Parses the two sides in alternation, many times, so that a change of the machine's load
// falls on both; the ratio line gives the median of the pairs' ratios and each side's
// median time.
void printRatios(const char *name, const QByteArray &anchor, const QByteArray &measured)
{
    constexpr int kPairs = 61;
    std::vector<double> anchorWall, wall, wallRatio, anchorCpu, cpu, cpuRatio;
    for (int i = 0; i < kPairs; ++i) {
        const Timing a = parseOnce(anchor);
        const Timing m = parseOnce(measured);
        anchorWall.push_back(a.wall);
        wall.push_back(m.wall);
        wallRatio.push_back(m.wall / a.wall);
        anchorCpu.push_back(a.cpu);
        cpu.push_back(m.cpu);
        cpuRatio.push_back(m.cpu / a.cpu);
    }
    std::printf("{\"corpus\":\"%s\",\"anchorBytes\":%lld,\"bytes\":%lld,\"sizeRatio\":%.3f,"
                "\"anchorParseMs\":%.2f,\"parseMs\":%.2f,\"parseRatio\":%.3f,"
                "\"anchorCpuMs\":%.2f,\"cpuMs\":%.2f,\"cpuRatio\":%.3f}\n",
                name, static_cast<long long>(anchor.size()), static_cast<long long>(measured.size()),
                double(measured.size()) / double(anchor.size()), median(anchorWall) * 1000,
                median(wall) * 1000, median(wallRatio), median(anchorCpu) * 1000, median(cpu) * 1000,
                median(cpuRatio));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char *> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--corpus") == 0 && i + 1 < argc)
            corpusPath = argv[++i];
        else
            rest.push_back(argv[i]);
    }
    QFile file(QString::fromStdString(corpusPath));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", corpusPath.c_str());
        return 2;
    }
    withReadings = file.readAll();
    withoutReadings = dropReadings(withReadings);
    if (withoutReadings.size() == withReadings.size())
        std::fprintf(stderr, "note: %s carries no readings\n", corpusPath.c_str());
    const QStringList commentary{QStringLiteral("translations"), QStringLiteral("appreciation")};
    textsWithReadings = withoutKeys(withReadings, commentary);
    textsWithoutReadings = withoutKeys(withReadings, commentary + QStringList{QStringLiteral("pinyin"), QStringLiteral("jyutping")});

    int restCount = int(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    printRatios("shipped", withoutReadings, withReadings);
    printRatios("texts", textsWithoutReadings, textsWithReadings);
    return 0;
}
