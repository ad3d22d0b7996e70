#pragma once
// One HTTP request as the endpoints see it, and the reply they give. Pure data; the
// server (http_server.h) reads the one and writes the other.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace verso::service {

struct HttpRequest {
    std::string method;
    std::string target;  // as sent: path and query
    std::string path;    // target before "?", not decoded
    std::vector<std::pair<std::string, std::string>> query;  // decoded, in order
    std::string range;   // the Range header, empty when absent

    bool hasParam(std::string_view name) const;
    // The first value of `name`, empty when absent.
    std::string param(std::string_view name) const;
};

// Splits a query ("a=1&b=x%20y+z") into decoded name/value pairs: "%XX" is a byte, "+"
// a space; a malformed "%" sequence is kept as written.
std::vector<std::pair<std::string, std::string>> parseQuery(std::string_view query);

// A file opened for a reply; the descriptor is closed when the last holder goes. The
// open descriptor pins the file's content even if it is replaced meanwhile.
struct OpenFile {
    int descriptor = -1;
    std::uint64_t size = 0;
    explicit OpenFile(int fd, std::uint64_t bytes) : descriptor(fd), size(bytes) {}
    ~OpenFile();
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;
};

struct HttpReply {
    int status = 200;
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;
    // The body: shared bytes, or an open file (when `file` is set).
    std::shared_ptr<const std::string> body;
    std::shared_ptr<const OpenFile> file;

    std::uint64_t bodySize() const;
    // A reply carrying `bytes`.
    static HttpReply content(int status, std::string bytes, std::string contentType);
    // {"error":"message"} with `status`.
    static HttpReply error(int status, std::string_view message);
};

// Answers a request; call it exactly once, from any thread (it holds the connection
// until then). Calls after the first, and calls after the connection has gone, do nothing.
using Respond = std::function<void(HttpReply)>;

} // namespace verso::service
