#pragma once
// Command line of verso-service:
//   verso-service [--listen HOST:PORT] [--content DIR] [--corpus FILE] [--cache DIR]
//                 [--cache-max-mb N] [--tls-cert FILE --tls-key FILE] [--speech-workers N]
//                 [--speech-queue N] [--speech-deadline-ms N] [--head-timeout-ms N]
// Options take their value as the next argument or after "=". Defaults: listen on
// 127.0.0.1:8765; content and corpus beside the executable (data/content,
// data/assets/data/poems_corpus.json); cache in the user's cache folder, at most 512 MiB.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace verso::service {

struct ServiceOptions {
    std::string host = "127.0.0.1";
    int port = 8765;  // 0 picks a free port
    std::filesystem::path contentFolder;
    std::filesystem::path corpusFile;
    std::filesystem::path dataFolder; // <exe dir>/data: locale list and lexicon of the poem pages
    std::filesystem::path cacheFolder;
    std::uint64_t cacheMaxBytes = 512ull * 1024 * 1024;
    std::filesystem::path tlsCertificate;
    std::filesystem::path tlsKey;
    int speechWorkers = 0;  // 0: half the cores, 1 to 4
    std::uint64_t speechQueue = 128;
    std::uint64_t speechDeadlineMs = 30000;
    std::uint64_t headTimeoutMs = 10000;
    bool helpRequested = false;
};

// Fills `options` from the arguments (without the program name). Returns false with
// `error` set on an unknown option, a missing value or a bad address.
bool parseServiceOptions(const std::vector<std::string> &arguments, ServiceOptions &options, std::string &error);

const char *serviceUsage();

} // namespace verso::service
