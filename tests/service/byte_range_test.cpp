// Which part of a body a Range header gets: one valid range, or the whole body, or 416.
#include "byte_range.h"

#include <gtest/gtest.h>

using verso::service::ByteRange;
using verso::service::byteRangeFor;

namespace {

// One table row: the header, the body size and the expected kind. first and length matter only
// when the kind is Part.
struct RangeCase {
    const char *name;
    const char *header;
    std::uint64_t size;
    ByteRange::Kind kind;
    std::uint64_t first;
    std::uint64_t length;
};

constexpr auto Whole = ByteRange::Kind::Whole;
constexpr auto Part = ByteRange::Kind::Part;
constexpr auto Unsatisfiable = ByteRange::Kind::Unsatisfiable;

// For example, a suffix of 5 on 100 bytes is bytes 95 to 99, and an end past the body is clamped
// to byte 99. Starting at or past the size, a zero suffix, and any range on an empty body are
// Unsatisfiable. More than one range, or anything that does not parse, is Whole.
const RangeCase rangeCases[] = {
    {"FirstBytes", "bytes=0-9", 100, Part, 0, 10},
    {"Middle", "bytes=10-19", 100, Part, 10, 10},
    {"OpenEnded", "bytes=90-", 100, Part, 90, 10},
    {"LastByteOnly", "bytes=99-99", 100, Part, 99, 1},
    {"EndPastTheBodyIsClamped", "bytes=50-1000000", 100, Part, 50, 50},
    {"Suffix", "bytes=-5", 100, Part, 95, 5},
    {"SuffixLongerThanTheBody", "bytes=-500", 100, Part, 0, 100},
    {"SpacesAndUpperCaseUnit", " Bytes = 1-2 ", 100, Part, 1, 2},
    {"StartAtTheEnd", "bytes=100-", 100, Unsatisfiable, 0, 0},
    {"StartPastTheEnd", "bytes=1000-2000", 100, Unsatisfiable, 0, 0},
    {"EmptySuffix", "bytes=-0", 100, Unsatisfiable, 0, 0},
    {"AnyRangeOfAnEmptyBody", "bytes=0-", 0, Unsatisfiable, 0, 0},
    {"TwoRanges", "bytes=0-1,5-6", 100, Whole, 0, 0},
    {"OverlappingRanges", "bytes=0-99,0-99,0-99", 100, Whole, 0, 0},
    {"Reversed", "bytes=5-2", 100, Whole, 0, 0},
    {"OtherUnit", "items=0-1", 100, Whole, 0, 0},
    {"NoEquals", "bytes 0-1", 100, Whole, 0, 0},
    {"NoDash", "bytes=5", 100, Whole, 0, 0},
    {"NotNumbers", "bytes=a-b", 100, Whole, 0, 0},
    {"Negative", "bytes=-1-5", 100, Whole, 0, 0},
    {"PastSixtyFourBits", "bytes=0-99999999999999999999999", 100, Whole, 0, 0},
    {"Empty", "", 100, Whole, 0, 0},
    {"OnlyUnit", "bytes=", 100, Whole, 0, 0},
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const RangeCase &c, std::ostream *out)
{
    *out << c.name;
}

class ByteRangeTest : public ::testing::TestWithParam<RangeCase> {};

// Besides the exact numbers, a Part must lie inside the body. For example, "bytes=-500" on 100
// bytes gives first 0 and length 100, and 0 + 100 <= 100.
TEST_P(ByteRangeTest, GivesOneRangeTheWholeBodyOrUnsatisfiable)
{
    const RangeCase &c = GetParam();
    const ByteRange range = byteRangeFor(c.header, c.size);
    EXPECT_EQ(range.kind, c.kind);
    if (c.kind == Part) {
        EXPECT_EQ(range.first, c.first);
        EXPECT_EQ(range.length, c.length);
        EXPECT_LE(range.first + range.length, c.size);
    }
}

// Each instance is named by its case name, so every name must be unique and valid for gtest.
INSTANTIATE_TEST_SUITE_P(Service, ByteRangeTest, ::testing::ValuesIn(rangeCases),
                         [](const ::testing::TestParamInfo<RangeCase> &info) { return std::string(info.param.name); });

} // namespace
