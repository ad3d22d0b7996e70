#pragma once
// Checks applied to request parameters before they reach the synthesiser or name a file.
// All functions are pure and thread-safe.
#include <cstddef>
#include <string_view>

namespace verso::service {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view bytes);

// Number of Unicode scalar values in valid UTF-8.
std::size_t codePointCount(std::string_view utf8);

// Byte offset of the code point with index `index` (0-based) in valid UTF-8; the
// text's size when `index` is at or past the end.
std::size_t byteOffsetOfCodePoint(std::string_view utf8, std::size_t index);

// A poem slug that may name a folder: 1 to 160 of [A-Za-z0-9_-], starting with a
// letter or digit. Rules out "/", "..", NUL and every other path trick.
bool isSafeSlug(std::string_view slug);

// A language code shaped like "en", "zh-CN" or "pt-BR": 2 or 3 lower-case letters,
// optionally "-" and 2 to 8 letters or digits.
bool isLanguageCodeShape(std::string_view code);

} // namespace verso::service
