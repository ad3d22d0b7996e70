#pragma once
// Text to 16-bit mono PCM with espeak-ng, together with the word events of the same
// synthesis.
//
// espeak-ng runs in a separate worker process (this executable started with
// "--speech-worker"): its C code has had memory-safety faults on unusual input and is
// not thread-safe, and a fault there must cost one request, not the service. Each
// SpeechSynthesizer owns one worker; several of them speak in parallel. A worker that
// dies is replaced; one that has not answered by the deadline is killed and replaced.
// One object is used by one thread at a time.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <sys/types.h>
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

enum class SynthesisFailure { None, Failed, TimedOut };

class SpeechSynthesizer {
public:
    explicit SpeechSynthesizer(std::chrono::milliseconds deadline);
    ~SpeechSynthesizer();  // kills the worker
    SpeechSynthesizer(const SpeechSynthesizer &) = delete;
    SpeechSynthesizer &operator=(const SpeechSynthesizer &) = delete;

    // Starts the worker now rather than at the first synthesis.
    bool start(std::string &error);

    // Speaks `utf8Text` (valid UTF-8, no NUL) with the espeak-ng voice `voiceName`.
    // On failure `error` says why: espeak-ng cannot start or lacks the voice, the worker
    // broke twice on the text, or it passed the deadline (TimedOut; the worker is killed).
    SynthesisFailure synthesize(std::string_view voiceName, std::string_view utf8Text, SynthesizedSpeech &speech,
                                std::string &error);

    // The worker's process id, or -1 when none runs.
    pid_t workerProcess() const;
    // Kills the worker at once and starts no other (any thread): a synthesis under way
    // and every later one fail. For shutting down with a worker that may hang.
    void shutDown();
    // Lines espeak-ng wrote to its standard error that were recognised as noise and
    // dropped ("No envelope"), summed over every worker this object has had. Any thread.
    std::uint64_t droppedEngineMessages() const { return _droppedMessages; }

    // espeak-ng's version text, part of every cache key so that a new engine re-speaks.
    static std::string engineVersion();

    // The worker's main loop: requests on stdin, replies on stdout, until stdin closes.
    static int runWorker();

private:
    struct Worker;
    Worker *_worker;
    std::chrono::milliseconds _deadline;
    std::atomic<std::uint64_t> _droppedMessages{0};
    std::uint64_t _reportedByWorker = 0;  // the current worker's own count
    std::atomic<bool> _shutDown{false};
};

} // namespace verso::service
