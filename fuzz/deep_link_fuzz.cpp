// Feeds arbitrary links and start addresses to the deep-link parsers. Besides crashes it
// checks that a slug, when there is one, is never empty, and that blank input gives none.
#include "core/services/deep_links.h"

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
    using verso::DeepLinks;
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const std::optional<QString> slug = DeepLinks::_extractSlug(input);
    require(!slug || !slug->isEmpty());
    require(slug.has_value() == !input.trimmed().isEmpty());

    const std::optional<QString> fromArguments = DeepLinks::slugFromArguments(input.split(u' '));
    require(!fromArguments || !fromArguments->isEmpty());

    const QUrl address(input);
    const auto [locale, poem] = DeepLinks::parseInitialWebAppRoute(address);
    require(locale || !poem);
    DeepLinks::baseLanguageParameter(address);
    return 0;
}
