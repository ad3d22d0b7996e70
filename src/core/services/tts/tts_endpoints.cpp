// Speech service addresses and the cache key of a piece.
#include "core/services/service_endpoints.h"
#include "core/services/tts/verso_tts_service.h"

#include <array>
#include <cstdint>

namespace verso {

QString VersoTtsService::_neuralTtsUrl(const QString &text, const QString &lang)
{
    return ServiceEndpoints::ttsUrl(lang, text);
}

QString VersoTtsService::_neuralTimingsUrl(const QString &text, const QString &lang)
{
    return ServiceEndpoints::ttsTimingsUrl(lang, text);
}

QString VersoTtsService::_diskKeyFor(const QString &lang, const QString &text)
{
    // Four FNV-style 32-bit hashes with different seeds and byte mixes: 128 bits, so two
    // pieces practically never share a file. Hash 1 is plain FNV-1a.
    const QByteArray bytes = (QStringLiteral("v2|") + lang + QLatin1Char('|') + text).toUtf8();
    constexpr std::uint32_t prime = 16777619u;
    std::array<std::uint32_t, 4> h{0x811c9dc5u, 0x9e3779b9u, 0x85ebca6bu, 0xc2b2ae35u};
    for (const char c : bytes) {
        const std::uint32_t b = static_cast<unsigned char>(c);
        h[0] = (h[0] ^ b) * prime;
        h[1] = (h[1] ^ (b + 17u)) * prime;
        h[2] = (h[2] ^ (b * 3u + 31u)) * prime;
        h[3] = (h[3] ^ (b * 7u + 53u)) * prime;
    }
    QString key;
    key.reserve(32);
    for (const std::uint32_t value : h)
        key += QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0'));
    return key;
}

} // namespace verso
