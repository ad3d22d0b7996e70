#pragma once
// Speech audio and word timings per (language, text), synthesised once and kept on disk.
//
// A request is answered at once from memory (recent results, up to a byte budget, least
// recently used out first) or from the disk cache; otherwise it joins the synthesis of
// the same text already under way, or a new synthesis is queued. The queue is bounded:
// when it is full the request is refused and the caller answers 429. Several speech
// threads, each with its own worker process, take syntheses from the queue. Each result
// is stored as two files under <cache>/tts/<2 hex>/<key>.{json,mp3} that appear together
// or not at all (speech_cache_files.h). The folder is bounded: when its files exceed the
// disk budget (checked at start and after each write), whole results are deleted, least
// recently written or read from disk first, until 80% of the budget remain. Thread-safe.
#include "speech_synthesizer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace verso::service {

struct SpeechResult {
    std::string mp3;
    std::string timingsJson;
};

struct SpeechOutcome {
    std::shared_ptr<const SpeechResult> result;  // null on failure
    bool synthesised = false;                    // this request ran the synthesis
    bool timedOut = false;                       // the synthesis passed its deadline
    std::string error;
};

struct SpeechStoreStats {
    std::uint64_t syntheses = 0;  // syntheses run (successful or not)
    std::uint64_t memoryHits = 0; // answered from memory
    std::uint64_t diskHits = 0;   // answered from the disk cache
    std::uint64_t shared = 0;     // answered by waiting for another request's synthesis
    std::uint64_t refused = 0;    // refused because the queue was full
    std::uint64_t timedOut = 0;   // syntheses whose worker was killed at the deadline
    std::uint64_t queued = 0;     // syntheses waiting now
    std::uint64_t engineMessagesDropped = 0;  // espeak-ng "No envelope" lines
};

struct SpeechStoreOptions {
    std::uint64_t diskBudgetBytes = 512ull * 1024 * 1024;
    std::size_t memoryBudgetBytes = 32 * 1024 * 1024;
    int workers = 2;                  // speech threads, one worker process each
    std::size_t queueCapacity = 128;  // syntheses waiting for a worker
    std::chrono::milliseconds deadline{30000};  // per synthesis
};

class SpeechStore {
public:
    SpeechStore(std::filesystem::path cacheFolder, SpeechStoreOptions options);
    ~SpeechStore();  // stop()

    using Done = std::function<void(SpeechOutcome)>;

    // `voice` is the espeak-ng voice for `lang`; `text` is valid UTF-8 without NUL.
    // Calls `done` exactly once: before returning when memory or disk has the result,
    // else later from a speech thread. Returns false, without calling `done`, when the
    // queue is full or the store is stopping.
    bool get(std::string_view lang, std::string_view voice, std::string_view text, Done done);

    // Seconds a refused client should wait before asking again, from the queue's length
    // and the recent time per synthesis.
    int retryAfterSeconds() const;

    // Kills the workers (even a hung one), answers every waiting request with an error
    // and joins the speech threads. Later get() calls are refused.
    void stop();

    SpeechStoreStats stats() const;

private:
    struct Job {
        std::string key;
        std::string voice;
        std::string text;
        std::vector<Done> waiters;  // the first one started the synthesis
    };

    std::string keyFor(std::string_view lang, std::string_view voice, std::string_view text) const;
    std::filesystem::path pathFor(const std::string &key, const char *extension) const;
    bool readCached(const std::string &key, SpeechResult &result) const;
    bool writeCached(const std::string &key, const SpeechResult &result);
    // Both called with _mutex held.
    std::shared_ptr<const SpeechResult> recall(const std::string &key);
    void remember(const std::string &key, std::shared_ptr<const SpeechResult> result);
    void serveQueue(SpeechSynthesizer &synthesizer);
    SpeechOutcome synthesise(SpeechSynthesizer &synthesizer, const Job &job);
    // Measures the folder and deletes the oldest results while it is over budget.
    void trimDisk();

    std::filesystem::path _folder;
    SpeechStoreOptions _options;
    std::string _engineVersion;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::shared_ptr<Job>> _queue;
    std::unordered_map<std::string, std::shared_ptr<Job>> _inflight;
    bool _stopping = false;
    std::size_t _running = 0;
    double _secondsPerSynthesis = 1.0;  // moving average
    struct Remembered {
        std::shared_ptr<const SpeechResult> result;
        std::list<std::string>::iterator recency;
    };
    std::unordered_map<std::string, Remembered> _memory;
    std::list<std::string> _recency;  // most recently used first
    std::size_t _memoryBytes = 0;
    std::atomic<std::uint64_t> _diskBytes{0};  // as last measured, plus writes since
    std::mutex _trimMutex;
    std::vector<std::unique_ptr<SpeechSynthesizer>> _synthesizers;
    std::vector<std::thread> _threads;
    std::atomic<std::uint64_t> _syntheses{0};
    std::atomic<std::uint64_t> _memoryHits{0};
    std::atomic<std::uint64_t> _diskHits{0};
    std::atomic<std::uint64_t> _shared{0};
    std::atomic<std::uint64_t> _refused{0};
    std::atomic<std::uint64_t> _timedOut{0};
};

} // namespace verso::service
