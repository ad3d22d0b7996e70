/*
 * Checks and measures request text and parameters byte by byte, with no locale or library
 * decoding. isValidUtf8 fully decodes each multi-byte sequence. The counting and offset helpers
 * only skip continuation bytes, so they give meaningful answers only on text that already passes
 * isValidUtf8.
 */
#include "text_checks.h"

namespace verso::service {

namespace {

// A continuation byte has the bit pattern 10xxxxxx.
bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

bool isAsciiLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

bool isValidUtf8(std::string_view bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The lead byte sets the sequence length, its payload bits and the smallest value that
        // length may encode. For example, C0 80 decodes to 0, which is below 0x80, so it is
        // rejected as overlong.
        std::size_t length = 0;
        char32_t value = 0;
        char32_t minimum = 0;
        if ((c & 0xE0) == 0xC0) {
            length = 2;
            value = c & 0x1F;
            minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            value = c & 0x0F;
            minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            value = c & 0x07;
            minimum = 0x10000;
        } else {
            // This rejects a stray continuation byte and the lead bytes F8 to FF.
            return false;
        }
        // A sequence cut off by the end of the text fails here, before any byte past the buffer is
        // read.
        if (i + length > n)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if (!isContinuation(p[i + k]))
                return false;
            value = (value << 6) | (p[i + k] & 0x3F);
        }
        // This rejects overlong forms, values above U+10FFFF (F4 90 80 80 decodes to 0x110000) and
        // the UTF-16 surrogate range.
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// Counts lead bytes, so "é" (C3 A9) counts as 1.
std::size_t codePointCount(std::string_view utf8)
{
    std::size_t count = 0;
    for (char c : utf8) {
        if (!isContinuation(static_cast<unsigned char>(c)))
            ++count;
    }
    return count;
}

// In "aéb", index 2 skips 'a' at byte 0 and 'é' at bytes 1 and 2, and returns 3. Returning the
// size for an index past the end lets callers use it as an exclusive end.
std::size_t byteOffsetOfCodePoint(std::string_view utf8, std::size_t index)
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (isContinuation(static_cast<unsigned char>(utf8[i])))
            continue;
        if (seen == index)
            return i;
        ++seen;
    }
    return utf8.size();
}

bool isSafeSlug(std::string_view slug)
{
    // The first character must be a letter or digit, so "-x" and "_x" fail even though later
    // dashes and underscores pass.
    if (slug.empty() || slug.size() > 160 || !isAsciiLetterOrDigit(slug.front()))
        return false;
    for (char c : slug) {
        if (!isAsciiLetterOrDigit(c) && c != '-' && c != '_')
            return false;
    }
    return true;
}

// For "zh-CN", i stops at 2 and the region has 2 characters, so it passes. "e" fails on length,
// "zh_CN" fails on the separator, and "pt-" fails with an empty region.
bool isLanguageCodeShape(std::string_view code)
{
    std::size_t i = 0;
    while (i < code.size() && code[i] >= 'a' && code[i] <= 'z')
        ++i;
    if (i < 2 || i > 3)
        return false;
    if (i == code.size())
        return true;
    if (code[i] != '-')
        return false;
    const std::size_t region = code.size() - i - 1;
    if (region < 2 || region > 8)
        return false;
    for (std::size_t k = i + 1; k < code.size(); ++k) {
        if (!isAsciiLetterOrDigit(code[k]))
            return false;
    }
    return true;
}

} // namespace verso::service
