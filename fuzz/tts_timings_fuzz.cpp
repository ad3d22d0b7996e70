// Feeds arbitrary bytes to the word-timings reader as a reply body, and checks that every
// span it yields lies inside the piece, that the highlight computed from those spans
// stays inside the piece at any position, and that chunking the same bytes as text keeps
// its pieces in order and inside the text.
#include "core/services/tts/verso_tts_service.h"

#include <cstdint>
#include <cstdlib>

using verso::SpokenChunk;
using verso::VersoTtsService;

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void checkHighlight(const SpokenChunk &piece, const QList<verso::WordSpan> &spans, bool cjk)
{
    const QList<double> cdf = VersoTtsService::_buildWeightedCdf(piece.text);
    for (const qint64 position : {qint64(-50), qint64(0), qint64(35), qint64(999), qint64(1) << 40}) {
        for (const double fraction : {0.0, 0.5, 1.0}) {
            const auto span = VersoTtsService::highlightSpanFor(piece, cjk, spans, cdf, position, fraction);
            require(span.start >= piece.start && span.end <= piece.end && span.start < span.end);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString body = QString::fromUtf8(bytes);

    const SpokenChunk pieces[] = {
        {QStringLiteral("春眠不觉晓，处处闻啼鸟。"), 7, 19},
        {QStringLiteral("The moon rises over the sea."), 0, 28},
    };
    for (const SpokenChunk &piece : pieces) {
        const auto spans = VersoTtsService::_parseTimingsJson(body, piece);
        for (const auto &span : spans) {
            require(span.start >= piece.start && span.end <= piece.end && span.start < span.end);
            require(span.endMs > span.startMs);
        }
        checkHighlight(piece, spans, true);
        checkHighlight(piece, spans, false);
    }

    const QString trimmed = body.trimmed();
    for (const auto &sizes : {VersoTtsService::PieceSizes{600, 600}, VersoTtsService::PieceSizes{140, 220},
                              VersoTtsService::PieceSizes{3, 5}}) {
        int previousEnd = 0;
        for (const SpokenChunk &chunk : VersoTtsService::_splitIntoChunks(body, sizes.first, sizes.later)) {
            require(!chunk.text.isEmpty());
            require(chunk.start >= previousEnd && chunk.end <= trimmed.size() && chunk.start < chunk.end);
            previousEnd = chunk.end;
        }
    }
    return 0;
}
