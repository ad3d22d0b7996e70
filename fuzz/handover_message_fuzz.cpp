// Feeds arbitrary bytes to the decoder of the message a second reader hands to the running
// one over the local socket, then the decoded arguments to the link reader, as the running
// reader does. Besides crashes it checks the bound, that valid UTF-8 survives a round trip
// byte for byte, and that a slug, when there is one, is never empty.
#include "core/services/deep_links.h"
#include "runner/single_instance.h"

#include <QStringDecoder>

#include <cstdint>
#include <cstdlib>

namespace {
void require(bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using verso::SingleInstance;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QStringList> arguments = SingleInstance::decode(bytes);
    if (!arguments)
        return 0;
    require(bytes.size() <= SingleInstance::kMaxMessageBytes);

    // (The decoder converts, and notices errors, only when its answer becomes a string.)
    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = strict.decode(bytes);
    if (!strict.hasError())
        require(SingleInstance::encode(*arguments) == bytes);

    const std::optional<QString> slug = verso::DeepLinks::slugFromArguments(*arguments);
    require(!slug || !slug->isEmpty());
    return 0;
}
