// Feeds arbitrary platform locale strings to tag forming, matching and detection.
// Besides crashes it checks that a formed tag forms itself again, that matching returns a
// Chinese code or a code of the list, and that detection always names a locale.
#include "core/services/locale_detection.h"

#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

const QStringList &codes()
{
    static const QStringList list = {"zh-CN", "zh-TW", "zh-HK", "en", "ja", "pt", "pt-BR",
                                     "tl",    "he",    "id",    "de"};
    return list;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const QString tag = verso::languageTagFor(input);
    require(verso::languageTagFor(tag) == tag);

    for (const QString &candidate : {input, tag}) {
        if (const auto code = verso::matchTag(candidate, codes()))
            require(codes().contains(*code));
    }

    const QStringList preferred = input.split(u',');
    const QString detected =
        verso::detectLocaleCode(codes(), std::nullopt, std::nullopt, preferred, input);
    require(!detected.isEmpty());
    const qsizetype active = verso::activeLocaleIndex(codes(), {}, detected);
    require(active >= 0 && active < codes().size());
    return 0;
}
