// The built-in corpus with its readings in context against the same corpus without them
// (the anchor), in the same run: file size and start-up parse time, each as a ratio.
//
//   build-bench/readings_bench [--corpus FILE] [benchmark flags]
//
// Without --corpus it reads the committed assets/data/poems_corpus.json. The anchor is
// made in memory by dropping the "pinyin" and "jyutping" members of every poem.
#include "core/models/poem_corpus.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string corpusPath = VERSO_SOURCE_DIR "/assets/data/poems_corpus.json";
QByteArray withReadings;
QByteArray withoutReadings;

QByteArray dropReadings(const QByteArray &corpus)
{
    // The pipeline writes each reading as a member of string arrays without brackets or
    // quotes inside, so a pattern finds each one whole.
    static const QRegularExpression member(
        QStringLiteral(R"re(,"(pinyin|jyutping)":\[("[^"\\]*"(,"[^"\\]*")*)?\])re"));
    return QString::fromUtf8(corpus).remove(member).toUtf8();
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

BENCHMARK(BM_AnchorWithoutReadings)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_WithReadings)->Unit(benchmark::kMillisecond)->Iterations(10);

// The fastest of a few parses, for the ratio line.
double bestSeconds(const QByteArray &bytes)
{
    double best = 1e9;
    for (int i = 0; i < 7; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const verso::CorpusReadResult result = verso::PoemCorpus::parse(bytes);
        const auto end = std::chrono::steady_clock::now();
        if (!result.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(result.error));
            std::exit(2);
        }
        best = std::min(best, std::chrono::duration<double>(end - start).count());
    }
    return best;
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

    int restCount = int(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double anchor = bestSeconds(withoutReadings);
    const double readings = bestSeconds(withReadings);
    std::printf("{\"anchorBytes\":%lld,\"bytes\":%lld,\"sizeRatio\":%.3f,"
                "\"anchorParseMs\":%.2f,\"parseMs\":%.2f,\"parseRatio\":%.3f}\n",
                static_cast<long long>(withoutReadings.size()), static_cast<long long>(withReadings.size()),
                double(withReadings.size()) / double(withoutReadings.size()), anchor * 1000,
                readings * 1000, readings / anchor);
    return 0;
}
