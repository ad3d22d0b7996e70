#pragma once
// Text to 16-bit mono PCM with espeak-ng, together with the word events of the same
// synthesis.
//
// espeak-ng runs in a separate worker process (this executable started with
// "--speech-worker"): its C code has had memory-safety faults on unusual input, and a
// fault there must cost one request, not the service. A worker that dies or stays
// silent longer than the time limit is killed and replaced on the next call. Calls are
// serialised (one worker, one synthesis at a time); callers on many threads simply queue.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace verso::service {

struct SpokenWord {
    std::uint64_t sample = 0;   // first sample of the word in the audio
    std::int32_t textPosition = 0;  // 1-based index of the word's first character in the input
    std::int32_t length = 0;        // its length in characters (code points)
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
    // Returns false with `error` set when espeak-ng cannot start, lacks the voice, or
    // the worker fails.
    static bool synthesize(std::string_view voiceName, std::string_view utf8Text,
                           SynthesizedSpeech &speech, std::string &error);

    // Ends the worker process (at shutdown, when no synthesis runs).
    static void shutdown();

    // espeak-ng's version text, part of every cache key so that a new engine re-speaks.
    static std::string engineVersion();

    // The worker's main loop: requests on stdin, replies on stdout, until stdin closes.
    static int runWorker();
};

} // namespace verso::service
