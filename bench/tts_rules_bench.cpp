// Cost of the recitation rules that run often: one highlight placement per position
// report (with and without word timings), and cutting a long appreciation into pieces.
// Each is reported against an anchor measured in the same run:
//   - highlight: one std::lower_bound over the piece's distribution (the floor of any
//     placement);
//   - chunking: one pass over the text counting sentence ends.
#include "core/services/tts/verso_tts_service.h"

#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>

using verso::SpokenChunk;
using verso::VersoTtsService;
using verso::WordSpan;

namespace {

const QString kLine = QStringLiteral("春眠不觉晓，处处闻啼鸟。夜来风雨声，花落知多少。");

// A 600-unit poem piece with one timed word of two characters per 300 ms.
struct PoemPiece {
    SpokenChunk piece;
    QList<double> cdf;
    QList<WordSpan> spans;
    qint64 lengthMs = 0;

    PoemPiece()
    {
        const QString text = kLine.repeated(600 / kLine.size()).left(600);
        piece = {text, 0, int(text.size())};
        cdf = VersoTtsService::_buildWeightedCdf(text);
        for (int i = 0, t = 0; i + 2 <= text.size(); i += 2, t += 300)
            spans.append({t, t + 300, i, i + 2});
        lengthMs = spans.last().endMs;
    }
};

const PoemPiece &poemPiece()
{
    static const PoemPiece piece;
    return piece;
}

void BM_Anchor_CdfLowerBound(benchmark::State &state)
{
    const auto &p = poemPiece();
    double fraction = 0;
    for (auto _ : state) {
        fraction = fraction >= 1 ? 0 : fraction + 0.0007;
        benchmark::DoNotOptimize(std::lower_bound(p.cdf.begin(), p.cdf.end(), fraction));
    }
}
BENCHMARK(BM_Anchor_CdfLowerBound);

void BM_HighlightWithoutTimings(benchmark::State &state)
{
    const auto &p = poemPiece();
    qint64 position = 0;
    for (auto _ : state) {
        position = position >= p.lengthMs ? 0 : position + 97;
        benchmark::DoNotOptimize(VersoTtsService::highlightSpanFor(
            p.piece, true, {}, p.cdf, position, double(position) / double(p.lengthMs)));
    }
}
BENCHMARK(BM_HighlightWithoutTimings);

void BM_HighlightWithTimings(benchmark::State &state)
{
    const auto &p = poemPiece();
    qint64 position = 0;
    for (auto _ : state) {
        position = position >= p.lengthMs ? 0 : position + 97;
        benchmark::DoNotOptimize(VersoTtsService::highlightSpanFor(
            p.piece, true, p.spans, p.cdf, position, double(position) / double(p.lengthMs)));
    }
}
BENCHMARK(BM_HighlightWithTimings);

// A 5,000-unit appreciation: sentences of Chinese prose with commas and full stops.
const QString &appreciation()
{
    static const QString text = QStringLiteral(
        "此诗写春日清晨醒来的所感，语言平易自然，而意境深远。诗人由听觉写起，"
        "啼鸟处处，显出春光之盛；继而回想夜来风雨，不免生出惜花之情！")
                                    .repeated(80)
                                    .left(5000);
    return text;
}

void BM_Anchor_ScanText(benchmark::State &state)
{
    const QString &text = appreciation();
    for (auto _ : state)
        benchmark::DoNotOptimize(std::count(text.begin(), text.end(), QChar(u'。')));
}
BENCHMARK(BM_Anchor_ScanText);

void BM_SplitAppreciation(benchmark::State &state)
{
    const QString &text = appreciation();
    const auto sizes = VersoTtsService::pieceSizesFor(QStringLiteral("appreciation"));
    for (auto _ : state)
        benchmark::DoNotOptimize(VersoTtsService::_splitIntoChunks(text, sizes.first, sizes.later));
}
BENCHMARK(BM_SplitAppreciation);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
