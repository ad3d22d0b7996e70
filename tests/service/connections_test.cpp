// verso-service under awkward and hostile clients, spoken to over raw loopback sockets:
// ranges, pipelining, request bodies, idle and dripping connections, a full synthesis
// queue, a hung speech worker and SIGTERM in the middle of it all.
#include "support/service_process.h"
#include "support/test_paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using verso::test::fixturePath;
using verso::test::httpGet;
using verso::test::HttpReply;
using verso::test::ServiceProcess;

namespace {

using Clock = std::chrono::steady_clock;
// The default deadline for every read and close wait, long enough for fresh syntheses on a loaded
// machine.
constexpr auto patience = std::chrono::seconds(60);

// One client connection, blocking with deadlines.
class RawClient {
public:
    // Connects to loopback at construction. On failure _fd is -1 and connected() reports false,
    // which tests check before relying on the client.
    explicit RawClient(int port)
    {
        _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(_fd);
            _fd = -1;
        }
    }
    ~RawClient()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    // A copy would close the same descriptor twice, so clients are held by value or by unique_ptr.
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool connected() const { return _fd >= 0; }

    // Loops because send may take only part of the bytes. MSG_NOSIGNAL makes a peer that has
    // closed give a false return instead of a SIGPIPE ending the test process.
    bool send(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t sent = ::send(_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

    // Just enough of an HTTP response for the checks: status, headers and the body up to
    // Content-Length.
    struct Response {
        int status = 0;  // 0: no complete head arrived
        std::map<std::string, std::string> headers;  // names in lower case
        std::string body;
        bool complete = false;  // the whole body its Content-Length announced
        std::string header(const std::string &name) const
        {
            const auto found = headers.find(name);
            return found == headers.end() ? std::string() : found->second;
        }
    };

    // Reads one response. A head without its whole body is returned with complete=false.
    Response readResponse(Clock::duration timeout = patience)
    {
        // One deadline covers both head and body, so a slow body cannot stretch the wait past
        // timeout.
        const Clock::time_point deadline = Clock::now() + timeout;
        Response response;
        std::size_t headEnd;
        // Bytes after one response stay in _pending for the next call, which is how pipelined
        // responses are read one at a time.
        while ((headEnd = _pending.find("\r\n\r\n")) == std::string::npos) {
            if (!fill(deadline))
                return response;
        }
        const std::string head = _pending.substr(0, headEnd);
        _pending.erase(0, headEnd + 4);
        std::size_t lineEnd = head.find("\r\n");
        const std::string statusLine = head.substr(0, lineEnd);
        // "HTTP/1.1 200" is 12 characters, the shortest usable status line; the status code sits
        // at offsets 9 to 11.
        if (statusLine.size() < 12 || statusLine.rfind("HTTP/1.", 0) != 0)
            return response;
        response.status = std::stoi(statusLine.substr(9, 3));
        // Walks each header line after the status line. Lines without a colon are skipped, and a
        // repeated name keeps its last value.
        while (lineEnd != std::string::npos) {
            const std::size_t next = head.find("\r\n", lineEnd + 2);
            const std::string line = head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
            const std::size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                for (char &c : name)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                response.headers[name] = QByteArray::fromStdString(line.substr(colon + 1)).trimmed().toStdString();
            }
            lineEnd = next;
        }
        // With no Content-Length the body is taken as empty, so a head-only answer counts as
        // complete.
        const std::size_t length = std::stoull(response.header("content-length").empty() ? "0" : response.header("content-length"));
        while (_pending.size() < length) {
            // If the connection ends or times out mid-body, whatever arrived is returned with
            // complete false, so callers can tell a short body from a whole one.
            if (!fill(deadline)) {
                response.body = _pending;
                _pending.clear();
                return response;
            }
        }
        response.body = _pending.substr(0, length);
        _pending.erase(0, length);
        response.complete = true;
        return response;
    }

    // True when the server closes the connection (end of file or reset) in time;
    // whatever arrives first is dropped.
    bool waitForClose(Clock::duration timeout = patience)
    {
        // Reads and discards until fill fails. A failure that is not a timeout means end of file
        // or an error, which counts as the server closing.
        const Clock::time_point deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            if (!fill(deadline))
                return !_timedOut;
            _pending.clear();
        }
        return false;
    }

private:
    // Appends what arrives; false on end of file, error or deadline (_timedOut set).
    bool fill(Clock::time_point deadline)
    {
        // Cleared on each call, so waitForClose sees only the outcome of the last fill.
        _timedOut = false;
        for (;;) {
            // Recomputed on each pass, so retries after EINTR still keep the one deadline.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                _timedOut = true;
                return false;
            }
            pollfd waiting{_fd, POLLIN, 0};
            const int ready = ::poll(&waiting, 1, static_cast<int>(left));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready == 0) {
                _timedOut = true;
                return false;
            }
            // At most one recv of up to 64 KiB per call; callers loop until they have enough.
            char chunk[65536];
            const ssize_t got = ::recv(_fd, chunk, sizeof chunk, 0);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            _pending.append(chunk, static_cast<std::size_t>(got));
            return true;
        }
    }

    int _fd = -1;
    std::string _pending;
    bool _timedOut = false;
};

// A bodiless HTTP/1.1 GET. Each extra header must end in CRLF, because the blank line follows
// directly.
std::string getRequest(const std::string &target, const std::string &extraHeaders = {})
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n";
}

// Percent-encodes the text for a query value, so spaces and non-ASCII text survive in the target.
std::string encoded(const QString &text)
{
    return QUrl::toPercentEncoding(text).toStdString();
}

std::string speechTarget(const char *endpoint, const QString &text, const char *lang = "en")
{
    return std::string(endpoint) + "?lang=" + lang + "&text=" + encoded(text);
}

QJsonObject jsonObject(const std::string &body)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
}

// A text no earlier run has spoken, so it needs a fresh synthesis.
QString freshText(const QString &prefix)
{
    // Millisecond time plus a per-process counter keeps each text unique across runs and within
    // one run.
    static int counter = 0;
    return QStringLiteral("%1 %2 %3 words for the speech queue")
        .arg(prefix)
        .arg(QDateTime::currentMSecsSinceEpoch())
        .arg(++counter);
}

// Reads the Linux /proc children list of every thread of the process, so children started from any
// thread are found. A thread that has gone or cannot be read is skipped.
QList<pid_t> childrenOf(qint64 pid)
{
    QList<pid_t> children;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + QStringLiteral("/children")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &child : file.readAll().split(' ')) {
            if (!child.trimmed().isEmpty())
                children.append(static_cast<pid_t>(child.trimmed().toLongLong()));
        }
    }
    return children;
}

// Signals every direct child of the service. With no child found, it records a failure and sends
// nothing.
void signalChildren(qint64 pid, int signal)
{
    const QList<pid_t> children = childrenOf(pid);
    ASSERT_FALSE(children.isEmpty()) << "no speech worker found";
    for (pid_t child : children)
        ::kill(child, signal);
}

// Reads the service's counters as JSON; keys that are absent read as 0 through toInt().
QJsonObject statsOf(const ServiceProcess &service)
{
    return QJsonDocument::fromJson(httpGet(service.url(QStringLiteral("/api/stats"))).body).object();
}

// One service is shared by all tests in this suite. It is started once with the content fixtures
// and --head-timeout-ms set to 3000, which the idle and dripping test waits out. The corpus file
// is read too, so served bytes can be compared against it.
class ServiceConnectionsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        service = new ServiceProcess;
        ServiceProcess::Options options;
        options.contentFolder = fixturePath(QStringLiteral("service/content"));
        options.corpusFile = fixturePath(QStringLiteral("service/corpus.json"));
        options.extraArguments = {QStringLiteral("--head-timeout-ms"), QStringLiteral("3000")};
        ASSERT_TRUE(service->start(options)) << service->errorString().toStdString();
        QFile corpusFile(options.corpusFile);
        ASSERT_TRUE(corpusFile.open(QIODevice::ReadOnly));
        corpus = corpusFile.readAll().toStdString();
    }

    static void TearDownTestSuite()
    {
        EXPECT_TRUE(service->stop()) << service->log().toStdString();
        delete service;
        service = nullptr;
    }

    // The loopback port the shared service listens on, for raw clients.
    static int port() { return service->baseUrl().port(); }

    static inline ServiceProcess *service = nullptr;
    static inline std::string corpus;
};

TEST_F(ServiceConnectionsTest, RangesServeOnePartTheWholeBodyOr416)
{
    const std::string size = std::to_string(corpus.size());
    const struct {
        const char *name;
        std::string range;
        int status;
        std::string body;
        std::string contentRange;
    } cases[] = {
        {"first ten bytes", "bytes=0-9", 206, corpus.substr(0, 10), "bytes 0-9/" + size},
        {"suffix", "bytes=-7", 206, corpus.substr(corpus.size() - 7), "bytes " + std::to_string(corpus.size() - 7) + "-"
                                                                         + std::to_string(corpus.size() - 1) + "/" + size},
        {"end clamped", "bytes=20-99999999", 206, corpus.substr(20),
         "bytes 20-" + std::to_string(corpus.size() - 1) + "/" + size},
        {"past the end", "bytes=" + size + "-", 416, {}, "bytes */" + size},
        {"two ranges", "bytes=0-1,3-4", 200, corpus, {}},
        {"800 overlapping ranges",
         [] {
             // 800 copies of one range covering the whole body: one here and 799 appended.
             std::string ranges = "bytes=0-1000000";
             for (int i = 0; i < 799; ++i)
                 ranges += ",0-1000000";
             return ranges;
         }(),
         200, corpus, {}},
        {"malformed", "bytes=9-3", 200, corpus, {}},
    };
    RawClient client(port());
    ASSERT_TRUE(client.connected());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each request names a range of the corpus file served under /api/corpus.
        ASSERT_TRUE(client.send(getRequest("/api/corpus/poems.json", "Range: " + c.range + "\r\n")));
        const RawClient::Response response = client.readResponse();
        ASSERT_TRUE(response.complete);
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.header("content-range"), c.contentRange);
        if (c.status != 416) {
            EXPECT_EQ(response.body, c.body);
        } else {
            EXPECT_FALSE(jsonObject(response.body).value(QStringLiteral("error")).toString().isEmpty());
        }
    }

    // Speech audio, as players seek in it, through the reader's own HTTP client.
    const QUrl audio = service->url(QStringLiteral("/api/tts"),
                                    QUrlQuery{{QStringLiteral("lang"), QStringLiteral("zh-CN")},
                                              {QStringLiteral("text"), QStringLiteral("床前明月光")}});
    // The whole audio is fetched first, so the ranged tail can be compared with its bytes from
    // offset 100 and with the total in Content-Range.
    const HttpReply whole = httpGet(audio);
    ASSERT_EQ(whole.status, 200);
    const HttpReply tail = httpGet(audio, nullptr, 60000, {{"Range", "bytes=100-"}});
    EXPECT_EQ(tail.status, 206);
    EXPECT_EQ(tail.body, whole.body.mid(100));
    EXPECT_EQ(tail.header("Content-Range"),
              QByteArray("bytes 100-") + QByteArray::number(whole.body.size() - 1) + "/" + QByteArray::number(whole.body.size()));
}

// All five requests go out in one send before any reply is read. The first is a slow fresh
// synthesis and the rest are cheap. readResponse splits the stream by Content-Length, so a
// reordered or missing answer shows as a wrong status or body.
TEST_F(ServiceConnectionsTest, PipelinedRequestsAreAllAnsweredInOrder)
{
    RawClient client(port());
    ASSERT_TRUE(client.connected());
    // A fresh synthesis first: the cheap answers behind it must still come after it.
    const std::string requests = getRequest(speechTarget("/api/tts-timings", freshText(QStringLiteral("pipelined"))))
        + getRequest("/api/corpus/manifest") + getRequest("/api/poem-notes?slug=jing-ye-si&lang=en")
        + getRequest("/api/nothing-here") + getRequest("/api/corpus/poems.json");
    ASSERT_TRUE(client.send(requests));
    const RawClient::Response timings = client.readResponse();
    const RawClient::Response manifest = client.readResponse();
    const RawClient::Response notes = client.readResponse();
    const RawClient::Response missing = client.readResponse();
    const RawClient::Response poems = client.readResponse();
    EXPECT_EQ(timings.status, 200);
    EXPECT_TRUE(jsonObject(timings.body).contains(QStringLiteral("timings")));
    EXPECT_EQ(manifest.status, 200);
    EXPECT_EQ(jsonObject(manifest.body).value(QStringLiteral("count")).toInt(), 5);
    EXPECT_EQ(notes.status, 200);
    EXPECT_EQ(jsonObject(notes.body).value(QStringLiteral("author")).toString(), QStringLiteral("Li Bai"));
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(poems.status, 200);
    EXPECT_EQ(poems.body, corpus);
}

// Each case runs on its own connection. Small bodies, sent by length or chunked, are skipped, and
// the connection serves a following request. A huge Content-Length, 40 chunks of 0x1000 bytes (160
// KiB), a head past 16 KiB and a line that is not HTTP each get an error with Connection: close,
// and then the socket closes.
TEST_F(ServiceConnectionsTest, RequestBodiesAreReadAndDroppedOrRefusedWithClose)
{
    const std::string manifest = getRequest("/api/corpus/manifest");
    const struct {
        const char *name;
        std::string request;
        int status;
        bool connectionStays;
    } cases[] = {
        {"small body by length", "GET /api/corpus/manifest HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello", 200, true},
        {"small chunked body",
         "GET /api/corpus/manifest HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 200,
         true},
        {"huge announced length", "GET /api/corpus/manifest HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000000000\r\n\r\n",
         413, false},
        {"endless chunked body",
         "GET /api/corpus/manifest HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
             + [] {
                   std::string chunks;
                   for (int i = 0; i < 40; ++i)
                       chunks += "1000\r\n" + std::string(0x1000, 'x') + "\r\n";
                   return chunks;
               }(),
         413, false},
        {"head past 16 KiB", "GET /api/corpus/manifest HTTP/1.1\r\nHost: x\r\nX-Filler: " + std::string(20000, 'a') + "\r\n\r\n",
         431, false},
        {"not HTTP", "HELLO THERE\r\n\r\n", 400, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(port());
        ASSERT_TRUE(client.connected());
        // The result of send is not checked, because for a refused request the server may close
        // before taking every byte.
        client.send(c.request);
        const RawClient::Response response = client.readResponse();
        EXPECT_EQ(response.status, c.status);
        EXPECT_TRUE(response.complete);
        if (c.connectionStays) {
            ASSERT_TRUE(client.send(manifest));
            EXPECT_EQ(client.readResponse().status, 200);
        } else {
            EXPECT_EQ(response.header("connection"), "close");
            EXPECT_TRUE(client.waitForClose());
        }
    }
}

// Runs against the shared service, whose limit for a request head is 3 s.
TEST_F(ServiceConnectionsTest, IdleAndDrippingConnectionsAreClosedAndStarveNoOne)
{
    // Many connections that never finish a request, some sending a header line now and
    // then, and a crowd of fresh texts to speak; the cheap endpoints answer meanwhile,
    // every text is spoken, and the server closes the idle connections once their time
    // for a whole request is up.
    std::vector<std::unique_ptr<RawClient>> idle;
    // 300 silent connections, 30 that send only a request line, and 20 fresh syntheses.
    for (int i = 0; i < 300; ++i) {
        idle.push_back(std::make_unique<RawClient>(port()));
        ASSERT_TRUE(idle.back()->connected());
    }
    std::vector<std::unique_ptr<RawClient>> dripping;
    for (int i = 0; i < 30; ++i) {
        dripping.push_back(std::make_unique<RawClient>(port()));
        ASSERT_TRUE(dripping.back()->send("GET /api/corpus/manifest HTTP/1.1\r\n"));
    }
    std::vector<std::unique_ptr<RawClient>> speaking;
    for (int i = 0; i < 20; ++i) {
        speaking.push_back(std::make_unique<RawClient>(port()));
        ASSERT_TRUE(speaking.back()->send(getRequest(speechTarget("/api/tts-timings", freshText(QStringLiteral("crowd"))))));
    }
    // The cheap endpoints are fetched through the test HTTP client on new connections while all
    // the others are still open.
    for (const char *path : {"/api/corpus/manifest", "/api/stats", "/api/poem-notes?slug=jing-ye-si&lang=en"}) {
        SCOPED_TRACE(path);
        // The path is split at '?' so the query is set on its own and not encoded into the path.
        QUrl url = service->url(QString::fromLatin1(path).section(QLatin1Char('?'), 0, 0));
        url.setQuery(QString::fromLatin1(path).section(QLatin1Char('?'), 1));
        EXPECT_EQ(httpGet(url).status, 200);
    }
    // Every crowded synthesis must still finish whole with 200.
    for (auto &client : speaking) {
        const RawClient::Response response = client->readResponse();
        EXPECT_TRUE(response.complete);
        EXPECT_EQ(response.status, 200);
    }
    // One more header line reaches each dripping connection after the speech replies; waitForClose
    // must still see it closed within patience.
    for (auto &client : dripping)
        client->send("X-Drip: 1\r\n");
    for (auto &client : dripping)
        EXPECT_TRUE(client->waitForClose());
    for (auto &client : idle)
        EXPECT_TRUE(client->waitForClose());
}

// One worker and a queue of one. With the worker stopped, the first text counts as a synthesis
// under way, the second waits, and the third is refused with 429.
TEST(ServiceQueueTest, AFullQueueAnswers429WithRetryAfterAndTheRestAreSpoken)
{
    ServiceProcess service;
    ServiceProcess::Options options;
    options.extraArguments = {QStringLiteral("--speech-workers"), QStringLiteral("1"), QStringLiteral("--speech-queue"),
                              QStringLiteral("1"), QStringLiteral("--speech-deadline-ms"), QStringLiteral("300000")};
    ASSERT_TRUE(service.start(options)) << service.errorString().toStdString();
    const int port = service.baseUrl().port();
    // The worker cannot finish anything while it is stopped, so the queue fills: one
    // text is being spoken, one waits, and the next is refused.
    signalChildren(service.processId(), SIGSTOP);
    // Polls /api/stats until the key reaches the value or patience runs out. It is used so each
    // request is known to have reached its state before the next is sent.
    const auto waitForStats = [&service](const char *key, int value) {
        const Clock::time_point deadline = Clock::now() + patience;
        while (statsOf(service).value(QLatin1String(key)).toInt() != value && Clock::now() < deadline) {
        }
        return statsOf(service).value(QLatin1String(key)).toInt() == value;
    };
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 2; ++i) {
        clients.push_back(std::make_unique<RawClient>(port));
        ASSERT_TRUE(clients.back()->send(getRequest(speechTarget("/api/tts", freshText(QStringLiteral("queued"))))));
        // The first request shows up as a synthesis and the second as queued.
        ASSERT_TRUE(waitForStats(i == 0 ? "syntheses" : "queued", 1));
    }
    RawClient third(port);
    ASSERT_TRUE(third.send(getRequest(speechTarget("/api/tts", freshText(QStringLiteral("refused"))))));
    const RawClient::Response refused = third.readResponse();
    EXPECT_EQ(refused.status, 429);
    // Retry-After must be at least one second; a missing header reads as 0 and fails.
    EXPECT_GE(std::stoi(refused.header("retry-after").empty() ? "0" : refused.header("retry-after")), 1);
    EXPECT_FALSE(jsonObject(refused.body).value(QStringLiteral("error")).toString().isEmpty());
    // Cheap answers do not wait for speech.
    EXPECT_EQ(httpGet(service.url(QStringLiteral("/api/corpus/manifest"))).status, 200);

    // Once the worker resumes, both held requests must finish whole with 200, and the stats must
    // show exactly one refusal.
    signalChildren(service.processId(), SIGCONT);
    int spoken = 0;
    for (const auto &client : clients) {
        const RawClient::Response response = client->readResponse();
        EXPECT_EQ(response.status, 200);
        EXPECT_TRUE(response.complete);
        spoken += response.status == 200;
    }
    EXPECT_EQ(spoken, 2);
    EXPECT_EQ(statsOf(service).value(QStringLiteral("refused")).toInt(), 1);
    EXPECT_TRUE(service.stop());
}

// With a 10 s deadline, the single worker is stopped before any request. The first request ends in
// 503, the stopped worker is gone from the children, and timedOut reads 1. The same text then
// succeeds with X-Verso-Synthesised "1", so a replacement worker did the synthesis.
TEST(ServiceQueueTest, AWorkerPastItsDeadlineIsKilledAndReplaced)
{
    ServiceProcess service;
    ServiceProcess::Options options;
    options.extraArguments = {QStringLiteral("--speech-workers"), QStringLiteral("1"),
                              QStringLiteral("--speech-deadline-ms"), QStringLiteral("10000")};
    ASSERT_TRUE(service.start(options)) << service.errorString().toStdString();
    const QList<pid_t> before = childrenOf(service.processId());
    // With one worker configured, exactly one child is expected.
    ASSERT_EQ(before.size(), 1);
    ::kill(before.first(), SIGSTOP);  // hangs like a worker stuck in a loop

    const QUrlQuery hung{{QStringLiteral("lang"), QStringLiteral("en")}, {QStringLiteral("text"), freshText(QStringLiteral("hung"))}};
    const HttpReply failed = httpGet(service.url(QStringLiteral("/api/tts"), hung));
    EXPECT_EQ(failed.status, 503) << failed.body.toStdString();
    EXPECT_FALSE(childrenOf(service.processId()).contains(before.first()));
    EXPECT_EQ(statsOf(service).value(QStringLiteral("timedOut")).toInt(), 1);

    const HttpReply next = httpGet(service.url(QStringLiteral("/api/tts"), hung));
    EXPECT_EQ(next.status, 200) << next.body.toStdString();
    EXPECT_EQ(next.header("X-Verso-Synthesised"), "1");
    EXPECT_TRUE(service.stop());
}

// Forty clients are spread over five kinds by i % 5, and one worker is stopped before SIGTERM.
TEST(ServiceStopTest, SigtermUnderLoadGivesEveryClientAWholeAnswerOrACleanFailure)
{
    ServiceProcess service;
    ServiceProcess::Options options;
    options.corpusFile = fixturePath(QStringLiteral("service/corpus.json"));
    options.extraArguments = {QStringLiteral("--speech-workers"), QStringLiteral("2")};
    ASSERT_TRUE(service.start(options)) << service.errorString().toStdString();
    const int port = service.baseUrl().port();
    QString longText;
    // About 1500 characters, appended to the texts in case 0.
    while (longText.size() < 1500)
        longText += QStringLiteral("one more line of verse to speak ");

    // Forty clients: fresh speech (some long), cached speech, cheap endpoints and idle.
    std::vector<std::unique_ptr<RawClient>> clients;
    std::vector<bool> asksSpeech;
    for (int i = 0; i < 40; ++i) {
        clients.push_back(std::make_unique<RawClient>(port));
        ASSERT_TRUE(clients.back()->connected());
        std::string request;
        switch (i % 5) {
        case 0:
            request = getRequest(speechTarget("/api/tts", freshText(QStringLiteral("stop")) + longText));
            break;
        case 1:
            request = getRequest(speechTarget("/api/tts", freshText(QStringLiteral("short"))));
            break;
        case 2:
            request = getRequest("/api/corpus/poems.json");
            break;
        case 3:
            request = getRequest("/api/corpus/manifest");
            break;
        case 4:
            break;  // connected, never asks
        }
        // Only cases 0 and 1 ask for speech; only their 200 bodies are checked for audio size.
        asksSpeech.push_back(i % 5 < 2);
        if (!request.empty()) {
            ASSERT_TRUE(clients.back()->send(request));
        }
    }
    // One worker hangs, so the service must kill it rather than wait for it.
    const QList<pid_t> workers = childrenOf(service.processId());
    ASSERT_FALSE(workers.isEmpty());
    ::kill(workers.first(), SIGSTOP);
    // Wait until syntheses are under way, then stop the service in the middle of them.
    const Clock::time_point deadline = Clock::now() + patience;
    // SIGTERM is sent only once the stats report a synthesis, or after patience runs out.
    while (statsOf(service).value(QStringLiteral("syntheses")).toInt() == 0 && Clock::now() < deadline) {
    }
    ::kill(static_cast<pid_t>(service.processId()), SIGTERM);

    int complete = 0;
    int refused = 0;
    int closed = 0;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        SCOPED_TRACE(i);
        const RawClient::Response response = clients[i]->readResponse();
        // Status 0 means no complete head arrived before the close or the deadline.
        if (response.status == 0) {
            ++closed;  // no answer at all: the client knows it got nothing
            continue;
        }
        // Never a success head with a short body.
        ASSERT_TRUE(response.complete) << "status " << response.status << " with " << response.body.size() << " bytes";
        // A 200 for a request that did not ask for speech moves straight on. A speech 200 must
        // carry more than 200 bytes, and every speech 200 and every 503 must be followed by a
        // close.
        if (response.status == 200) {
            ++complete;
            if (!asksSpeech[i])
                continue;
            EXPECT_GT(response.body.size(), 200u);
        } else {
            EXPECT_EQ(response.status, 503);
            ++refused;
        }
        EXPECT_TRUE(clients[i]->waitForClose());
    }
    std::fprintf(stderr, "SIGTERM under load: %d complete, %d answered 503, %d closed without an answer\n", complete,
                 refused, closed);
    // At least one of the forty must get a whole 200.
    EXPECT_GE(complete, 1);
    EXPECT_TRUE(service.stop());  // exits with 0, the hung worker killed
}

} // namespace
