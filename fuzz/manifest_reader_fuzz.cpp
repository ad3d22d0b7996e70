// Feeds arbitrary bytes to the corpus manifest reader as the service's answer. Besides
// crashes and undefined conversions it checks that the reader gives a manifest or a
// reason, never both, and that a manifest without a count keeps the caller's.
#include "core/services/corpus_ota_service.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    constexpr qint64 kCurrent = 1637;
    QString error;
    const std::optional<verso::CorpusManifest> manifest =
        verso::CorpusOtaService::readManifest(bytes, kCurrent, &error);
    if (manifest.has_value() == !error.isEmpty())
        std::abort();
    // (An escape can spell "count" without its letters.)
    if (manifest && !bytes.contains("count") && !bytes.contains('\\') && manifest->count != kCurrent)
        std::abort();
    return 0;
}
