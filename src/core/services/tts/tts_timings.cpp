// Word timings replies: {"timings":[{"t":ms,"d":ms,"s":word}, ...]}.
#include "core/services/tts/verso_tts_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace verso {

namespace {

// kDefaultDurationMs is used when "d" is missing or below 1; kLookBack is how far before the
// cursor a failed search is retried.
constexpr int kDefaultDurationMs = 120;
constexpr int kLookBack = 4;

// Times from the wire are bounded so that t + d can't overflow.
int toMilliseconds(double value)
{
    // With both values within ±1e9, t + d stays below INT_MAX (2147483647); NaN becomes 0.
    constexpr double bound = 1e9;
    if (std::isnan(value))
        return 0;
    return int(std::trunc(std::clamp(value, -bound, bound)));
}

struct TimedWord {
    int t = 0;
    int d = kDefaultDurationMs;
    QString word;
};

// Reads one element; false when it makes the whole body unusable.
bool readElement(const QJsonValue &value, TimedWord &out)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    const QJsonValue t = object.value(QLatin1String("t"));
    const QJsonValue d = object.value(QLatin1String("d"));
    const QJsonValue s = object.value(QLatin1String("s"));
    // Each field may be absent, but a present field must have its JSON type; for example, a string
    // "t" rejects the element and, with it, the whole reply.
    if ((!t.isUndefined() && !t.isDouble()) || (!d.isUndefined() && !d.isDouble())
        || (!s.isUndefined() && !s.isString()))
        return false;
    out.t = t.isUndefined() ? 0 : toMilliseconds(t.toDouble());
    const int duration = d.isUndefined() ? kDefaultDurationMs : toMilliseconds(d.toDouble());
    // A zero or negative duration is replaced by the 120 ms default.
    out.d = duration < 1 ? kDefaultDurationMs : duration;
    out.word = s.toString().trimmed();
    return true;
}

} // namespace

QList<WordSpan> VersoTtsService::_parseTimingsJson(const QString &body, const SpokenChunk &piece)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8(), &error);
    // Malformed JSON or a non-object document yields no spans, and highlightSpanFor then falls
    // back to the weighted estimate.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonValue timings = document.object().value(QLatin1String("timings"));
    if (timings.isUndefined() || timings.isNull())
        return {};
    if (!timings.isArray())
        return {};
    const QJsonArray elements = timings.toArray();

    // Validate everything first: one bad element spoils the whole reply.
    QList<TimedWord> words;
    words.reserve(elements.size());
    for (const QJsonValue &element : elements) {
        TimedWord word;
        if (!readElement(element, word))
            return {};
        words.append(word);
    }

    // Words are matched case-insensitively against the piece text.
    const QString lower = piece.text.toLower();
    const int length = int(piece.text.size());
    QList<WordSpan> spans;
    int cursor = 0;
    for (const TimedWord &word : std::as_const(words)) {
        if (word.word.isEmpty())
            continue;
        const QString needle = word.word.toLower();
        // The search runs forward from the cursor. If that fails, it is retried from up to
        // kLookBack code units earlier, to catch overlapping words; a word that is still not found
        // is skipped, and its neighbours are kept.
        qsizetype found = lower.indexOf(needle, cursor);
        if (found < 0 && cursor > 0)
            found = lower.indexOf(needle, std::clamp(cursor - kLookBack, 0, length));
        if (found < 0)
            continue;
        const int f = int(found);
        // The cursor moves past the match by at least one code unit and, for a match starting
        // inside the text, stops at the piece's length.
        cursor = std::clamp(f + int(word.word.size()), f + 1, std::max(length, f + 1));
        // Text offsets are shifted by piece.start so they index the whole recited text; endMs is t
        // + d.
        spans.append({word.t, word.t + word.d, piece.start + f, piece.start + cursor});
    }
    return spans;
}

} // namespace verso
