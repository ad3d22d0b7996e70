#include "notes_store.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace verso::service {

namespace {

// Larger files are not notes; refusing them keeps one bad file from eating memory.
constexpr qint64 maximumNotesBytes = 4 * 1024 * 1024;

QString textOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        const auto whole = static_cast<qint64>(number);
        return static_cast<double>(whole) == number ? QString::number(whole) : QString::number(number, 'g', 17);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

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

    const QJsonObject notes = document.object();
    QJsonObject reply;
    for (const char *key : {"title", "author", "theme", "emotion", "translation", "appreciation", "notes"}) {
        const QString name = QString::fromLatin1(key);
        reply.insert(name, textOf(notes.value(name)));
    }
    reply.insert(QStringLiteral("hasExternal"), notes.value(QStringLiteral("hasExternal")) == QJsonValue(true));
    json = QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString();
    return NotesLookup::Found;
}

} // namespace verso::service
