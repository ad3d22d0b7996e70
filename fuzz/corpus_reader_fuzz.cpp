// Feeds arbitrary bytes to the readers of the corpus, lexicon and locale files. Each must
// return a result or an error and never crash; the corpus reader must give the same answer
// whether it parses the bytes in place or from a padded copy.
#include "core/models/models.h"

#include <QByteArray>
#include <QJsonDocument>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const verso::CorpusReadResult corpus = verso::PoemCorpus::parse(bytes);
    if (corpus.ok() == !corpus.error.isEmpty())
        std::abort();
    if (!corpus.ok() && !corpus.poems.isEmpty())
        std::abort();
    // A corpus the reader accepts is well-formed JSON to a second, independent parser. The
    // reader takes raw control characters inside strings as text, and the two parsers differ
    // on numbers beyond a double's range; those differences are not faults.
    const bool hasControl = std::any_of(bytes.begin(), bytes.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r';
    });
    if (corpus.ok() && !hasControl) {
        QJsonParseError error;
        (void)QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError
            && error.error != QJsonParseError::IllegalNumber)
            std::abort();
    }

    // The same bytes with room for the parser's padding take the in-place path.
    QByteArray roomy = bytes;
    roomy.reserve(bytes.size() + 128);
    const verso::CorpusReadResult inPlace = verso::PoemCorpus::parse(roomy);
    if (inPlace.ok() != corpus.ok() || inPlace.poems.size() != corpus.poems.size())
        std::abort();

    (void)verso::Poem::fromJson(QByteArrayView(bytes));
    if (const auto lexicon = verso::CharLexicon::fromJson(QByteArrayView(bytes))) {
        if (!hasControl) {
            QJsonParseError error;
            (void)QJsonDocument::fromJson(bytes, &error);
            if (error.error != QJsonParseError::NoError
                && error.error != QJsonParseError::IllegalNumber)
                std::abort();
        }
        for (auto it = lexicon->entries().cbegin(); it != lexicon->entries().cend(); ++it)
            (void)lexicon->lookup(it.key()).isAnnotated();
    }
    if (const auto locales = verso::LocaleItem::listFromJson(QByteArrayView(bytes))) {
        if (locales->isEmpty())
            std::abort();
    }
    return 0;
}
