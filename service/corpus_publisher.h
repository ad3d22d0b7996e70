#pragma once
// The corpus file the service publishes and its manifest: a version derived from the
// file's bytes (first 16 hex digits of their SHA-256) and the number of poems (elements
// of the top-level JSON array). The manifest is worked out once per file state (size
// and modification time) and reused; a replaced file is picked up on the next request.
// Thread-safe.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace verso::service {

struct CorpusManifest {
    std::string version;
    std::uint64_t count = 0;
};

enum class CorpusStatus { Ready, Missing, Invalid };

class CorpusPublisher {
public:
    explicit CorpusPublisher(std::filesystem::path file);
    ~CorpusPublisher();

    // Works the manifest out on a background thread, so the first request finds it ready.
    void prepareInBackground();

    // On Invalid, `error` says why.
    CorpusStatus manifest(CorpusManifest &manifest, std::string &error);

    const std::filesystem::path &file() const { return _file; }

private:
    std::filesystem::path _file;
    std::mutex _mutex;
    bool _known = false;
    std::uintmax_t _size = 0;
    std::filesystem::file_time_type _modified;
    CorpusStatus _status = CorpusStatus::Missing;
    CorpusManifest _manifest;
    std::string _error;
    std::thread _preparation;
};

} // namespace verso::service
