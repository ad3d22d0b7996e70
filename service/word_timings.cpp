/*
 * Turns espeak-ng word events into per-word timings and serialises them as compact JSON with Qt.
 * wordTimings keeps the first event of each written word. It ends each word at the next boundary
 * among word starts, clause ends and the end of the audio. It cuts the spelling out of the text by
 * code point offsets, then trims surrounding white space.
 */
#include "word_timings.h"

#include "text_checks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>

namespace verso::service {

namespace {

struct WrittenWord {
    std::uint64_t sample = 0;
    std::size_t first = 0;  // code point range in the text, end exclusive
    std::size_t end = 0;
};

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// At 22050 Hz, sample 11025 gives 500 ms, and integer division truncates. The rate must be
// positive, which wordTimings checks before any call.
long long toMs(std::uint64_t sample, int sampleRate)
{
    return static_cast<long long>(sample * 1000 / static_cast<std::uint64_t>(sampleRate));
}

} // namespace

std::vector<WordTiming> wordTimings(std::string_view utf8Text, const SynthesizedSpeech &speech)
{
    // This guard keeps toMs from dividing by zero.
    if (speech.sampleRate <= 0)
        return {};
    const std::size_t characters = codePointCount(utf8Text);

    std::vector<WrittenWord> words;
    for (const SpokenWord &event : speech.words) {
        // textPosition is 1-based, so 0 and negative positions are skipped, as are positions past
        // the last character.
        if (event.textPosition < 1)
            continue;
        const auto first = static_cast<std::size_t>(event.textPosition - 1);
        if (first >= characters)
            continue;
        // The length counts as at least 1 and is clipped to the end of the text.
        const std::size_t end = std::min(characters, first + static_cast<std::size_t>(std::max(1, event.length)));
        // This compares only with the last kept word, so folding works only when events arrive in
        // text order.
        if (!words.empty() && first >= words.back().first && first < words.back().end)
            continue;  // another spoken part of the same written word
        words.push_back({event.sample, first, end});
    }

    // For example, with a word at sample 1000, a clause end at 4000 and the next word at 5000, the
    // word ends at 4000.
    std::vector<std::uint64_t> boundaries = speech.clauseEnds;
    for (const WrittenWord &word : words)
        boundaries.push_back(word.sample);
    boundaries.push_back(speech.samples.size());
    std::sort(boundaries.begin(), boundaries.end());

    std::vector<WordTiming> timings;
    for (const WrittenWord &word : words) {
        const std::size_t from = byteOffsetOfCodePoint(utf8Text, word.first);
        const std::size_t to = byteOffsetOfCodePoint(utf8Text, word.end);
        const std::string_view spelled = trimmed(utf8Text.substr(from, to - from));
        if (spelled.empty())
            continue;
        // upper_bound finds the first boundary strictly after the start, so the word's own start
        // and any duplicates are passed over. If no boundary follows, the end equals the start and
        // the duration falls to the 1 ms floor.
        const auto next = std::upper_bound(boundaries.begin(), boundaries.end(), word.sample);
        const std::uint64_t endSample = next == boundaries.end() ? word.sample : *next;
        const long long startMs = toMs(word.sample, speech.sampleRate);
        const long long endMs = toMs(endSample, speech.sampleRate);
        timings.push_back({startMs, std::max(1LL, endMs - startMs), std::string(spelled)});
    }
    // A stable sort keeps text order for words that start at the same millisecond.
    std::stable_sort(timings.begin(), timings.end(),
                     [](const WordTiming &a, const WordTiming &b) { return a.startMs < b.startMs; });
    return timings;
}

std::string timingsJson(const std::vector<WordTiming> &timings)
{
    QJsonArray list;
    for (const WordTiming &timing : timings) {
        list.append(QJsonObject{
            {QStringLiteral("t"), static_cast<qint64>(timing.startMs)},
            {QStringLiteral("d"), static_cast<qint64>(timing.durationMs)},
            {QStringLiteral("s"), QString::fromUtf8(timing.word.data(), static_cast<qsizetype>(timing.word.size()))},
        });
    }
    const QJsonObject root{{QStringLiteral("timings"), list}};
    // Compact output has no white space, and the keys are short: t is the start, d the duration
    // and s the spelling.
    return QJsonDocument(root).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace verso::service
