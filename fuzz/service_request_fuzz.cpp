// Request parts verso-service reads itself: the query string and the Range header.
// Checks that every decoded range lies inside the body and that query decoding never
// grows the text.
#include "byte_range.h"
#include "http_message.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

using namespace verso::service;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);

    std::size_t decodedBytes = 0;
    for (const auto &[name, value] : parseQuery(bytes))
        decodedBytes += name.size() + value.size();
    check(decodedBytes <= bytes.size());

    // The first eight bytes pick the body size, the rest is the header.
    std::uint64_t bodySize = 0;
    std::string_view header = bytes;
    if (bytes.size() >= 8) {
        std::memcpy(&bodySize, bytes.data(), 8);
        bodySize %= 1ULL << 40;
        header.remove_prefix(8);
    }
    const ByteRange range = byteRangeFor(header, bodySize);
    if (range.kind == ByteRange::Kind::Part) {
        check(range.length >= 1);
        check(range.first < bodySize);
        check(range.length <= bodySize - range.first);
    }
    return 0;
}
