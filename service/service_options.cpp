/*
 * Turns the service's command-line arguments into ServiceOptions. parseServiceOptions first fills
 * the path defaults from the executable's folder and the user cache, then walks the arguments,
 * taking each known option's value either after "=" or from the next argument, and range-checks
 * numbers before storing them. The listen address is split by parseListen. The TLS certificate and
 * key are checked as a pair only once every argument has been read. serviceUsage supplies the help
 * text that the caller prints.
 */
#include "service_options.h"

#include <QStandardPaths>
#include <QString>

#include <charconv>
#include <system_error>

namespace verso::service {

namespace {

// Resolves the running binary through the Linux /proc/self/exe link. If that fails, it falls back
// to the current working directory, which then becomes the base of every default path.
std::filesystem::path executableFolder()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        return self.parent_path();
    return std::filesystem::current_path(error);
}

// Prefers Qt's generic cache location and falls back to the system temp directory when Qt reports
// none; either way the folder is named verso-service.
std::filesystem::path userCacheFolder()
{
    const QString generic = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!generic.isEmpty())
        return std::filesystem::path(generic.toStdString()) / "verso-service";
    return std::filesystem::temp_directory_path() / "verso-service";
}

// Splits at the last colon so that a bracketed IPv6 host keeps its inner colons: "[::1]:8765"
// gives host "::1" and port 8765. An empty host part or an empty port part is refused.
bool parseListen(const std::string &value, ServiceOptions &options, std::string &error)
{
    const std::size_t colon = value.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == value.size()) {
        error = "--listen needs HOST:PORT, e.g. 127.0.0.1:8765";
        return false;
    }
    std::string host = value.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    const std::string port = value.substr(colon + 1);
    int number = -1;
    // from_chars must consume the whole port text, so "80x" and "+80" fail. A negative number
    // parses but fails the range test.
    const auto [end, failure] = std::from_chars(port.data(), port.data() + port.size(), number);
    if (failure != std::errc() || end != port.data() + port.size() || number < 0 || number > 65535) {
        error = "--listen: \"" + port + "\" is not a port number (0 to 65535)";
        return false;
    }
    // Host and port are written only after both parts pass, so a failed --listen leaves the
    // previous values in place.
    options.host = host;
    options.port = number;
    return true;
}

} // namespace

const char *serviceUsage()
{
    return "usage: verso-service [--listen HOST:PORT] [--content DIR] [--corpus FILE] [--cache DIR]\n"
           "                     [--cache-max-mb N] [--tls-cert FILE --tls-key FILE]\n"
           "  --listen    address to serve on (default 127.0.0.1:8765; port 0 picks a free port)\n"
           "  --content   folder with notes/<slug>/<lang>.json (default <exe dir>/data/content)\n"
           "  --corpus    corpus JSON file to publish (default <exe dir>/data/assets/data/poems_corpus.json)\n"
           "  --cache     folder for synthesised speech (default <user cache>/verso-service)\n"
           "  --cache-max-mb  size bound of that folder in MiB; above it the least recently used\n"
           "              speech is deleted down to 80% (default 512)\n"
           "  --tls-cert, --tls-key  serve HTTPS with this PEM certificate and key\n"
           "  --speech-workers  speech worker processes (default: half the cores, 1 to 4)\n"
           "  --speech-queue    new texts that may wait for a worker; more get 429 (default 128)\n"
           "  --speech-deadline-ms  longest one synthesis may take before its worker is killed\n"
           "              and replaced (default 30000)\n"
           "  --head-timeout-ms  time a connection has to send each whole request (default 10000)\n"
           "The first line on standard output is the served URL. SIGTERM stops the service.\n";
}

bool parseServiceOptions(const std::vector<std::string> &arguments, ServiceOptions &options, std::string &error)
{
    // Defaults are set before the loop so that any option given later overrides them. No option
    // sets dataFolder, so it always stays beside the executable.
    const std::filesystem::path exeFolder = executableFolder();
    options.contentFolder = exeFolder / "data" / "content";
    options.corpusFile = exeFolder / "data" / "assets" / "data" / "poems_corpus.json";
    options.cacheFolder = userCacheFolder();
    options.dataFolder = exeFolder / "data";

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::string value;
        bool hasValue = false;
        // Only arguments that start with "--" are split, and they are split at the first "=":
        // "--cache=/tmp/a=b" gives the name --cache and the value "/tmp/a=b".
        if (const std::size_t equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            hasValue = true;
        }
        // --help ignores any value and does not stop parsing, so an error in a later argument
        // still makes the call fail.
        if (name == "--help" || name == "-h") {
            options.helpRequested = true;
            continue;
        }
        // An unknown name is refused before any value is consumed. Every name in this list has a
        // branch below.
        const bool known = name == "--listen" || name == "--content" || name == "--corpus" || name == "--cache"
            || name == "--cache-max-mb" || name == "--tls-cert" || name == "--tls-key" || name == "--speech-workers"
            || name == "--speech-queue" || name == "--speech-deadline-ms" || name == "--head-timeout-ms";
        if (!known) {
            error = "unknown option \"" + name + "\"";
            return false;
        }
        // Without "=", the next argument is taken as the value even if it starts with "--":
        // "--cache --listen" sets the cache folder to "--listen".
        if (!hasValue) {
            if (i + 1 >= arguments.size()) {
                error = name + " needs a value";
                return false;
            }
            value = arguments[++i];
        }
        // An empty value, as in "--corpus=", is refused just like a missing one.
        if (value.empty()) {
            error = name + " needs a value";
            return false;
        }
        if (name == "--listen") {
            if (!parseListen(value, options, error))
                return false;
        } else if (name == "--content") {
            options.contentFolder = value;
        } else if (name == "--corpus") {
            options.corpusFile = value;
        } else if (name == "--cache") {
            options.cacheFolder = value;
        } else if (name == "--cache-max-mb") {
            // Accepts 1 to 1048576 MiB, so the product fits in 64 bits with room to spare; for
            // example, 512 gives 536870912 bytes.
            std::uint64_t mebibytes = 0;
            const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), mebibytes);
            if (failure != std::errc() || end != value.data() + value.size() || mebibytes < 1
                || mebibytes > 1024 * 1024) {
                error = "--cache-max-mb: \"" + value + "\" is not a size in MiB (1 to 1048576)";
                return false;
            }
            options.cacheMaxBytes = mebibytes * 1024 * 1024;
        } else if (name == "--speech-workers" || name == "--speech-queue" || name == "--speech-deadline-ms"
                   || name == "--head-timeout-ms") {
            const bool workers = name == "--speech-workers";
            // Upper bounds are 64 workers and 100000 queued texts. Both --speech-deadline-ms and
            // --head-timeout-ms share the 3600000 ms bound.
            const std::uint64_t highest = workers ? 64 : name == "--speech-queue" ? 100000 : 3600000;
            std::uint64_t number = 0;
            const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), number);
            if (failure != std::errc() || end != value.data() + value.size() || number < 1 || number > highest) {
                error = name + ": \"" + value + "\" is not a number from 1 to " + std::to_string(highest);
                return false;
            }
            // The worker count is at most 64 here, so the narrowing cast to int keeps its value.
            if (workers)
                options.speechWorkers = static_cast<int>(number);
            else if (name == "--speech-queue")
                options.speechQueue = number;
            else if (name == "--speech-deadline-ms")
                options.speechDeadlineMs = number;
            else
                options.headTimeoutMs = number;
        } else if (name == "--tls-cert") {
            options.tlsCertificate = value;
        } else {
            options.tlsKey = value;
        }
    }
    // Checked after the loop so the two may come in either order. Having exactly one of them set
    // is an error.
    if (options.tlsCertificate.empty() != options.tlsKey.empty()) {
        error = "--tls-cert and --tls-key go together";
        return false;
    }
    return true;
}

} // namespace verso::service
