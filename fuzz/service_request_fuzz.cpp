// Request parts verso-service reads itself: the query string, the Range header and the
// poem page's path. Checks that every decoded range lies inside the body, that query
// decoding never grows the text, and that a page address names only plain slugs.
#include "byte_range.h"
#include "http_message.h"
#include "poem_page.h"

#include <cctype>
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

    if (const auto address = parsePoemPagePath(bytes)) {
        check(PoemPageSite::isPageShaped(bytes));
        for (const std::string &slug : {address->localeSlug, address->poemSlug}) {
            check(!slug.empty() && slug.size() <= 160);
            for (const char c : slug)
                check(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_');
        }
    }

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
