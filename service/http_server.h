#pragma once
// The service's HTTP/1.1 server: event-driven (Boost.Asio and Beast), so a slow or idle
// connection costs a socket and a few kilobytes, never a thread.
//
// - A connection gets `headTimeout` to deliver each whole request (head and body) from
//   the moment the server is ready for it; idle or dripping clients are then closed.
// - A request line longer than `maxRequestLine` gets 414, a head longer than `maxHead`
//   431, a body longer than `maxBody` 413 (announced by Content-Length or found while
//   reading a chunked body); each of these closes the connection. Smaller bodies are
//   read and discarded.
// - Pipelined requests are answered one after another, in order.
// - A reply goes out whole: its head only when its body is ready. One valid Range
//   is served with 206, an unsatisfiable one with 416, anything else as the whole body.
// - stop() stops accepting, closes connections that wait for a request, lets requests
//   under way finish for `stopGrace`, then answers those still waiting with 503 and
//   closes the rest; run() returns when every connection is gone.
// Handlers run on the server's threads and must not block; they may answer later from
// any thread through their Respond.
#include "http_message.h"
#include "route_table.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace verso::service {

struct HttpServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;  // 0 picks a free port
    std::filesystem::path tlsCertificate;  // both set: HTTPS
    std::filesystem::path tlsKey;
    int threads = 2;
    std::size_t maxConnections = 10000;  // more are closed as soon as they are accepted
    std::chrono::milliseconds headTimeout{10000};
    std::chrono::milliseconds writeTimeout{30000};  // for each block of a reply
    std::chrono::milliseconds stopGrace{5000};
    std::size_t maxRequestLine = 8 * 1024;
    std::size_t maxHead = 16 * 1024;
    std::size_t maxBody = 64 * 1024;
};

// Called once per reply, just before it is sent, with the reply as it goes out (after
// any range), the body bytes sent and the time since the request was read.
using RequestLogger =
    std::function<void(const HttpRequest &, const HttpReply &, std::uint64_t bodyBytes, double elapsedMs)>;

class HttpServer {
public:
    // `handler` answers every request that was read whole.
    HttpServer(HttpServerOptions options, Handler handler, RequestLogger logger);
    ~HttpServer();
    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    // Binds and listens (and loads the TLS certificate). False with `error` set on failure.
    bool open(std::string &error);
    int port() const;

    // Serves on `threads` threads (this one included) until stop() has done its work.
    void run();
    // Thread-safe; the first call counts.
    void stop();

    struct Core;  // shared with the connections

private:
    std::shared_ptr<Core> _core;
};

} // namespace verso::service
