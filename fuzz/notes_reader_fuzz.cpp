// Feeds arbitrary bytes to the notes reader as the service's answer: decoded as the
// client decodes it, read into a result, and written back. Whatever reads must survive
// its own round trip unchanged.
#include "core/services/poem_notes_service.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return 0;
    const verso::PoemNotesResult notes = verso::PoemNotesResult::fromJson(document.object());
    const verso::PoemNotesResult again = verso::PoemNotesResult::fromJson(notes.toJson());
    if (again.toJson() != notes.toJson())
        std::abort();
    return 0;
}
