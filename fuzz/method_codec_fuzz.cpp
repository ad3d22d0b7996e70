// Feeds arbitrary bytes to every decoder of the channel encoding. Besides crashes and
// over-reads it checks that whatever decodes re-encodes, and that re-encoding is stable.
#include "core/platform/standard_method_codec.h"

#include <cstdint>
#include <cstdlib>

using verso::MethodCall;
using verso::MethodReply;
using verso::StandardMethodCodec;

namespace {

// Aborting is how a broken property becomes a crash that the fuzzer records.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Whatever decodes must encode again. The check compares the second encoding with the first rather
// than with the input, so any input bytes pass as long as encoding settles after one round.
void checkValue(QByteArrayView bytes)
{
    const std::optional<QVariant> value = StandardMethodCodec::decodeValue(bytes);
    if (!value)
        return;
    const std::optional<QByteArray> first = StandardMethodCodec::encodeValue(*value);
    require(first.has_value());
    const std::optional<QVariant> again = StandardMethodCodec::decodeValue(*first);
    require(again.has_value());
    require(StandardMethodCodec::encodeValue(*again) == first);
}

// For a call, the method name must also survive the round trip, along with the encoding staying
// stable.
void checkCall(QByteArrayView bytes)
{
    const std::optional<MethodCall> call = StandardMethodCodec::decodeMethodCall(bytes);
    if (!call)
        return;
    const std::optional<QByteArray> first = StandardMethodCodec::encodeMethodCall(*call);
    require(first.has_value());
    const std::optional<MethodCall> again = StandardMethodCodec::decodeMethodCall(*first);
    require(again.has_value() && again->method == call->method);
    require(StandardMethodCodec::encodeMethodCall(*again) == first);
}

// decodeReply returns a reply for any bytes, so this check runs on every input, comparing kind and
// error code across one round trip.
void checkReply(QByteArrayView bytes)
{
    const MethodReply reply = StandardMethodCodec::decodeReply(bytes);
    const QByteArray first = StandardMethodCodec::encodeReply(reply);
    const MethodReply again = StandardMethodCodec::decodeReply(first);
    require(again.kind == reply.kind && again.errorCode == reply.errorCode);
    require(StandardMethodCodec::encodeReply(again) == first);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    checkValue(bytes);
    checkCall(bytes);
    checkReply(bytes);
    return 0;
}
