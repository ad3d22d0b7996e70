#pragma once
// Text to 16-bit mono PCM with espeak-ng, together with the word events of the same
// synthesis. espeak-ng keeps global state and is not thread-safe, so every call goes
// through one process-wide mutex; callers on many threads simply queue.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace verso::service {

struct SpokenWord {
    std::uint64_t sample = 0;   // first sample of the word in the audio
    int textPosition = 0;       // 1-based index of the word's first character in the input
    int length = 0;             // its length in characters (code points)
};

struct SynthesizedSpeech {
    int sampleRate = 0;
    std::vector<std::int16_t> samples;
    std::vector<SpokenWord> words;             // in the order espeak-ng reported them
    std::vector<std::uint64_t> clauseEnds;     // sample positions where clauses end
};

class SpeechSynthesizer {
public:
    // Speaks `utf8Text` (valid UTF-8, no NUL) with the espeak-ng voice `voiceName`.
    // Returns false with `error` set when espeak-ng cannot start or lacks the voice.
    static bool synthesize(std::string_view voiceName, std::string_view utf8Text,
                           SynthesizedSpeech &speech, std::string &error);

    // espeak-ng's version text, part of every cache key so that a new engine re-speaks.
    static std::string engineVersion();
};

} // namespace verso::service
