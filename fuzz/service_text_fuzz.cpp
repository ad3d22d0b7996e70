// Request text as verso-service sees it: the UTF-8 check against Qt's strict decoder,
// code point offsets, slug and language checks, and cutting word timings out of the
// text with arbitrary (even nonsensical) word events.
#include "text_checks.h"
#include "word_timings.h"

#include <QList>
#include <QString>
#include <QStringDecoder>

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace verso::service;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);

    // The decoder keeps a leading byte order mark, as the service's own count does.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString decoded = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    const bool valid = isValidUtf8(bytes);
    check(valid == !decoder.hasError());

    if (isSafeSlug(bytes)) {
        check(!bytes.empty() && bytes.find('/') == std::string_view::npos && bytes.find("..") == std::string_view::npos
              && bytes.find('\0') == std::string_view::npos && bytes.front() != '.');
    }
    if (isLanguageCodeShape(bytes))
        check(bytes.find('/') == std::string_view::npos && bytes.find('.') == std::string_view::npos);

    if (!valid)
        return 0;
    const std::size_t characters = codePointCount(bytes);
    check(characters == static_cast<std::size_t>(decoded.toUcs4().size()));
    std::size_t previous = 0;
    for (std::size_t i = 0; i <= characters; ++i) {
        const std::size_t offset = byteOffsetOfCodePoint(bytes, i);
        check(offset <= bytes.size() && (i == 0 || offset > previous));
        previous = offset;
    }

    // Word events made from the bytes themselves: positions, lengths and samples anywhere.
    SynthesizedSpeech speech;
    speech.sampleRate = 22050;
    speech.samples.resize(size * 100);
    for (std::size_t i = 0; i + 2 < size; i += 3) {
        speech.words.push_back({static_cast<std::uint64_t>(data[i + 2]) * 300, static_cast<int>(data[i]) - 8,
                                static_cast<int>(data[i + 1] % 16) - 2});
        if (data[i] % 5 == 0)
            speech.clauseEnds.push_back(static_cast<std::uint64_t>(data[i + 1]) * 400);
    }
    const auto timings = wordTimings(bytes, speech);
    long long lastStart = -1;
    for (const WordTiming &word : timings) {
        check(!word.word.empty() && bytes.find(word.word) != std::string_view::npos);
        check(isValidUtf8(word.word));
        check(word.durationMs >= 1 && word.startMs >= lastStart);
        lastStart = word.startMs;
    }
    timingsJson(timings);
    return 0;
}
