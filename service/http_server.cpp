/*
 * Serves HTTP/1.1, plain or over TLS, on a Boost.Asio io_context run by a configurable number of
 * threads. Core owns the acceptor and timers on one strand and keeps a weak registry of live
 * sessions. Each accepted socket becomes a Session on its own strand. It reads a request, hands it
 * to the handler with a one-shot Respond, writes the head and body with at most one byte range,
 * then reads again or lingers and closes. Stopping runs in stages: beginStop closes the acceptor
 * and tells sessions to finish, endGrace closes idle sessions and answers pending requests with
 * 503, and the destructor's tearDown closes what remains.
 */
#include "http_server.h"

#include "byte_range.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include <unistd.h>

namespace verso::service {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// Bytes of a file read and sent per write.
constexpr std::size_t fileBlockBytes = 256 * 1024;
// After "Connection: close", what the client still sends is read and dropped for a
// while, so that closing with unread data does not reset the connection before the
// client has read the reply.
constexpr auto lingerTime = std::chrono::seconds(2);
// Caps the bytes drained while lingering; past this the connection is closed at once.
constexpr std::size_t lingerBytes = 1024 * 1024;
// How long the answers sent when the grace period ends may take.
constexpr auto finalWriteTime = std::chrono::seconds(1);

std::string reasonFor(int status)
{
    // Maps the numeric status to its standard reason phrase for the status line.
    const beast::string_view reason = http::obsolete_reason(static_cast<http::status>(status));
    return std::string(reason.data(), reason.size());
}

} // namespace

class SessionBase;

// Shared by the server and by every session, which each hold a shared_ptr to it. The io_context,
// handler and options therefore stay alive while any session runs.
struct HttpServer::Core : std::enable_shared_from_this<HttpServer::Core> {
    Core(HttpServerOptions serverOptions, Handler requestHandler, RequestLogger requestLogger)
        : options(std::move(serverOptions))
        , handler(std::move(requestHandler))
        , logger(std::move(requestLogger))
        , io(std::max(1, options.threads))
        , strand(asio::make_strand(io))
        , acceptor(strand)
        , retryTimer(strand)
        , graceTimer(strand)
        , finalTimer(strand)
        , work(asio::make_work_guard(io))
    {
    }

    void accept();
    void onAccept(beast::error_code error, tcp::socket socket);
    void beginStop();
    void endGrace();
    std::vector<std::shared_ptr<SessionBase>> openSessions();
    // After run() and the speech threads are done: closes what is left and runs the
    // handlers still queued, so that no session outlives the server.
    void tearDown();
    // Called by sessions as they come and go (any thread).
    void enter(SessionBase *session, const std::shared_ptr<SessionBase> &shared);
    // Called from Session's destructor, so the session can no longer be reached through a
    // shared_ptr then.
    void leave(SessionBase *session);

    HttpServerOptions options;
    Handler handler;
    RequestLogger logger;
    asio::io_context io;
    asio::strand<asio::io_context::executor_type> strand;  // acceptor and timers
    tcp::acceptor acceptor;
    asio::steady_timer retryTimer;
    asio::steady_timer graceTimer;
    asio::steady_timer finalTimer;
    std::optional<asio::ssl::context> tls;
    asio::executor_work_guard<asio::io_context::executor_type> work;
    // stopping is set by beginStop and tearDown and is read from session strands without the
    // mutex. stopRequested lets only the first stop() post beginStop.
    std::atomic<bool> stopping{false};
    std::atomic<bool> stopRequested{false};
    std::mutex sessionsMutex;
    // Keyed by raw pointer because leave runs in the destructor, where shared_from_this no longer
    // works. Weak values let openSessions skip sessions that are already being destroyed.
    std::unordered_map<SessionBase *, std::weak_ptr<SessionBase>> sessions;
};

class SessionBase : public std::enable_shared_from_this<SessionBase> {
public:
    virtual ~SessionBase() = default;
    virtual void start() = 0;
    // From any thread: run on the session's strand when the server stops, when its
    // grace ends, and when it is torn down.
    virtual void postStop() = 0;
    virtual void postGraceOver() = 0;
    virtual void postClose() = 0;
};

template <typename Stream>
class Session final : public SessionBase {
public:
    Session(std::shared_ptr<HttpServer::Core> core, Stream stream)
        : _core(std::move(core))
        , _stream(std::move(stream))
        , _buffer(256 * 1024)
    {
    }

    ~Session() override { _core->leave(this); }

    void start() override
    {
        if constexpr (isTls) {
            // Bounds the TLS handshake with the same timeout as reading a request head.
            lowest().expires_after(_core->options.headTimeout);
            _state = State::Handshake;
            _stream.async_handshake(asio::ssl::stream_base::server,
                                    [self = self()](beast::error_code error) {
                                        if (error)
                                            self->close();
                                        else
                                            self->readRequest();
                                    });
        } else {
            readRequest();
        }
    }

    void postStop() override
    {
        asio::post(_stream.get_executor(), [self = self()] { self->onStop(); });
    }

    void postGraceOver() override
    {
        asio::post(_stream.get_executor(), [self = self()] { self->onGraceOver(); });
    }

    void postClose() override
    {
        asio::post(_stream.get_executor(), [self = self()] { self->close(); });
    }

private:
    void onStop()
    {
        // Sessions that are handshaking or waiting for a request close now. Those handling or
        // writing a reply keep going but drop keep-alive, so they close after the reply. Lingering
        // and closed sessions are left alone.
        switch (_state) {
        case State::Handshake:
        case State::Reading:
            close();
            break;
        case State::Handling:
        case State::Writing:
            _keepAlive = false;
            break;
        case State::Lingering:
        case State::Closed:
            break;
        }
    }

    void onGraceOver()
    {
        // A request still waiting for its handler gets a 503 within the short final write timeout.
        // State then becomes Writing, so a Respond that comes later is dropped by send. Sessions
        // in any other open state are closed, even mid-write.
        if (_state == State::Handling) {
            _writeTimeout = finalWriteTime;
            send(_generation, HttpReply::error(503, "the service is stopping"));
        } else if (_state != State::Closed) {
            close();
        }
    }

    // Any stream other than the plain tcp_stream is the TLS variant, which needs a handshake
    // first.
    static constexpr bool isTls = !std::is_same_v<Stream, beast::tcp_stream>;
    enum class State { Handshake, Reading, Handling, Writing, Lingering, Closed };

    std::shared_ptr<Session> self() { return std::static_pointer_cast<Session>(shared_from_this()); }
    beast::tcp_stream &lowest() { return beast::get_lowest_layer(_stream); }

    void readRequest()
    {
        if (_core->stopping) {
            close();
            return;
        }
        _state = State::Reading;
        // A beast parser handles one message, so each request gets a fresh one with the configured
        // limits.
        _parser.emplace();
        _parser->header_limit(static_cast<std::uint32_t>(_core->options.maxHead));
        _parser->body_limit(_core->options.maxBody);
        // The expiry is cleared only after the read completes, so headTimeout bounds the whole
        // request read, body included.
        lowest().expires_after(_core->options.headTimeout);
        http::async_read(_stream, _buffer, *_parser,
                         [self = self()](beast::error_code error, std::size_t) { self->onRead(error); });
    }

    void onRead(beast::error_code error)
    {
        // Ignores a read completion that arrives after close or stop has already moved the state
        // on.
        if (_state != State::Reading)
            return;
        _request = HttpRequest{};
        _started = Clock::now();
        _keepAlive = false;
        // _generation numbers the requests on this connection. A Respond made for an earlier
        // request carries an older number, and send drops its reply.
        ++_generation;
        if (error == http::error::header_limit) {
            // The parser takes the request line first: with a target read, the fields overflowed.
            const bool lineTooLong = _parser->get().target().empty();
            refuse(lineTooLong ? 414 : 431, lineTooLong ? "the request line is too long" : "the request head is too long");
            return;
        }
        if (error == http::error::body_limit) {
            // Describes the request before refusing, so the logger sees its method and target.
            describeRequest();
            refuse(413, "the request body is too long");
            return;
        }
        // The peer left, the read timed out, or it was aborted: the session closes without a
        // reply.
        if (error == http::error::end_of_stream || error == beast::error::timeout || error == asio::error::eof
            || error == asio::error::operation_aborted || error == asio::error::connection_reset) {
            close();
            return;
        }
        if (error) {
            refuse(400, "the request could not be read");
            return;
        }
        // No timer runs while the handler works; only the end of the stop grace bounds it.
        lowest().expires_never();
        describeRequest();
        // If a stop has already begun, this reply closes the connection.
        _keepAlive = _parser->get().keep_alive() && !_core->stopping;
        _version = _parser->get().version();
        _state = State::Handling;
        // A target can fit the parser's header_limit and still exceed maxRequestLine; that case is
        // refused here.
        if (_request.target.size() > _core->options.maxRequestLine) {
            send(_generation, HttpReply::error(414, "the request line is too long"));
            return;
        }
        // The answer keeps the connection alive while it waits: nothing else does then.
        const unsigned generation = _generation;
        // The shared flag makes Respond one-shot across threads and copies: exchange lets only the
        // first call through.
        auto answered = std::make_shared<std::atomic<bool>>(false);
        Respond respond = [session = self(), generation, answered](HttpReply reply) {
            if (answered->exchange(true))
                return;
            // Posting to the session's executor runs send on the session's strand, whichever
            // thread called Respond.
            asio::post(session->_stream.get_executor(), [session, generation, reply = std::move(reply)]() mutable {
                session->send(generation, std::move(reply));
            });
        };
        _core->handler(_request, std::move(respond));
    }

    // Fills _request from what the parser has read of the head.
    void describeRequest()
    {
        const auto &message = _parser->get();
        _request.method = std::string(message.method_string());
        _request.target = std::string(message.target());
        // path is everything before the first '?', left undecoded; the query after it is decoded
        // into pairs.
        const std::size_t question = _request.target.find('?');
        _request.path = _request.target.substr(0, question);
        if (question != std::string::npos)
            _request.query = parseQuery(std::string_view(_request.target).substr(question + 1));
        if (const auto range = message.find(http::field::range); range != message.end())
            _request.range = std::string(range->value());
    }

    void refuse(int status, std::string_view message)
    {
        // Sets Handling so that send, which accepts only that state, writes the refusal.
        _state = State::Handling;
        _keepAlive = false;
        send(_generation, HttpReply::error(status, message));
    }

    void send(unsigned generation, HttpReply reply)
    {
        // Drops replies to an older request and replies that come when no request is waiting, as
        // after close or after the 503.
        if (_state != State::Handling || generation != _generation)
            return;
        _state = State::Writing;
        if (_core->stopping)
            _keepAlive = false;

        _offset = 0;
        _remaining = reply.bodySize();
        // Only 200 replies to GET are cut to a range; HEAD, other methods and error replies are
        // sent whole.
        const bool ranged = reply.status == 200 && !_request.range.empty() && _request.method == "GET";
        if (ranged) {
            const ByteRange range = byteRangeFor(_request.range, reply.bodySize());
            if (range.kind == ByteRange::Kind::Part) {
                reply.status = 206;
                // Example: a 1000-byte body with "bytes=-100" gives "Content-Range: bytes
                // 900-999/1000" and sends 100 bytes starting at offset 900.
                reply.headers.emplace_back("Content-Range", "bytes " + std::to_string(range.first) + "-"
                                                                + std::to_string(range.first + range.length - 1) + "/"
                                                                + std::to_string(reply.bodySize()));
                _offset = range.first;
                _remaining = range.length;
            } else if (range.kind == ByteRange::Kind::Unsatisfiable) {
                const std::uint64_t size = reply.bodySize();
                HttpReply refusal = HttpReply::error(416, "the requested range is outside the body");
                // Keeps the handler's headers and adds Content-Range with the full size. The body
                // becomes the JSON error, and _remaining becomes that error's size.
                refusal.headers = std::move(reply.headers);
                refusal.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
                reply = std::move(refusal);
                _remaining = reply.bodySize();
            }
        }

        std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonFor(reply.status) + "\r\n";
        if (!reply.contentType.empty())
            head += "Content-Type: " + reply.contentType + "\r\n";
        // Content-Length counts the bytes actually sent: the range length for a 206 reply.
        head += "Content-Length: " + std::to_string(_remaining) + "\r\n";
        if (reply.status == 200 || reply.status == 206)
            head += "Accept-Ranges: bytes\r\n";
        for (const auto &[name, value] : reply.headers)
            head += name + ": " + value + "\r\n";
        // Keep-alive is the default in HTTP/1.1, so only a 1.0 client is told about it explicitly.
        if (!_keepAlive)
            head += "Connection: close\r\n";
        else if (_version < 11)
            head += "Connection: keep-alive\r\n";
        head += "\r\n";
        _head = std::move(head);
        if (_request.method == "HEAD") {
            // The head says what a GET would get; no body follows it.
            reply.body.reset();
            reply.file.reset();
            _remaining = 0;
        }

        if (_core->logger) {
            const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - _started).count();
            // The logger sees the reply before it is moved, with _remaining as the bytes to send,
            // which is 0 for HEAD.
            _core->logger(_request, reply, _remaining, elapsed);
        }
        _reply = std::move(reply);
        writeBlock(true);
    }

    // Writes the head (first time) and the next block of the body.
    void writeBlock(bool first)
    {
        // After the first block the head buffer is empty, so only body bytes follow.
        std::array<asio::const_buffer, 2> buffers{asio::buffer(_head, first ? _head.size() : 0), asio::const_buffer()};
        std::size_t blockSize = 0;
        if (_reply.file) {
            // A file reply is sent in blocks of at most 256 KiB. pread reads at _offset rather
            // than the descriptor's position, so one OpenFile can serve several sessions at once.
            blockSize = static_cast<std::size_t>(std::min<std::uint64_t>(_remaining, fileBlockBytes));
            _block.resize(blockSize);
            std::size_t got = 0;
            while (got < blockSize) {
                const ssize_t n = ::pread(_reply.file->descriptor, _block.data() + got, blockSize - got,
                                          static_cast<off_t>(_offset + got));
                if (n <= 0)
                    break;
                got += static_cast<std::size_t>(n);
            }
            if (got < blockSize) {
                // The file shrank under us: the client sees a short body, never a false one.
                close();
                return;
            }
            buffers[1] = asio::buffer(_block);
        } else if (_reply.body) {
            // In-memory bytes go out in one write, starting at the range offset.
            blockSize = static_cast<std::size_t>(_remaining);
            buffers[1] = asio::buffer(_reply.body->data() + _offset, blockSize);
        }
        _offset += blockSize;
        _remaining -= blockSize;
        // The write timeout applies to each block, not to the whole reply.
        lowest().expires_after(_writeTimeout);
        asio::async_write(_stream, buffers, [self = self()](beast::error_code error, std::size_t) {
            self->onWritten(error);
        });
    }

    void onWritten(beast::error_code error)
    {
        if (_state != State::Writing)
            return;
        if (error) {
            close();
            return;
        }
        if (_remaining > 0) {
            writeBlock(false);
            return;
        }
        lowest().expires_never();
        // Releases the reply's shared bytes or file and the block buffer before waiting for the
        // next request or lingering.
        _reply = HttpReply{};
        _block.clear();
        _block.shrink_to_fit();
        if (_keepAlive)
            readRequest();
        else
            linger();
    }

    void linger()
    {
        _state = State::Lingering;
        beast::error_code ignored;
        // Sends FIN so the client sees the end of the reply, then reads and discards what it still
        // sends.
        lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
        lowest().expires_after(lingerTime);
        _lingered = 0;
        drain();
    }

    void drain()
    {
        _block.resize(16 * 1024);
        lowest().async_read_some(asio::buffer(_block), [self = self()](beast::error_code error, std::size_t got) {
            self->_lingered += got;
            // Closes on read error, which includes the linger timeout, on passing lingerBytes, or
            // when the state has changed.
            if (error || self->_lingered > lingerBytes || self->_state != State::Lingering)
                self->close();
            else
                self->drain();
        });
    }

    void close()
    {
        // Idempotent: many paths call close, and later calls do nothing.
        if (_state == State::Closed)
            return;
        _state = State::Closed;
        beast::error_code ignored;
        lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
        lowest().close();
    }

    std::shared_ptr<HttpServer::Core> _core;
    Stream _stream;
    beast::flat_buffer _buffer;
    std::optional<http::request_parser<http::string_body>> _parser;
    State _state = State::Reading;
    HttpRequest _request;
    unsigned _generation = 0;
    unsigned _version = 11;
    bool _keepAlive = false;
    Clock::time_point _started;
    std::string _head;
    HttpReply _reply;
    std::string _block;
    std::uint64_t _offset = 0;
    std::uint64_t _remaining = 0;
    std::size_t _lingered = 0;
    // _core is declared first and so is set before this initializer reads its options.
    std::chrono::milliseconds _writeTimeout = _core->options.writeTimeout;
};

void HttpServer::Core::enter(SessionBase *session, const std::shared_ptr<SessionBase> &shared)
{
    std::lock_guard<std::mutex> lock(sessionsMutex);
    sessions.emplace(session, shared);
}

void HttpServer::Core::leave(SessionBase *session)
{
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(sessionsMutex);
        sessions.erase(session);
        // Only while stopping does the last session leaving end the wait.
        last = sessions.empty() && stopping;
    }
    if (last) {
        // Nothing is left to wait for: let run() return.
        asio::post(strand, [core = shared_from_this()] {
            // With the work guard already reset, cancelling the pending timers leaves the
            // io_context without work, so run() returns.
            core->graceTimer.cancel();
            core->finalTimer.cancel();
        });
    }
}

void HttpServer::Core::accept()
{
    // Each session gets its own strand, so its handlers never run at the same time as each other.
    acceptor.async_accept(asio::make_strand(io), [core = shared_from_this()](beast::error_code error, tcp::socket socket) {
        core->onAccept(error, std::move(socket));
    });
}

void HttpServer::Core::onAccept(beast::error_code error, tcp::socket socket)
{
    // Once stopping, or after the acceptor is closed, accepting stops and is not re-armed.
    if (stopping || error == asio::error::operation_aborted)
        return;
    if (error) {
        // Out of descriptors or memory: wait a moment rather than spin.
        retryTimer.expires_after(std::chrono::milliseconds(50));
        retryTimer.async_wait([core = shared_from_this()](beast::error_code waitError) {
            if (!waitError)
                core->accept();
        });
        return;
    }
    std::size_t open = 0;
    {
        std::lock_guard<std::mutex> lock(sessionsMutex);
        open = sessions.size();
    }
    // Over the limit, the socket is closed without any reply. The count includes sessions whose
    // destructors have not yet run.
    if (open >= options.maxConnections) {
        beast::error_code ignored;
        socket.close(ignored);
    } else {
        beast::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        std::shared_ptr<SessionBase> session;
        if (tls)
            session = std::make_shared<Session<beast::ssl_stream<beast::tcp_stream>>>(
                shared_from_this(), beast::ssl_stream<beast::tcp_stream>(std::move(socket), *tls));
        else
            session = std::make_shared<Session<beast::tcp_stream>>(shared_from_this(), beast::tcp_stream(std::move(socket)));
        // Registered before start, so a stop that begins from here on reaches this session.
        enter(session.get(), session);
        session->start();
    }
    // Re-arms accept for the next connection.
    accept();
}

std::vector<std::shared_ptr<SessionBase>> HttpServer::Core::openSessions()
{
    std::vector<std::shared_ptr<SessionBase>> open;
    std::lock_guard<std::mutex> lock(sessionsMutex);
    for (const auto &[raw, weak] : sessions) {
        if (auto session = weak.lock())
            open.push_back(std::move(session));
    }
    return open;
}

void HttpServer::Core::tearDown()
{
    stopping = true;
    // run() may already have returned, so restart lets run_for execute the posted closes and the
    // handlers still queued, for at most two seconds.
    work.reset();
    io.restart();
    asio::post(strand, [this] {
        beast::error_code ignored;
        acceptor.close(ignored);
        retryTimer.cancel();
        graceTimer.cancel();
        finalTimer.cancel();
    });
    for (const auto &session : openSessions())
        session->postClose();
    io.run_for(std::chrono::seconds(2));
}

void HttpServer::Core::beginStop()
{
    stopping = true;
    beast::error_code ignored;
    acceptor.close(ignored);
    retryTimer.cancel();
    const std::vector<std::shared_ptr<SessionBase>> open = openSessions();
    for (const auto &session : open)
        session->postStop();
    work.reset();
    // With no open sessions, the acceptor closed and the work guard reset, run() returns once the
    // pending handlers finish.
    if (open.empty())
        return;
    graceTimer.expires_after(options.stopGrace);
    graceTimer.async_wait([core = shared_from_this()](beast::error_code error) {
        if (!error)
            core->endGrace();
    });
}

void HttpServer::Core::endGrace()
{
    for (const auto &session : openSessions())
        session->postGraceOver();
    // Leaves time for the 503 replies to be written, then stops the io_context whatever is still
    // running.
    finalTimer.expires_after(finalWriteTime + std::chrono::milliseconds(500));
    finalTimer.async_wait([core = shared_from_this()](beast::error_code error) {
        if (!error)
            core->io.stop();
    });
}

HttpServer::HttpServer(HttpServerOptions options, Handler handler, RequestLogger logger)
    : _core(std::make_shared<Core>(std::move(options), std::move(handler), std::move(logger)))
{
}

HttpServer::~HttpServer()
{
    _core->tearDown();
}

bool HttpServer::open(std::string &error)
{
    Core &core = *_core;
    if (!core.options.tlsCertificate.empty()) {
        try {
            core.tls.emplace(asio::ssl::context::tls_server);
            // Only TLS 1.2 and later are accepted.
            core.tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2
                                  | asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1
                                  | asio::ssl::context::no_tlsv1_1);
            core.tls->use_certificate_chain_file(core.options.tlsCertificate.string());
            core.tls->use_private_key_file(core.options.tlsKey.string(), asio::ssl::context::pem);
        } catch (const std::exception &) {
            error = "cannot use the TLS certificate \"" + core.options.tlsCertificate.string() + "\" with the key \""
                + core.options.tlsKey.string() + "\"";
            core.tls.reset();
            return false;
        }
    }
    beast::error_code failure;
    const auto address = asio::ip::make_address(core.options.host, failure);
    if (failure) {
        error = "\"" + core.options.host + "\" is not an IP address";
        return false;
    }
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(core.options.port));
    core.acceptor.open(endpoint.protocol(), failure);
    if (!failure)
        core.acceptor.set_option(asio::socket_base::reuse_address(true), failure);
    if (!failure)
        core.acceptor.bind(endpoint, failure);
    if (!failure)
        core.acceptor.listen(asio::socket_base::max_listen_connections, failure);
    if (failure) {
        error = "cannot listen on " + core.options.host + ":" + std::to_string(core.options.port) + ": "
            + failure.message();
        return false;
    }
    return true;
}

int HttpServer::port() const
{
    beast::error_code ignored;
    // With port 0 the system picks a free port, and this reports the one that was bound. It
    // returns 0 on error.
    return _core->acceptor.local_endpoint(ignored).port();
}

void HttpServer::run()
{
    // accept is posted onto the strand so that all acceptor operations stay on the strand.
    asio::post(_core->strand, [core = _core] { core->accept(); });
    std::vector<std::thread> threads;
    // The calling thread is one of the options.threads runners, so only threads - 1 extra threads
    // are started.
    for (int i = 1; i < _core->options.threads; ++i)
        threads.emplace_back([core = _core] { core->io.run(); });
    _core->io.run();
    for (std::thread &thread : threads)
        thread.join();
}

void HttpServer::stop()
{
    if (_core->stopRequested.exchange(true))
        return;
    asio::post(_core->strand, [core = _core] { core->beginStop(); });
}

} // namespace verso::service
