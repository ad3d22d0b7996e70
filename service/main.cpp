// verso-service: the companion web service (speech, word timings, notes, corpus).
// Prints the served URL as its first line on standard output, logs one line per
// request on standard error and stops cleanly on SIGTERM or SIGINT: it stops accepting,
// lets requests under way finish for up to 5 s, then closes what is left and kills the
// speech workers.
#include "corpus_publisher.h"
#include "http_server.h"
#include "route_table.h"
#include "service_options.h"
#include "service_routes.h"
#include "speech_store.h"
#include "speech_synthesizer.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <string_view>
#include <sys/resource.h>
#include <thread>

using namespace verso::service;

namespace {

std::string urlHost(const std::string &host)
{
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

// Every open connection is a descriptor: take all the process may have.
std::size_t raiseDescriptorLimit()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    return static_cast<std::size_t>(std::min<rlim_t>(limit.rlim_cur, 1 << 20));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::string_view(argv[1]) == "--speech-worker")
        return SpeechSynthesizer::runWorker();

    ServiceOptions options;
    std::string error;
    if (!parseServiceOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "verso-service: %s\n%s", error.c_str(), serviceUsage());
        return 2;
    }
    if (options.helpRequested) {
        std::fputs(serviceUsage(), stdout);
        return 0;
    }

    // Block the stop signals before any thread starts, so that only the waiting thread
    // below receives them and can stop the server outside a signal handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    HttpServerOptions serverOptions;
    serverOptions.host = options.host;
    serverOptions.port = options.port;
    serverOptions.tlsCertificate = options.tlsCertificate;
    serverOptions.tlsKey = options.tlsKey;
    serverOptions.threads = static_cast<int>(std::clamp(cores / 2, 2u, 4u));
    // Room for the cache, the corpus, the workers' pipes and the listening socket.
    const std::size_t descriptors = raiseDescriptorLimit();
    serverOptions.maxConnections = descriptors > 256 ? std::min<std::size_t>(descriptors - 128, 100000) : 128;
    serverOptions.headTimeout = std::chrono::milliseconds(options.headTimeoutMs);

    SpeechStoreOptions speechOptions;
    speechOptions.diskBudgetBytes = options.cacheMaxBytes;
    speechOptions.workers = options.speechWorkers > 0 ? options.speechWorkers
                                                      : static_cast<int>(std::clamp(cores / 2, 1u, 4u));
    speechOptions.queueCapacity = options.speechQueue;
    speechOptions.deadline = std::chrono::milliseconds(options.speechDeadlineMs);

    SpeechStore speech(options.cacheFolder, speechOptions);
    CorpusPublisher corpus(options.corpusFile);
    PoemPageSite pages(options.corpusFile, options.contentFolder, options.dataFolder);
    ServiceContext context{options.contentFolder, speech, corpus, pages};
    RouteTable routes;
    installRoutes(routes, context);
    // Declared after what its handlers use, so it goes first.
    HttpServer server(serverOptions, dispatchTo(routes), logRequest);
    if (!server.open(error)) {
        std::fprintf(stderr, "verso-service: %s\n", error.c_str());
        return options.tlsCertificate.empty() ? 1 : 2;
    }

    const char *scheme = options.tlsCertificate.empty() ? "http" : "https";
    std::printf("%s://%s:%d\n", scheme, urlHost(options.host).c_str(), server.port());
    std::fflush(stdout);
    std::fprintf(stderr, "verso-service: content %s, corpus %s, cache %s, %d speech workers\n",
                 options.contentFolder.c_str(), options.corpusFile.c_str(), options.cacheFolder.c_str(),
                 speechOptions.workers);

    corpus.prepareInBackground();

    std::thread stopper([&server, &stopSignals] {
        int received = 0;
        sigwait(&stopSignals, &received);
        server.stop();
    });

    server.run();
    // Requests still waiting for speech were answered when the grace ended; a worker
    // that hangs is killed rather than waited for.
    speech.stop();
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    std::fprintf(stderr, "verso-service: stopped\n");
    return 0;
}
