/*
 * Caches synthesised speech under a hash of engine version, voice, language and text, in memory
 * and on disk, and runs new syntheses on a pool of threads. get looks in memory, then joins a Job
 * already in flight, then checks disk, and only then queues a Job; serveQueue threads pop Jobs,
 * call synthesise through their own SpeechSynthesizer, remember the result and call every waiter
 * outside the lock. _mutex guards the queue, the in-flight map, the memory cache and the timing
 * average, while the counters are atomics read by stats. trimDisk has its own mutex and runs at
 * construction and whenever the tracked disk bytes pass the budget.
 */
#include "speech_store.h"

#include "mp3_encoder.h"
#include "speech_cache_files.h"
#include "word_timings.h"

#include <QCryptographicHash>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace verso::service {

namespace {

// A few milliseconds of silence, so that text with nothing to say still gives playable audio.
constexpr int silenceMs = 100;

} // namespace

// The tts subfolder is appended here, so every path and the trim work under <cache>/tts.
SpeechStore::SpeechStore(std::filesystem::path cacheFolder, SpeechStoreOptions options)
    : _folder(std::move(cacheFolder) / "tts")
    , _options(options)
    , _engineVersion(SpeechSynthesizer::engineVersion())
{
    trimDisk();
    // At least one thread runs even when the option is zero or negative, so a queued job always
    // has a thread to take it.
    for (int i = 0; i < std::max(1, _options.workers); ++i) {
        auto synthesizer = std::make_unique<SpeechSynthesizer>(_options.deadline);
        // Started now, so the first request does not wait for a process to start.
        std::string error;
        // A failed start is only logged: synthesize starts the worker again on its next call.
        if (!synthesizer->start(error))
            std::fprintf(stderr, "verso-service: %s\n", error.c_str());
        // The thread keeps a raw pointer; the unique_ptr moved into _synthesizers next keeps the
        // synthesizer alive for the store's lifetime.
        _threads.emplace_back([this, worker = synthesizer.get()] { serveQueue(*worker); });
        _synthesizers.push_back(std::move(synthesizer));
    }
}

SpeechStore::~SpeechStore()
{
    stop();
}

void SpeechStore::trimDisk()
{
    namespace fs = std::filesystem;
    std::unique_lock<std::mutex> trimming(_trimMutex, std::try_to_lock);
    if (!trimming.owns_lock())
        return;  // another request is trimming already

    // A result's files (and any temporary file left beside them) share the key before
    // the first '.', and go together. Age is the newest time among them.
    struct Entry {
        fs::file_time_type used = fs::file_time_type::min();
        std::uint64_t bytes = 0;
        std::vector<fs::path> files;
    };
    std::map<fs::path, Entry> entries;
    std::uint64_t total = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(_folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (!it->is_regular_file(ignored))
            continue;
        const std::uintmax_t size = it->file_size(ignored);
        if (ignored)
            continue;
        const fs::file_time_type time = it->last_write_time(ignored);
        const std::string name = it->path().filename().string();
        // Example: abcd.mp3, abcd.json and abcd.mp3.4242-7.tmp in one subfolder all map to the key
        // <subfolder>/abcd and so to one entry.
        Entry &entry = entries[it->path().parent_path() / name.substr(0, name.find('.'))];
        entry.used = std::max(entry.used, time);
        entry.bytes += size;
        entry.files.push_back(it->path());
        total += size;
    }

    if (total > _options.diskBudgetBytes) {
        std::vector<const Entry *> oldestFirst;
        for (const auto &[key, entry] : entries)
            oldestFirst.push_back(&entry);
        std::sort(oldestFirst.begin(), oldestFirst.end(),
                  [](const Entry *a, const Entry *b) { return a->used < b->used; });
        // The trim goes below the budget, to four fifths of it, so a few new writes do not start
        // another trim at once: a 500 byte budget gives a target of 400.
        const std::uint64_t target = _options.diskBudgetBytes / 5 * 4;
        std::size_t removed = 0;
        for (const Entry *entry : oldestFirst) {
            if (total <= target)
                break;
            // The MP3 goes first, so a present MP3 still always has its timings.
            std::vector<fs::path> files = entry->files;
            // stable_partition puts the .mp3 paths in front and keeps the rest in order; failed
            // removals are ignored.
            std::stable_partition(files.begin(), files.end(),
                                  [](const fs::path &file) { return file.extension() == ".mp3"; });
            for (const fs::path &file : files) {
                std::error_code ignored;
                fs::remove(file, ignored);
            }
            // min keeps the unsigned total from going below zero.
            total -= std::min(total, entry->bytes);
            ++removed;
        }
        std::fprintf(stderr, "verso-service: speech cache trimmed: %zu results deleted, %llu bytes kept\n", removed,
                     static_cast<unsigned long long>(total));
    }
    // Writes that landed during the walk are counted again at the next trim.
    _diskBytes = total;
}

std::shared_ptr<const SpeechResult> SpeechStore::recall(const std::string &key)
{
    // A hit moves its key to the front of the recency list; splice moves the node itself, so the
    // iterator stored in _memory stays valid.
    const auto found = _memory.find(key);
    if (found == _memory.end())
        return nullptr;
    _recency.splice(_recency.begin(), _recency, found->second.recency);
    return found->second.result;
}

void SpeechStore::remember(const std::string &key, std::shared_ptr<const SpeechResult> result)
{
    const std::size_t bytes = result->mp3.size() + result->timingsJson.size() + key.size();
    // A result bigger than the whole budget is not kept, and a key already present is left as it
    // is, so its bytes are never counted twice.
    if (bytes > _options.memoryBudgetBytes || _memory.count(key))
        return;
    // Evicts from the back of _recency, the least recently used, until the new result fits.
    // Example: budget 100, 90 in use, a new result of 30: entries go oldest first until at most 70
    // remain.
    while (_memoryBytes + bytes > _options.memoryBudgetBytes && !_recency.empty()) {
        const auto oldest = _memory.find(_recency.back());
        _memoryBytes -= oldest->second.result->mp3.size() + oldest->second.result->timingsJson.size() + oldest->first.size();
        _memory.erase(oldest);
        _recency.pop_back();
    }
    _recency.push_front(key);
    // The entry holds the iterator of its list node, so recall and eviction find it without
    // searching.
    _memory.emplace(key, Remembered{std::move(result), _recency.begin()});
    _memoryBytes += bytes;
}

std::string SpeechStore::keyFor(std::string_view lang, std::string_view voice, std::string_view text) const
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Fields are joined with '|' and include the engine version, so another espeak-ng version
    // gives other keys and does not reuse old files.
    const std::string prefix = "v1|" + _engineVersion + "|" + std::string(voice) + "|" + std::string(lang) + "|";
    hash.addData(QByteArrayView(prefix.data(), static_cast<qsizetype>(prefix.size())));
    hash.addData(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    // The SHA-256 hex digest is cut to its first 40 characters, which name the files.
    return hash.result().toHex().left(40).toStdString();
}

std::filesystem::path SpeechStore::pathFor(const std::string &key, const char *extension) const
{
    // The key's first two characters pick a subfolder: key ab12… with .mp3 becomes
    // <folder>/ab/ab12….mp3.
    return _folder / key.substr(0, 2) / (key + extension);
}

bool SpeechStore::readCached(const std::string &key, SpeechResult &result) const
{
    return readSpeechFiles(pathFor(key, ".mp3"), result.mp3, pathFor(key, ".json"), result.timingsJson);
}

bool SpeechStore::writeCached(const std::string &key, const SpeechResult &result)
{
    std::error_code error;
    // The subfolder may not exist yet for the first result with this prefix.
    std::filesystem::create_directories(pathFor(key, ".json").parent_path(), error);
    if (error)
        return false;
    return writeSpeechFiles(pathFor(key, ".mp3"), result.mp3, pathFor(key, ".json"), result.timingsJson);
}

SpeechOutcome SpeechStore::synthesise(SpeechSynthesizer &synthesizer, const Job &job)
{
    // Counted before the attempt, so failures and timeouts are included.
    ++_syntheses;
    SpeechOutcome outcome;
    // Set even on failure; serveQueue passes it on only to the first waiter.
    outcome.synthesised = true;
    SynthesizedSpeech speech;
    switch (synthesizer.synthesize(job.voice, job.text, speech, outcome.error)) {
    case SynthesisFailure::None:
        break;
    case SynthesisFailure::TimedOut:
        ++_timedOut;
        outcome.timedOut = true;
        std::fprintf(stderr, "verso-service: a synthesis passed its deadline; its worker was replaced\n");
        return outcome;
    case SynthesisFailure::Failed:
        return outcome;
    }
    auto result = std::make_shared<SpeechResult>();
    // Timings come from the engine's words and the text, before any silence is added.
    result->timingsJson = timingsJson(wordTimings(job.text, speech));
    if (speech.samples.empty())
        speech.samples.assign(static_cast<std::size_t>(speech.sampleRate) * silenceMs / 1000, 0);
    result->mp3 = encodeMp3(speech.samples, speech.sampleRate);
    if (result->mp3.empty()) {
        outcome.error = "the MP3 encoder rejected the audio";
        return outcome;
    }
    // A failed cache write is only logged; the result is still returned and kept in memory.
    if (!writeCached(job.key, *result))
        std::fprintf(stderr, "verso-service: could not write the speech cache under %s\n", _folder.c_str());
    else if ((_diskBytes += result->mp3.size() + result->timingsJson.size()) > _options.diskBudgetBytes)
        trimDisk();
    outcome.result = std::move(result);
    return outcome;
}

void SpeechStore::serveQueue(SpeechSynthesizer &synthesizer)
{
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            // Wakes for a job or for stop; on stop the thread returns at once, since stop has
            // already taken the waiting jobs from the queue.
            _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
            if (_stopping)
                return;
            job = std::move(_queue.front());
            _queue.pop_front();
            // Jobs under way, counted by retryAfterSeconds.
            ++_running;
        }
        const auto started = std::chrono::steady_clock::now();
        SpeechOutcome outcome;
        // An exception from synthesise becomes a failed outcome, so the job's waiters are still
        // answered and the thread keeps serving.
        try {
            outcome = synthesise(synthesizer, *job);
        } catch (const std::exception &error) {
            outcome = {nullptr, true, false, error.what()};
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::vector<Done> waiters;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (outcome.result)
                remember(job->key, outcome.result);
            _inflight.erase(job->key);
            // No waiter can be added after this, since the job has left _inflight; the callbacks
            // then run without _mutex held.
            waiters = std::move(job->waiters);
            --_running;
            // Moving average, failures included: with 1.0 s so far and a 3 s synthesis the
            // estimate becomes 0.8 + 0.6 = 1.4 s.
            _secondsPerSynthesis = 0.8 * _secondsPerSynthesis + 0.2 * seconds;
        }
        for (std::size_t i = 0; i < waiters.size(); ++i) {
            SpeechOutcome copy = outcome;
            // Only the first waiter, the request that queued the job, is told it ran the
            // synthesis.
            copy.synthesised = outcome.synthesised && i == 0;
            waiters[i](std::move(copy));
        }
    }
}

bool SpeechStore::get(std::string_view lang, std::string_view voice, std::string_view text, Done done)
{
    const std::string key = keyFor(lang, voice, text);
    // The first pass trusts the existence check on disk; if the read then fails, the loop runs
    // again with trustDisk false, which queues a synthesis without looking at disk again.
    for (bool trustDisk = true;; trustDisk = false) {
        std::shared_ptr<const SpeechResult> remembered;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_stopping)
                return false;
            remembered = recall(key);
        }
        // `done` is called after the lock is released, before get returns.
        if (remembered) {
            ++_memoryHits;
            done({std::move(remembered), false, false, {}});
            return true;
        }
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_stopping)
                return false;
            if (const auto found = _inflight.find(key); found != _inflight.end()) {
                ++_shared;
                found->second->waiters.push_back(std::move(done));
                return true;
            }
            std::error_code unreadable;
            // Checked under the lock: a synthesis renames its files into place before it
            // leaves the in-flight map, so no request misses both.
            if (!trustDisk || !std::filesystem::exists(pathFor(key, ".mp3"), unreadable)) {
                // Only new syntheses are refused; memory hits, disk hits and requests joining a
                // job in flight are still answered.
                if (_queue.size() >= _options.queueCapacity) {
                    ++_refused;
                    return false;
                }
                // Put into _inflight and the queue under one lock, so later requests for the same
                // key join this job.
                auto job = std::make_shared<Job>(Job{key, std::string(voice), std::string(text), {}});
                job->waiters.push_back(std::move(done));
                _inflight.emplace(key, job);
                _queue.push_back(std::move(job));
                _wake.notify_one();
                return true;
            }
        }
        auto cached = std::make_shared<SpeechResult>();
        if (readCached(key, *cached)) {
            ++_diskHits;
            // Read results count as recent, so the trim deletes the unused ones first.
            std::error_code ignored;
            // Only the MP3's time is touched; that is enough, since trimDisk ages a result by its
            // newest file.
            std::filesystem::last_write_time(pathFor(key, ".mp3"), std::filesystem::file_time_type::clock::now(),
                                             ignored);
            {
                std::lock_guard<std::mutex> lock(_mutex);
                remember(key, cached);
            }
            done({std::move(cached), false, false, {}});
            return true;
        }
        // Removed or damaged in between: synthesise it again.
    }
}

int SpeechStore::retryAfterSeconds() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Example: 6 queued, 2 running, 1.5 s per synthesis and 2 threads give 8 × 1.5 / 2 = 6
    // seconds, rounded up and held between 1 and 120.
    const double waiting = static_cast<double>(_queue.size() + _running);
    const double seconds = waiting * _secondsPerSynthesis / static_cast<double>(std::max<std::size_t>(1, _threads.size()));
    return std::clamp(static_cast<int>(std::ceil(seconds)), 1, 120);
}

void SpeechStore::stop()
{
    std::vector<std::shared_ptr<Job>> abandoned;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // A second call after a complete stop returns at once; the destructor calls stop again.
        if (_stopping && _threads.empty())
            return;
        _stopping = true;
        // Jobs not yet taken leave the queue and _inflight under the lock, so no thread starts
        // them and no new request joins them.
        abandoned.assign(_queue.begin(), _queue.end());
        _queue.clear();
        for (const auto &job : abandoned)
            _inflight.erase(job->key);
    }
    _wake.notify_all();
    // A worker may hang; nothing it holds is worth waiting for.
    for (const auto &synthesizer : _synthesizers)
        synthesizer->shutDown();
    for (std::thread &thread : _threads)
        thread.join();
    _threads.clear();
    for (const auto &job : abandoned) {
        // Abandoned waiters are answered after the threads have ended, outside the lock.
        for (Done &waiter : job->waiters)
            waiter({nullptr, false, false, "the service is stopping"});
    }
}

SpeechStoreStats SpeechStore::stats() const
{
    // The counters are read one by one without the lock, so they need not agree exactly with each
    // other.
    SpeechStoreStats stats{_syntheses.load(), _memoryHits.load(), _diskHits.load(), _shared.load(),
                           _refused.load(), _timedOut.load(), 0, 0};
    {
        std::lock_guard<std::mutex> lock(_mutex);
        stats.queued = _queue.size();
    }
    for (const auto &synthesizer : _synthesizers)
        stats.engineMessagesDropped += synthesizer->droppedEngineMessages();
    return stats;
}

} // namespace verso::service
