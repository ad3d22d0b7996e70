#include "speech_store.h"

#include "mp3_encoder.h"
#include "speech_synthesizer.h"
#include "word_timings.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace verso::service {

namespace {

QString qtPath(const std::filesystem::path &path)
{
    return QString::fromStdString(path.string());
}

bool readWhole(const std::filesystem::path &path, std::string &out)
{
    QFile file(qtPath(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    out.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
}

bool writeAtomically(const std::filesystem::path &path, const std::string &bytes)
{
    QSaveFile file(qtPath(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// A few milliseconds of silence, so that text with nothing to say still gives playable audio.
constexpr int silenceMs = 100;

} // namespace

SpeechStore::SpeechStore(std::filesystem::path cacheFolder, std::uint64_t diskBudgetBytes, std::size_t memoryBudgetBytes)
    : _folder(std::move(cacheFolder) / "tts")
    , _engineVersion(SpeechSynthesizer::engineVersion())
    , _memoryBudget(memoryBudgetBytes)
    , _diskBudget(diskBudgetBytes)
{
    trimDisk();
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
        Entry &entry = entries[it->path().parent_path() / name.substr(0, name.find('.'))];
        entry.used = std::max(entry.used, time);
        entry.bytes += size;
        entry.files.push_back(it->path());
        total += size;
    }

    if (total > _diskBudget) {
        std::vector<const Entry *> oldestFirst;
        for (const auto &[key, entry] : entries)
            oldestFirst.push_back(&entry);
        std::sort(oldestFirst.begin(), oldestFirst.end(),
                  [](const Entry *a, const Entry *b) { return a->used < b->used; });
        const std::uint64_t target = _diskBudget / 5 * 4;
        std::size_t removed = 0;
        for (const Entry *entry : oldestFirst) {
            if (total <= target)
                break;
            // The MP3 goes first, so a present MP3 still always has its timings.
            std::vector<fs::path> files = entry->files;
            std::stable_partition(files.begin(), files.end(),
                                  [](const fs::path &file) { return file.extension() == ".mp3"; });
            for (const fs::path &file : files) {
                std::error_code ignored;
                fs::remove(file, ignored);
            }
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
    const auto found = _memory.find(key);
    if (found == _memory.end())
        return nullptr;
    _recency.splice(_recency.begin(), _recency, found->second.recency);
    return found->second.result;
}

void SpeechStore::remember(const std::string &key, std::shared_ptr<const SpeechResult> result)
{
    const std::size_t bytes = result->mp3.size() + result->timingsJson.size() + key.size();
    if (bytes > _memoryBudget || _memory.count(key))
        return;
    while (_memoryBytes + bytes > _memoryBudget && !_recency.empty()) {
        const auto oldest = _memory.find(_recency.back());
        _memoryBytes -= oldest->second.result->mp3.size() + oldest->second.result->timingsJson.size() + oldest->first.size();
        _memory.erase(oldest);
        _recency.pop_back();
    }
    _recency.push_front(key);
    _memory.emplace(key, Remembered{std::move(result), _recency.begin()});
    _memoryBytes += bytes;
}

std::string SpeechStore::keyFor(std::string_view lang, std::string_view voice, std::string_view text) const
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const std::string prefix = "v1|" + _engineVersion + "|" + std::string(voice) + "|" + std::string(lang) + "|";
    hash.addData(QByteArrayView(prefix.data(), static_cast<qsizetype>(prefix.size())));
    hash.addData(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    return hash.result().toHex().left(40).toStdString();
}

std::filesystem::path SpeechStore::pathFor(const std::string &key, const char *extension) const
{
    return _folder / key.substr(0, 2) / (key + extension);
}

bool SpeechStore::readCached(const std::string &key, SpeechResult &result) const
{
    return readWhole(pathFor(key, ".json"), result.timingsJson) && readWhole(pathFor(key, ".mp3"), result.mp3)
        && !result.mp3.empty();
}

bool SpeechStore::writeCached(const std::string &key, const SpeechResult &result) const
{
    std::error_code error;
    std::filesystem::create_directories(pathFor(key, ".json").parent_path(), error);
    if (error)
        return false;
    return writeAtomically(pathFor(key, ".json"), result.timingsJson)
        && writeAtomically(pathFor(key, ".mp3"), result.mp3);
}

SpeechOutcome SpeechStore::synthesise(std::string_view voice, std::string_view text, const std::string &key)
{
    ++_syntheses;
    SpeechOutcome outcome;
    outcome.synthesised = true;
    SynthesizedSpeech speech;
    if (!SpeechSynthesizer::synthesize(voice, text, speech, outcome.error))
        return outcome;
    auto result = std::make_shared<SpeechResult>();
    result->timingsJson = timingsJson(wordTimings(text, speech));
    if (speech.samples.empty())
        speech.samples.assign(static_cast<std::size_t>(speech.sampleRate) * silenceMs / 1000, 0);
    result->mp3 = encodeMp3(speech.samples, speech.sampleRate);
    if (result->mp3.empty()) {
        outcome.error = "the MP3 encoder rejected the audio";
        return outcome;
    }
    if (!writeCached(key, *result))
        std::fprintf(stderr, "verso-service: could not write the speech cache under %s\n", _folder.c_str());
    else if ((_diskBytes += result->mp3.size() + result->timingsJson.size()) > _diskBudget)
        trimDisk();
    outcome.result = std::move(result);
    return outcome;
}

SpeechOutcome SpeechStore::get(std::string_view lang, std::string_view voice, std::string_view text)
{
    const std::string key = keyFor(lang, voice, text);

    for (bool trustDisk = true;; trustDisk = false) {
        enum class Step { Wait, ReadDisk, Synthesise } step = Step::Synthesise;
        std::shared_future<SpeechOutcome> pending;
        std::promise<SpeechOutcome> promise;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (auto remembered = recall(key)) {
                ++_memoryHits;
                return {std::move(remembered), false, {}};
            }
            if (const auto found = _inflight.find(key); found != _inflight.end()) {
                pending = found->second;
                step = Step::Wait;
            } else if (std::error_code unreadable; trustDisk && std::filesystem::exists(pathFor(key, ".mp3"), unreadable)) {
                // Checked under the lock: a synthesis renames its files into place before
                // it leaves the in-flight map, so no request misses both.
                step = Step::ReadDisk;
            } else {
                _inflight.emplace(key, promise.get_future().share());
            }
        }

        if (step == Step::Wait) {
            ++_shared;
            SpeechOutcome outcome = pending.get();
            outcome.synthesised = false;
            return outcome;
        }
        if (step == Step::ReadDisk) {
            auto cached = std::make_shared<SpeechResult>();
            if (readCached(key, *cached)) {
                ++_diskHits;
                // Read results count as recent, so the trim deletes the unused ones first.
                std::error_code ignored;
                std::filesystem::last_write_time(pathFor(key, ".mp3"), std::filesystem::file_time_type::clock::now(),
                                                 ignored);
                std::lock_guard<std::mutex> lock(_mutex);
                remember(key, cached);
                return {std::move(cached), false, {}};
            }
            continue;  // removed or damaged in between: synthesise it again
        }

        SpeechOutcome outcome;
        try {
            outcome = synthesise(voice, text, key);
        } catch (const std::exception &error) {
            outcome = {nullptr, true, error.what()};
        }
        promise.set_value(outcome);
        std::lock_guard<std::mutex> lock(_mutex);
        if (outcome.result)
            remember(key, outcome.result);
        _inflight.erase(key);
        return outcome;
    }
}

SpeechStoreStats SpeechStore::stats() const
{
    return {_syntheses.load(), _memoryHits.load(), _diskHits.load(), _shared.load()};
}

} // namespace verso::service
