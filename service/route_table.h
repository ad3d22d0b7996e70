#pragma once
// From a request path to the endpoint that answers it: exact paths first, then
// matchers in the order they were added (for path families such as a page per poem).
//
//     routes.add("/api/stats", [&](const HttpRequest &request, Respond respond) { ... });
//     routes.addMatching([](std::string_view path) { return isPoemPagePath(path); }, handler);
//
// A handler answers through `respond`, at once or later from another thread; it must
// not block on slow work. Filled before the server starts, then read-only.
#include "http_message.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace verso::service {

using Handler = std::function<void(const HttpRequest &, Respond)>;

class RouteTable {
public:
    void add(std::string path, Handler handler);
    void addMatching(std::function<bool(std::string_view path)> matches, Handler handler);

    // The handler for `path` (raw, as in the request target), or null.
    const Handler *find(std::string_view path) const;

private:
    std::unordered_map<std::string, Handler> _exact;
    std::vector<std::pair<std::function<bool(std::string_view)>, Handler>> _matching;
};

} // namespace verso::service
