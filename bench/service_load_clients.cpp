// Hostile load for verso-service on loopback, held for a fixed time while wrk measures
// the cheap endpoints (bench/service_bench.sh):
//   - idle connections that never send a byte,
//   - slow clients that send one request-head line every 2 s and never finish,
//   - fresh syntheses: a new text each, kept at a fixed number outstanding.
// Connections the service closes are opened again, so the counts hold all along.
// Prints one summary line at the end.
//
// Usage: service_load_clients PORT IDLE SLOW FRESH SECONDS
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

enum class Kind { Idle, Slow, Fresh };

struct Connection {
    Kind kind = Kind::Idle;
    int fd = -1;
    Clock::time_point nextLine;
    std::string received;
};

int port = 0;
unsigned long textCounter = 0;
unsigned long reconnects = 0;
unsigned long spoken = 0;
unsigned long refused = 0;
unsigned long otherAnswers = 0;

int openConnection()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void sendText(int fd, const std::string &text)
{
    // Small writes on a fresh loopback socket: they fit in its buffer.
    (void)::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
}

void start(Connection &connection)
{
    connection.fd = openConnection();
    connection.received.clear();
    connection.nextLine = Clock::now() + std::chrono::seconds(2);
    if (connection.fd < 0)
        return;
    if (connection.kind == Kind::Slow) {
        sendText(connection.fd, "GET /api/corpus/manifest HTTP/1.1\r\n");
    } else if (connection.kind == Kind::Fresh) {
        // A new text each time, so each is a real synthesis.
        const std::string text = "load+test+number+" + std::to_string(++textCounter) + "+" + std::to_string(::getpid())
            + "+spoken+once+and+only+once";
        sendText(connection.fd, "GET /api/tts-timings?lang=en&text=" + text
                                    + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    }
}

void restart(Connection &connection)
{
    if (connection.fd >= 0)
        ::close(connection.fd);
    ++reconnects;
    start(connection);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: service_load_clients PORT IDLE SLOW FRESH SECONDS\n");
        return 2;
    }
    port = std::atoi(argv[1]);
    const int idle = std::atoi(argv[2]);
    const int slow = std::atoi(argv[3]);
    const int fresh = std::atoi(argv[4]);
    const int seconds = std::atoi(argv[5]);
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }

    std::vector<Connection> connections;
    for (int i = 0; i < idle; ++i)
        connections.push_back({Kind::Idle});
    for (int i = 0; i < slow; ++i)
        connections.push_back({Kind::Slow});
    for (int i = 0; i < fresh; ++i)
        connections.push_back({Kind::Fresh});
    for (Connection &connection : connections)
        start(connection);
    reconnects = 0;

    const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
    std::vector<pollfd> waiting(connections.size());
    while (Clock::now() < end) {
        for (std::size_t i = 0; i < connections.size(); ++i)
            waiting[i] = {connections[i].fd, POLLIN, 0};
        ::poll(waiting.data(), waiting.size(), 100);
        const Clock::time_point now = Clock::now();
        for (std::size_t i = 0; i < connections.size(); ++i) {
            Connection &connection = connections[i];
            if (connection.fd < 0) {
                restart(connection);
                continue;
            }
            if (waiting[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                char chunk[16384];
                const ssize_t got = ::recv(connection.fd, chunk, sizeof chunk, 0);
                if (got > 0) {
                    connection.received.append(chunk, static_cast<std::size_t>(got));
                    continue;
                }
                if (connection.kind == Kind::Fresh) {
                    // "Connection: close": the whole answer is in once the server closes.
                    if (connection.received.rfind("HTTP/1.1 200", 0) == 0)
                        ++spoken;
                    else if (connection.received.rfind("HTTP/1.1 429", 0) == 0)
                        ++refused;
                    else
                        ++otherAnswers;
                }
                restart(connection);
                continue;
            }
            if (connection.kind == Kind::Slow && now >= connection.nextLine) {
                sendText(connection.fd, "X-Slow: 1\r\n");
                connection.nextLine = now + std::chrono::seconds(2);
            }
        }
    }
    std::printf("held %d idle, %d slow and %d fresh-speech connections for %d s: %lu reconnects, "
                "%lu syntheses answered, %lu refused with 429, %lu other answers\n",
                idle, slow, fresh, seconds, reconnects, spoken, refused, otherAnswers);
    return 0;
}
