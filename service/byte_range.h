#pragma once
// What a Range request header asks of a body of known size. Only one range is served;
// a list of ranges gets the whole body (overlapping lists could otherwise make a tiny
// body announce gigabytes), and a header that is not a well-formed "bytes=" range is
// ignored as if absent. Pure and thread-safe.
#include <cstdint>
#include <string_view>

namespace verso::service {

struct ByteRange {
    enum class Kind {
        Whole,          // serve the whole body with 200
        Part,           // serve [first, first + length) with 206
        Unsatisfiable,  // answer 416 with "Content-Range: bytes */size"
    };
    Kind kind = Kind::Whole;
    std::uint64_t first = 0;
    std::uint64_t length = 0;
};

ByteRange byteRangeFor(std::string_view rangeHeader, std::uint64_t bodySize);

} // namespace verso::service
