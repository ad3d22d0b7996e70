// Where the karaoke highlight sits for a position in a piece's audio.
#include "core/services/tts/verso_tts_service.h"

#include <algorithm>
#include <cmath>

namespace verso {

namespace {

// The highlight runs slightly ahead of the voice so the eye meets the word as it sounds.
constexpr qint64 kLeadMs = 35;
// Bounds on a timed word's duration before it is shared out among its characters; a zero-length
// word still gets an 80 ms divisor.
constexpr int kMinWordMs = 80;
constexpr int kMaxWordMs = 30000;
// Without timings, other scripts light a run of this many code units.
constexpr int kLatinRun = 8;

// Relative time assumed for each code unit when no timings exist: sentence ends take longest,
// clause marks come next, and spaces and newlines are short.
double weightOf(QChar c)
{
    switch (c.unicode()) {
    case u'。': case u'！': case u'？': case u'.': case u'!': case u'?':
        return 3.2;
    case u'，': case u'；': case u'、': case u',': case u';':
        return 2.2;
    case u' ': case u'\n':
        return 0.35;
    default:
        return 1.0;
    }
}

} // namespace

bool VersoTtsService::isCjkLanguage(const QString &lang)
{
    // Only "zh" matches as a prefix ("zh-CN", "zh-Hant"); Japanese and Korean must match exactly,
    // so "ja-JP" is not treated as CJK.
    return lang.startsWith(QLatin1String("zh")) || lang == QLatin1String("ja")
           || lang == QLatin1String("ko");
}

bool VersoTtsService::isHighlightPunctuation(QChar c)
{
    switch (c.unicode()) {
    case u'，': case u'。': case u'！': case u'？': case u'、': case u'；': case u'：':
    case u',': case u'.': case u'!': case u'?': case u';': case u':':
    case u'"': case u'\'': case u'“': case u'”': case u'‘': case u'’':
    case u'（': case u'）': case u'(': case u')': case u'《': case u'》': case u'【': case u'】':
    case u'\u2014': case u'\u2026':
        return true;
    default:
        return c.isSpace();
    }
}

QList<double> VersoTtsService::_buildWeightedCdf(const QString &text)
{
    if (text.isEmpty())
        return {};
    QList<double> cdf;
    cdf.reserve(text.size());
    double sum = 0;
    // Example: for "春。" the weights 1.0 and 3.2 sum to 4.2, giving a CDF of about [0.238, 1.0].
    for (const QChar c : text) {
        sum += weightOf(c);
        cdf.append(sum);
    }
    for (double &entry : cdf)
        entry /= sum;
    // Sets the last entry to exactly 1.0 so that rounding in the division cannot leave a fraction
    // of 1.0 with no entry at or above it.
    cdf.last() = 1.0;
    return cdf;
}

VersoTtsService::Span VersoTtsService::highlightSpanFor(const SpokenChunk &piece, bool cjk,
                                                        const QList<WordSpan> &spans,
                                                        const QList<double> &cdf,
                                                        qint64 positionMs, double fraction)
{
    const QString &text = piece.text;
    const int length = int(text.size());
    const int S = piece.start;
    // E is at least start + 1, so the clamp ranges below stay valid for an empty piece.
    const int E = std::max(piece.end, piece.start + 1);

    // Without timings, or for a negative position, the playback fraction picks the first code unit
    // whose cumulative weight reaches it.
    if (spans.isEmpty() || positionMs < 0) {
        int i = 0;
        if (!cdf.isEmpty()) {
            const auto last = cdf.begin() + std::min<qsizetype>(cdf.size(), length);
            const auto it = std::lower_bound(cdf.begin(), last, fraction);
            // A fraction beyond every entry within the text's length lands on the last of those
            // entries.
            i = it == last ? int(last - cdf.begin()) - 1 : int(it - cdf.begin());
            i = std::max(i, 0);
        }
        // For CJK, the highlight steps back over punctuation so that it rests on a character.
        if (cjk)
            while (i > 0 && i < length && isHighlightPunctuation(text.at(i)))
                --i;
        const int start = std::clamp(S + i, S, E - 1);
        // Non-CJK text lights a run of kLatinRun code units, cut off at the piece's end.
        const int end = std::clamp(start + (cjk ? 1 : kLatinRun), S + 1, E);
        return {start, end};
    }

    // Spans come in time order: the last one that has begun (with the lead) is the word.
    const auto after = std::upper_bound(spans.begin(), spans.end(), positionMs + kLeadMs,
                                         [](qint64 p, const WordSpan &span) { return p < span.startMs; });
    // Before the first span begins, the first word is shown.
    const WordSpan &word = after == spans.begin() ? spans.first() : *(after - 1);
    Span span{word.start, word.end};
    // A multi-character CJK word lights one non-punctuation character at a time, chosen by the
    // elapsed share of its duration. Example: a 4-character word of 400 ms, 150 ms in, gives q =
    // 185/400 = 0.4625 and floor(4 × 0.4625) = 1, which is the second character.
    if (cjk && word.end - word.start > 1) {
        const int from = std::clamp(word.start - S, 0, length);
        const int to = std::clamp(word.end - S, 0, length);
        QList<int> positions;
        for (int k = from; k < to; ++k)
            if (!isHighlightPunctuation(text.at(k)))
                positions.append(k);
        const int m = int(positions.size());
        if (m > 0) {
            const double duration = std::clamp(word.endMs - word.startMs, kMinWordMs, kMaxWordMs);
            const double q = std::clamp(double(positionMs - word.startMs + kLeadMs) / duration,
                                        0.0, 0.999);
            const int k = std::clamp(int(std::floor(m * q)), 0, m - 1);
            span.start = S + positions.at(k);
            span.end = span.start + 1;
        }
    }
    return span;
}

} // namespace verso
