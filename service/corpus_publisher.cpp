/*
 * Keeps the corpus manifest in step with the file on disk. Each call to manifest checks the file's
 * size and modification time under one mutex. Only when they differ from the last seen state does
 * it reload, parse and hash the file, caching the status, manifest and error it reaches.
 * prepareInBackground runs that same call on a thread that the destructor joins. Through the
 * mutex, the first request waits for that work instead of repeating it.
 */
#include "corpus_publisher.h"

#include <openssl/evp.h>

#include <simdjson.h>

#include <cstdio>

namespace verso::service {

CorpusPublisher::CorpusPublisher(std::filesystem::path file)
    : _file(std::move(file))
{
}

CorpusPublisher::~CorpusPublisher()
{
    if (_preparation.joinable())
        _preparation.join();
}

void CorpusPublisher::prepareInBackground()
{
    // The lambda captures this; the destructor joins the thread, so the object outlives the work.
    _preparation = std::thread([this] {
        CorpusManifest unused;
        std::string error;
        manifest(unused, error);
    });
}

CorpusStatus CorpusPublisher::manifest(CorpusManifest &manifest, std::string &error)
{
    std::lock_guard<std::mutex> lock(_mutex);
    std::error_code failure;
    const std::uintmax_t size = std::filesystem::file_size(_file, failure);
    // Skips last_write_time when file_size already failed, keeping that error. Either failure
    // counts as Missing.
    const auto modified = failure ? std::filesystem::file_time_type{} : std::filesystem::last_write_time(_file, failure);
    if (failure) {
        // Forgets the cached state, so a restored file is read again even if its size and time
        // match the old ones.
        _known = false;
        return CorpusStatus::Missing;
    }
    if (!_known || size != _size || modified != _modified) {
        _known = true;
        _size = size;
        _modified = modified;
        // Each reload starts as Invalid with no error; only a full read, parse and hash reaches
        // Ready. _manifest is not reset here, so on failure the previous manifest is returned
        // beside Invalid.
        _status = CorpusStatus::Invalid;
        _error.clear();

        simdjson::padded_string json;
        if (simdjson::padded_string::load(_file.string()).get(json) != simdjson::SUCCESS) {
            _error = "the corpus file cannot be read";
        } else {
            simdjson::ondemand::parser parser;
            simdjson::ondemand::document document;
            simdjson::ondemand::array poems;
            std::size_t count = 0;
            if (parser.iterate(json).get(document) != simdjson::SUCCESS
                || document.get_array().get(poems) != simdjson::SUCCESS
                || poems.count_elements().get(count) != simdjson::SUCCESS) {
                _error = "the corpus file is not a JSON array";
            } else {
                // OpenSSL's SHA-256 uses the CPU's SHA instructions: several times faster on
                // a corpus of hundreds of megabytes, while the manifest waits for it.
                unsigned char digest[EVP_MAX_MD_SIZE];
                unsigned int digestSize = 0;
                if (EVP_Digest(json.data(), json.size(), digest, &digestSize, EVP_sha256(), nullptr) != 1) {
                    _error = "the corpus file cannot be hashed";
                } else {
                    // Only the first 8 digest bytes are used, giving 16 hex digits. Each snprintf
                    // writes two digits and a NUL, which the next call overwrites, so 17 bytes are
                    // enough.
                    char hex[17];
                    for (int i = 0; i < 8; ++i)
                        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
                    _manifest = {std::string(hex, 16), count};
                    _status = CorpusStatus::Ready;
                }
            }
        }
    }
    // Copies out while still locked, so status, manifest and error always come from the same file
    // state.
    manifest = _manifest;
    error = _error;
    return _status;
}

} // namespace verso::service
