#pragma once
// Speech audio and word timings per (language, text), synthesised once and kept on disk.
//
// Recent results stay in memory too (up to a byte budget, least recently used out
// first). Each result is stored as two files under <cache>/tts/<2 hex>/<key>.{json,mp3}, each
// written under a temporary name and renamed into place (timings first, so a present
// MP3 always has its timings). Concurrent requests for one key wait for the single
// synthesis under way instead of starting another. The folder is bounded: when its files
// exceed the disk budget (checked at start and after each write), whole results are
// deleted, least recently written or read from disk first, until 80% of the budget
// remain. Thread-safe.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace verso::service {

struct SpeechResult {
    std::string mp3;
    std::string timingsJson;
};

struct SpeechOutcome {
    std::shared_ptr<const SpeechResult> result;  // null on failure
    bool synthesised = false;                    // this request ran the synthesis
    std::string error;
};

struct SpeechStoreStats {
    std::uint64_t syntheses = 0;  // syntheses run (successful or not)
    std::uint64_t memoryHits = 0; // answered from memory
    std::uint64_t diskHits = 0;   // answered from the disk cache
    std::uint64_t shared = 0;     // answered by waiting for another request's synthesis
};

class SpeechStore {
public:
    explicit SpeechStore(std::filesystem::path cacheFolder, std::uint64_t diskBudgetBytes = 512ull * 1024 * 1024,
                         std::size_t memoryBudgetBytes = 32 * 1024 * 1024);

    // `voice` is the espeak-ng voice for `lang`; `text` is valid UTF-8 without NUL.
    SpeechOutcome get(std::string_view lang, std::string_view voice, std::string_view text);

    SpeechStoreStats stats() const;

private:
    std::string keyFor(std::string_view lang, std::string_view voice, std::string_view text) const;
    std::filesystem::path pathFor(const std::string &key, const char *extension) const;
    bool readCached(const std::string &key, SpeechResult &result) const;
    bool writeCached(const std::string &key, const SpeechResult &result) const;
    // Both called with _mutex held.
    std::shared_ptr<const SpeechResult> recall(const std::string &key);
    void remember(const std::string &key, std::shared_ptr<const SpeechResult> result);
    SpeechOutcome synthesise(std::string_view voice, std::string_view text, const std::string &key);
    // Measures the folder and deletes the oldest results while it is over budget.
    void trimDisk();

    std::filesystem::path _folder;
    std::string _engineVersion;
    std::mutex _mutex;
    std::unordered_map<std::string, std::shared_future<SpeechOutcome>> _inflight;
    struct Remembered {
        std::shared_ptr<const SpeechResult> result;
        std::list<std::string>::iterator recency;
    };
    std::unordered_map<std::string, Remembered> _memory;
    std::list<std::string> _recency;  // most recently used first
    std::size_t _memoryBytes = 0;
    std::size_t _memoryBudget;
    std::uint64_t _diskBudget;
    std::atomic<std::uint64_t> _diskBytes{0};  // as last measured, plus writes since
    std::mutex _trimMutex;
    std::atomic<std::uint64_t> _syntheses{0};
    std::atomic<std::uint64_t> _memoryHits{0};
    std::atomic<std::uint64_t> _diskHits{0};
    std::atomic<std::uint64_t> _shared{0};
};

} // namespace verso::service
