/*
 * Turns a Range header into a ByteRange for a body of known size. The unit before '=' must be
 * "bytes" in any letter case, and the spec after it must hold no comma; it is split at its first
 * dash. A suffix form "-N" takes the last N bytes, and "a-b" or "a-" is clamped to the body's last
 * byte. A start at or past the end is unsatisfiable, and anything malformed falls back to the
 * whole body.
 */
#include "byte_range.h"

#include <charconv>
#include <optional>

namespace verso::service {

namespace {

// Strips spaces and tabs only, from both ends, so " bytes = 0-9 " parses like "bytes=0-9".
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Digits only (no sign, no spaces); nullopt when empty, not a number or past 64 bits.
std::optional<std::uint64_t> number(std::string_view digits)
{
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    // For an unsigned type from_chars accepts no sign, and it fails on values past 2^64-1. The end
    // check also rejects trailing text, as in "12x".
    const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (failure != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // ASCII-only lowering, so "BYTES" and "Bytes" both match the literal "bytes".
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace

ByteRange byteRangeFor(std::string_view rangeHeader, std::uint64_t bodySize)
{
    const ByteRange whole;
    const std::size_t equals = rangeHeader.find('=');
    if (equals == std::string_view::npos || !equalsIgnoringCase(trimmed(rangeHeader.substr(0, equals)), "bytes"))
        return whole;
    const std::string_view spec = trimmed(rangeHeader.substr(equals + 1));
    if (spec.find(',') != std::string_view::npos)
        return whole;
    const std::size_t dash = spec.find('-');
    if (dash == std::string_view::npos)
        return whole;
    const std::string_view firstText = trimmed(spec.substr(0, dash));
    const std::string_view lastText = trimmed(spec.substr(dash + 1));

    if (firstText.empty()) {
        // "-N": the last N bytes.
        const auto suffix = number(lastText);
        if (!suffix)
            return whole;
        // "-0" asks for no bytes, and an empty body has no last bytes, so both are answered 416.
        if (*suffix == 0 || bodySize == 0)
            return {ByteRange::Kind::Unsatisfiable, 0, 0};
        // Example: on a 200-byte body, "-500" gives first 0 and length 200, and "-50" gives first
        // 150 and length 50.
        const std::uint64_t length = *suffix < bodySize ? *suffix : bodySize;
        return {ByteRange::Kind::Part, bodySize - length, length};
    }
    const auto first = number(firstText);
    if (!first)
        return whole;
    // With an open end, as in "5-", the range runs to the last byte. With an empty body this is 0,
    // and the check below then makes the range unsatisfiable.
    std::uint64_t last = bodySize == 0 ? 0 : bodySize - 1;
    if (!lastText.empty()) {
        const auto given = number(lastText);
        if (!given || *given < *first)
            return whole;  // "5-2" is not a valid range: ignored
        // Example: "0-999" on a 100-byte body clamps last to 99, giving Part with first 0 and
        // length 100.
        if (*given < last)
            last = *given;
    }
    // This runs after the clamp, so "100-200" on 100 bytes is 416, and last - first + 1 cannot
    // underflow.
    if (*first >= bodySize)
        return {ByteRange::Kind::Unsatisfiable, 0, 0};
    return {ByteRange::Kind::Part, *first, last - *first + 1};
}

} // namespace verso::service
