#include "notes_store.h"

#include "core/services/poem_notes_service.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace verso::service {

namespace {

// Larger files are not notes; refusing them keeps one bad file from eating memory.
constexpr qint64 maximumNotesBytes = 4 * 1024 * 1024;

} // namespace

NotesLookup lookUpNotes(const std::filesystem::path &contentFolder, std::string_view slug,
                        std::string_view lang, std::string &json)
{
    const std::filesystem::path path =
        contentFolder / "notes" / std::string(slug) / (std::string(lang) + ".json");
    QFile file(QString::fromStdString(path.string()));
    if (!file.exists())
        return NotesLookup::Missing;
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumNotesBytes)
        return NotesLookup::Damaged;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return NotesLookup::Damaged;

    // The reader's own record reader: the same eight keys, the same defaults, and numbers
    // of any size turned into text without an out-of-range cast.
    const QJsonObject reply = PoemNotesResult::fromJson(document.object()).toJson();
    json = QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString();
    return NotesLookup::Found;
}

} // namespace verso::service
