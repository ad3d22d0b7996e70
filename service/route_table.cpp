/*
 * Keeps exact-path handlers in a hash map and matcher handlers in a list; find tries the exact map
 * first, then each matcher in the order added, and returns the first hit.
 */
#include "route_table.h"

namespace verso::service {

void RouteTable::add(std::string path, Handler handler)
{
    // Adding a path that is already present replaces its earlier handler.
    _exact.insert_or_assign(std::move(path), std::move(handler));
}

void RouteTable::addMatching(std::function<bool(std::string_view)> matches, Handler handler)
{
    _matching.emplace_back(std::move(matches), std::move(handler));
}

const Handler *RouteTable::find(std::string_view path) const
{
    if (const auto found = _exact.find(std::string(path)); found != _exact.end())
        return &found->second;
    for (const auto &[matches, handler] : _matching) {
        if (matches(path))
            return &handler;
    }
    return nullptr;
}

} // namespace verso::service
