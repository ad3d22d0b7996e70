/*
 * Checks that StandardMethodCodec turns values into bytes and back, using sameValue to demand the
 * same Qt type at every level as well as an equal value. The tests cover round trips for each
 * supported kind and the conversion of other Qt kinds to a wire kind. They also cover encode
 * refusals, which give an empty optional, and malformed bytes, which must give error text instead
 * of a value. Method calls and replies are then checked on top of the same value encoding, and
 * malformed replies must read as error replies carrying kMalformedReplyCode.
 */
#include "core/platform/standard_method_codec.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <limits>

using verso::MethodCall;
using verso::MethodReply;
using verso::StandardMethodCodec;

namespace {

// Builds a byte array from int literals, narrowing each to char, so 255 gives the byte 0xFF and
// the case tables can write bytes as unsigned numbers.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int value : values)
        out.append(static_cast<char>(value));
    return out;
}

// Structural equality that also insists on the same kind at every level, so an int32
// that came back as an int64 (or a float64) is a mismatch.
::testing::AssertionResult sameValue(const QVariant &expected, const QVariant &actual)
{
    // Type ids are compared first at every level, so a value that returns with another type fails
    // here before any value comparison is made.
    if (expected.typeId() != actual.typeId())
        return ::testing::AssertionFailure()
               << "kind " << QMetaType(expected.typeId()).name() << " came back as "
               << QMetaType(actual.typeId()).name();
    if (expected.typeId() == QMetaType::QVariantList) {
        // Lists must match in length and then item by item. The recursion appends the failing
        // index, so a nested failure reports its chain of indexes and keys from the innermost
        // outward.
        const QVariantList a = expected.toList(), b = actual.toList();
        if (a.size() != b.size())
            return ::testing::AssertionFailure() << "list size " << a.size() << " vs " << b.size();
        for (qsizetype i = 0; i < a.size(); ++i)
            if (auto result = sameValue(a[i], b[i]); !result)
                return result << " at list index " << i;
        return ::testing::AssertionSuccess();
    }
    if (expected.typeId() == QMetaType::QVariantMap) {
        const QVariantMap a = expected.toMap(), b = actual.toMap();
        // QVariantMap keeps its keys sorted, so comparing the key lists checks for the same key
        // set whatever the insertion order. Each value is then compared recursively.
        if (a.keys() != b.keys())
            return ::testing::AssertionFailure() << "map keys differ";
        for (auto it = a.begin(); it != a.end(); ++it)
            if (auto result = sameValue(it.value(), b.value(it.key())); !result)
                return result << " at key " << it.key().toStdString();
        return ::testing::AssertionSuccess();
    }
    // Leaves are compared with QVariant equality once their types agree. Two null variants compare
    // equal, and the null case relies on that.
    if (expected != actual)
        return ::testing::AssertionFailure() << "values differ";
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(StandardMethodCodec, EveryKindRoundTripsWithItsOwnKind)
{
    // Holds every byte value from 0 to 255, so embedded zero bytes and high bytes must survive the
    // bytes kind.
    QByteArray allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes.append(static_cast<char>(i));
    const QString longText(70000, QLatin1Char('x')); // needs the 32-bit size form
    const struct {
        const char *name;
        QVariant value;
    } cases[] = {
        {"null", QVariant()},
        {"true", QVariant(true)},
        {"false", QVariant(false)},
        {"int32 zero", QVariant(0)},
        {"int32 min", QVariant(std::numeric_limits<int>::min())},
        {"int32 max", QVariant(std::numeric_limits<int>::max())},
        {"int64 small", QVariant(qlonglong(360))},
        {"int64 min", QVariant(std::numeric_limits<qlonglong>::min())},
        {"int64 max", QVariant(std::numeric_limits<qlonglong>::max())},
        {"float64", QVariant(3.25)},
        {"float64 negative zero", QVariant(-0.0)},
        {"float64 infinity", QVariant(std::numeric_limits<double>::infinity())},
        {"empty string", QVariant(QString(QLatin1String("")))},
        {"chinese string", QVariant(QStringLiteral("床前明月光 🌙"))},
        {"string starting with a byte-order mark", QVariant(QString(QChar(0xFEFF)) + QStringLiteral("x"))},
        {"string of 300 bytes", QVariant(QString(300, QLatin1Char('a')))},
        {"string of 70000 bytes", QVariant(longText)},
        {"bytes", QVariant(allBytes)},
        {"empty list", QVariant(QVariantList())},
        {"mixed list", QVariant(QVariantList{1, qlonglong(1), 1.0, QStringLiteral("1"), true, QVariant()})},
        {"map", QVariant(QVariantMap{{QStringLiteral("mini"), true},
                                      {QStringLiteral("width"), 360},
                                      {QStringLiteral("big"), qlonglong(360)}})},
        {"nested", QVariant(QVariantMap{
                       {QStringLiteral("list"), QVariantList{QVariantMap{{QStringLiteral("k"), QVariantList{1, 2}}}}},
                       {QStringLiteral("empty"), QVariantMap()}})},
    };
    // Each case is traced by name. The encode must succeed, and the decode must succeed too,
    // showing its error text if it fails. sameValue then demands the same type at every level.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QByteArray> encoded = StandardMethodCodec::encodeValue(c.value);
        ASSERT_TRUE(encoded.has_value());
        QString error;
        const std::optional<QVariant> decoded = StandardMethodCodec::decodeValue(*encoded, &error);
        ASSERT_TRUE(decoded.has_value()) << error.toStdString();
        EXPECT_TRUE(sameValue(c.value, *decoded));
    }
}

// The same number 360 encodes to 5 bytes as an int and to 9 bytes as a qlonglong, so the width
// comes from the variant's type rather than the value, and each decodes back to its own type.
TEST(StandardMethodCodec, Int32AndInt64DifferOnTheWire)
{
    const auto small = StandardMethodCodec::encodeValue(QVariant(360));
    const auto wide = StandardMethodCodec::encodeValue(QVariant(qlonglong(360)));
    ASSERT_TRUE(small && wide);
    EXPECT_EQ(small->size(), 5);
    EXPECT_EQ(wide->size(), 9);
    EXPECT_EQ(StandardMethodCodec::decodeValue(*small)->typeId(), QMetaType::Int);
    EXPECT_EQ(StandardMethodCodec::decodeValue(*wide)->typeId(), QMetaType::LongLong);
}

// Qt kinds without a wire kind of their own are converted when encoded: a QStringList returns as a
// QVariantList, a QVariantHash as a QVariantMap compared by sorted keys, a float as a double, and
// a nullptr as a null variant. 4000000000 is above the int32 maximum of 2147483647, so the
// unsigned value returns as a qlonglong.
TEST(StandardMethodCodec, OtherQtKindsAreWrittenAsTheirWireKind)
{
    const struct {
        const char *name;
        QVariant input;
        QVariant expected;
    } cases[] = {
        {"string list", QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")}),
         QVariant(QVariantList{QStringLiteral("a"), QStringLiteral("b")})},
        {"hash", QVariant(QVariantHash{{QStringLiteral("b"), 2}, {QStringLiteral("a"), 1}}),
         QVariant(QVariantMap{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}})},
        {"unsigned int", QVariant(4000000000u), QVariant(qlonglong(4000000000LL))},
        {"float", QVariant(1.5f), QVariant(1.5)},
        {"nullptr", QVariant::fromValue(nullptr), QVariant()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto encoded = StandardMethodCodec::encodeValue(c.input);
        ASSERT_TRUE(encoded.has_value());
        const auto decoded = StandardMethodCodec::decodeValue(*encoded);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_TRUE(sameValue(c.expected, *decoded));
    }
}

TEST(StandardMethodCodec, RefusesWhatItCannotCarry)
{
    // An empty list wrapped kMaxDepth + 1 times gives kMaxDepth + 2 nested lists in all.
    QVariant deep = QVariantList();
    for (int i = 0; i < StandardMethodCodec::kMaxDepth + 1; ++i)
        deep = QVariant(QVariantList{deep});
    // An unsupported leaf inside a map fails the whole value. The largest qulonglong does not fit
    // a signed 64-bit value, unlike the 4000000000 accepted in the conversion test.
    const struct {
        const char *name;
        QVariant value;
    } cases[] = {
        {"date", QVariant(QDate(2024, 1, 1))},
        {"unsigned beyond int64", QVariant(std::numeric_limits<qulonglong>::max())},
        {"date inside a map", QVariant(QVariantMap{{QStringLiteral("d"), QDate(2024, 1, 1)}})},
        {"too deep", deep},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(StandardMethodCodec::encodeValue(c.value).has_value());
    }
}

// Every malformed input must give an empty optional and non-empty error text, and the valid inputs
// must decode with the error left empty.
TEST(StandardMethodCodec, MalformedBytesAreAnErrorNotACrash)
{
    // The same two-byte prefix is repeated kMaxDepth + 2 times here and kMaxDepth times below,
    // each closed by one final byte. The depth limit is pinned between the rejected case and the
    // accepted case.
    QByteArray tooDeep;
    for (int i = 0; i < StandardMethodCodec::kMaxDepth + 2; ++i)
        tooDeep.append(bytes({12, 1}));
    tooDeep.append(char(0));
    QByteArray deepButAllowed;
    for (int i = 0; i < StandardMethodCodec::kMaxDepth; ++i)
        deepButAllowed.append(bytes({12, 1}));
    deepButAllowed.append(char(0));

    const struct {
        const char *name;
        QByteArray input;
        bool valid;
    } cases[] = {
        {"empty", QByteArray(), false},
        {"unknown tag", bytes({5}), false},
        {"tag 255", bytes({255}), false},
        {"truncated int32", bytes({3, 1, 2}), false},
        {"truncated int64", bytes({4, 1, 2, 3, 4, 5, 6, 7}), false},
        {"truncated float64", bytes({6, 0, 0}), false},
        {"string longer than the data", bytes({7, 10, 'a', 'b'}), false},
        {"string with truncated 16-bit size", bytes({7, 254, 1}), false},
        {"bytes with a 4 GiB size", bytes({8, 255, 255, 255, 255, 255, 1}), false},
        {"list claiming a huge count", bytes({12, 255, 0, 0, 0, 16}), false},
        {"map claiming a huge count", bytes({13, 255, 0, 0, 0, 16, 7, 1, 'a', 0}), false},
        {"list missing an item", bytes({12, 2, 0}), false},
        {"map with an int key", bytes({13, 1, 3, 1, 0, 0, 0, 0}), false},
        {"map missing its value", bytes({13, 1, 7, 1, 'a'}), false},
        {"invalid UTF-8", bytes({7, 2, 0xff, 0xfe}), false},
        {"trailing bytes", bytes({0, 0}), false},
        {"nesting beyond the limit", tooDeep, false},
        {"nesting at the limit", deepButAllowed, true},
        {"string with a 16-bit size", bytes({7, 254, 2, 0, 'o', 'k'}), true},
        {"list of two", bytes({12, 2, 1, 2}), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const auto decoded = StandardMethodCodec::decodeValue(c.input, &error);
        EXPECT_EQ(decoded.has_value(), c.valid);
        // Error text is expected exactly when decoding fails. A decoder that writes it on success,
        // or fails without writing it, trips this check.
        EXPECT_EQ(error.isEmpty(), c.valid) << error.toStdString();
    }
}

// A method call round trips its name and argument, and the int 360 inside the map must stay an
// int. Each malformed input must fail with error text: a missing argument, a name that is not a
// string, or extra bytes after the argument.
TEST(StandardMethodCodec, MethodCallCarriesNameAndArgument)
{
    const MethodCall call{QStringLiteral("setMiniMode"),
                          QVariantMap{{QStringLiteral("mini"), true}, {QStringLiteral("width"), 360}}};
    const auto encoded = StandardMethodCodec::encodeMethodCall(call);
    ASSERT_TRUE(encoded.has_value());
    const auto decoded = StandardMethodCodec::decodeMethodCall(*encoded);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->method, call.method);
    EXPECT_TRUE(sameValue(call.arguments, decoded->arguments));

    const struct {
        const char *name;
        QByteArray input;
    } malformed[] = {
        {"empty", QByteArray()},
        {"name only, no argument", bytes({7, 1, 'a'})},
        {"name is not a string", bytes({3, 0, 0, 0, 0, 0})},
        {"trailing bytes", bytes({7, 1, 'a', 0, 0})},
    };
    for (const auto &c : malformed) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(StandardMethodCodec::decodeMethodCall(c.input, &error).has_value());
        EXPECT_FALSE(error.isEmpty());
    }
}

// encodeReply gives a QByteArray and decodeReply gives a MethodReply, neither wrapped in an
// optional, so every failure in this test shows up as an error reply.
TEST(StandardMethodCodec, RepliesRoundTripAndMalformedRepliesReadAsErrors)
{
    const MethodReply withValue = StandardMethodCodec::decodeReply(
        StandardMethodCodec::encodeReply(MethodReply::success(QVariant(false))));
    EXPECT_TRUE(withValue.isSuccess());
    EXPECT_TRUE(sameValue(QVariant(false), withValue.value));

    // A success without a value decodes with an invalid QVariant, which is distinct from the
    // success carrying false above.
    const MethodReply withoutValue =
        StandardMethodCodec::decodeReply(StandardMethodCodec::encodeReply(MethodReply::success()));
    EXPECT_TRUE(withoutValue.isSuccess());
    EXPECT_FALSE(withoutValue.value.isValid());

    // The code, message and details all survive. Details go through the value encoding, so the int
    // 7 must come back as an int.
    const MethodReply error = StandardMethodCodec::decodeReply(StandardMethodCodec::encodeReply(
        MethodReply::error(QStringLiteral("busy"), QStringLiteral("try later"), QVariant(7))));
    EXPECT_EQ(error.kind, MethodReply::Kind::error);
    EXPECT_EQ(error.errorCode, QStringLiteral("busy"));
    EXPECT_EQ(error.errorMessage, QStringLiteral("try later"));
    EXPECT_TRUE(sameValue(QVariant(7), error.errorDetails));

    // notImplemented is carried as empty bytes in both directions: encoding gives an empty array,
    // and an empty array decodes to notImplemented.
    EXPECT_TRUE(StandardMethodCodec::encodeReply(MethodReply::notImplemented()).isEmpty());
    EXPECT_EQ(StandardMethodCodec::decodeReply(QByteArray()).kind, MethodReply::Kind::notImplemented);

    // A success value that the value encoder refuses still yields bytes, and they decode as an
    // error reply instead of a success.
    const MethodReply unencodable = StandardMethodCodec::decodeReply(
        StandardMethodCodec::encodeReply(MethodReply::success(QVariant(QDate(2024, 1, 1)))));
    EXPECT_EQ(unencodable.kind, MethodReply::Kind::error);

    const struct {
        const char *name;
        QByteArray input;
    } malformed[] = {
        {"unknown envelope", bytes({2, 0})},
        {"success without a value", bytes({0})},
        {"success with trailing bytes", bytes({0, 1, 1})},
        {"error with an int code", bytes({1, 3, 0, 0, 0, 0, 0, 0})},
        {"error with an int message", bytes({1, 7, 1, 'e', 3, 0, 0, 0, 0, 0})},
        {"error missing its details", bytes({1, 7, 1, 'e', 0})},
    };
    // Each malformed envelope, whether an unknown kind, a missing part or extra bytes, decodes to
    // an error reply with the fixed kMalformedReplyCode.
    for (const auto &c : malformed) {
        SCOPED_TRACE(c.name);
        const MethodReply reply = StandardMethodCodec::decodeReply(c.input);
        EXPECT_EQ(reply.kind, MethodReply::Kind::error);
        EXPECT_EQ(reply.errorCode, StandardMethodCodec::kMalformedReplyCode);
    }
}
