// Feeds arbitrary bytes to the learning progress readers (CSV and JSON, chosen by the first
// byte). Besides crashes it checks that a file read whole writes back to the same cards.
#include "core/learning/learning_exchange.h"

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
    if (size == 0)
        return 0;
    using namespace verso;
    const bool csv = data[0] & 1;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const LearningExchange::Read read = csv ? LearningExchange::fromCsv(bytes) : LearningExchange::fromJson(bytes);
    if (!read.ok()) {
        require(read.cards.empty());
        return 0;
    }
    const QByteArray again = csv ? LearningExchange::toCsv(read.cards) : LearningExchange::toJson(read.cards);
    const LearningExchange::Read back = csv ? LearningExchange::fromCsv(again) : LearningExchange::fromJson(again);
    require(back.ok());
    require(back.cards == read.cards);
    return 0;
}
