// verso-service: the companion web service (speech, word timings, notes, corpus).
// Prints the served URL as its first line on standard output, logs one line per
// request on standard error and stops cleanly on SIGTERM or SIGINT.
#include "corpus_publisher.h"
#include "service_options.h"
#include "service_routes.h"
#include "speech_store.h"
#include "speech_synthesizer.h"

#include <httplib.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <pthread.h>
#include <string_view>
#include <thread>

using namespace verso::service;

namespace {

std::unique_ptr<httplib::Server> makeServer(const ServiceOptions &options, std::string &error)
{
    if (options.tlsCertificate.empty())
        return std::make_unique<httplib::Server>();
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    auto server = std::make_unique<httplib::SSLServer>(options.tlsCertificate.c_str(), options.tlsKey.c_str());
    if (!server->is_valid()) {
        error = "cannot use the TLS certificate \"" + options.tlsCertificate.string() + "\" with the key \""
            + options.tlsKey.string() + "\"";
        return nullptr;
    }
    return server;
#else
    error = "this build of verso-service has no TLS support (cpp-httplib without OpenSSL)";
    return nullptr;
#endif
}

std::string urlHost(const std::string &host)
{
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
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

    std::unique_ptr<httplib::Server> server = makeServer(options, error);
    if (!server) {
        std::fprintf(stderr, "verso-service: %s\n", error.c_str());
        return 2;
    }

    SpeechStore speech(options.cacheFolder, options.cacheMaxBytes);
    CorpusPublisher corpus(options.corpusFile);
    PoemPageSite pages(options.corpusFile, options.contentFolder, options.dataFolder);
    ServiceContext context{options.contentFolder, speech, corpus, pages};
    installRoutes(*server, context);

    const unsigned workers = std::max(8u, 2 * std::thread::hardware_concurrency());
    server->new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    // Headers and body go out in separate writes; without this, Nagle and delayed ACKs
    // add 40 ms to every keep-alive reply.
    server->set_tcp_nodelay(true);
    server->set_keep_alive_max_count(1000);
    server->set_payload_max_length(64 * 1024);

    int port = options.port;
    if (port == 0) {
        port = server->bind_to_any_port(options.host);
    } else if (!server->bind_to_port(options.host, port)) {
        port = -1;
    }
    if (port <= 0) {
        std::fprintf(stderr, "verso-service: cannot listen on %s:%d\n", options.host.c_str(), options.port);
        return 1;
    }
    const char *scheme = options.tlsCertificate.empty() ? "http" : "https";
    std::printf("%s://%s:%d\n", scheme, urlHost(options.host).c_str(), port);
    std::fflush(stdout);
    std::fprintf(stderr, "verso-service: content %s, corpus %s, cache %s\n", options.contentFolder.c_str(),
                 options.corpusFile.c_str(), options.cacheFolder.c_str());

    corpus.prepareInBackground();

    std::thread stopper([&server, &stopSignals] {
        int received = 0;
        sigwait(&stopSignals, &received);
        if (received == SIGTERM || received == SIGINT)
            server->stop();
    });

    const bool served = server->listen_after_bind();
    // The server also ends when listening fails; wake the waiting thread in that case.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    SpeechSynthesizer::shutdown();
    std::fprintf(stderr, "verso-service: stopped\n");
    return served ? 0 : 1;
}
