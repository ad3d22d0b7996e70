/*
 * Turns the JSON of the locale list into LocaleItem values. listFromJson parses the bytes, checks
 * that they form an array and hands each element to fromJson, which starts from a default item and
 * overwrites its fields. Text keys go through readText and the two flags through readFlag; both
 * treat a missing or null key as absent, so the default stays. Reading stops at the first failure
 * and, when error is given, writes a one-line reason, which listFromJson prefixes with the
 * element's index. t looks a text up in the item's ui table.
 */
#include "core/models/locale_item.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace verso {

namespace {

// Absent means missing or null; a present value of another type is an error.
bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// When the key is absent, out is left untouched and the field keeps its default, so {"code": null}
// keeps "zh-CN". Only a present value that is not a string returns false.
bool readText(const QJsonObject &object, QLatin1StringView key, QString &out, QString *error)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return true;
    if (!value.isString()) {
        if (error)
            *error = QStringLiteral("key \"%1\": expected a string").arg(key);
        return false;
    }
    out = value.toString();
    return true;
}

// Only the JSON value true turns a flag on; any other value, of any type, leaves it off.
bool readFlag(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isBool() && value.toBool();
}

} // namespace

QString LocaleItem::t(const QString &key, const QString &fallback) const
{
    const auto it = ui.constFind(key);
    return it == ui.constEnd() ? fallback : it.value();
}

std::optional<LocaleItem> LocaleItem::fromJson(const QJsonObject &object, QString *error)
{
    LocaleItem item;
    // englishName is read only so that a wrong type is rejected; LocaleItem has no field for it,
    // so the text is dropped.
    QString englishName;
    // The || chain stops at the first failing key, so error names that key and the later keys are
    // not checked.
    if (!readText(object, QLatin1StringView("code"), item.code, error)
        || !readText(object, QLatin1StringView("slug"), item.slug, error)
        || !readText(object, QLatin1StringView("nativeName"), item.nativeName, error)
        || !readText(object, QLatin1StringView("englishName"), englishName, error)
        || !readText(object, QLatin1StringView("appName"), item.appName, error)
        || !readText(object, QLatin1StringView("flag"), item.flag, error)
        || !readText(object, QLatin1StringView("script"), item.script, error)
        || !readText(object, QLatin1StringView("defaultPhonetic"), item.defaultPhonetic, error))
        return std::nullopt;
    item.rtl = readFlag(object, QLatin1StringView("rtl"));
    item.defaultCangjie = readFlag(object, QLatin1StringView("defaultCangjie"));

    const QJsonValue ui = object.value(QLatin1StringView("ui"));
    // A missing or null "ui" leaves the table empty, so every t() call returns its fallback.
    if (!isAbsent(ui)) {
        if (!ui.isObject()) {
            if (error)
                *error = QStringLiteral("key \"ui\": expected an object of strings");
            return std::nullopt;
        }
        const QJsonObject texts = ui.toObject();
        item.ui.reserve(texts.size());
        for (auto it = texts.constBegin(); it != texts.constEnd(); ++it) {
            // One non-string text rejects the whole locale; the texts already inserted are
            // discarded along with the item.
            if (!it.value().isString()) {
                if (error)
                    *error = QStringLiteral("key \"ui\": text \"%1\" is not a string").arg(it.key());
                return std::nullopt;
            }
            item.ui.insert(it.key(), it.value().toString());
        }
    }
    return item;
}

std::optional<QList<LocaleItem>> LocaleItem::listFromJson(QByteArrayView json, QString *error)
{
    QJsonParseError parseError;
    // The view is copied because QJsonDocument::fromJson takes a QByteArray.
    const QJsonDocument document = QJsonDocument::fromJson(json.toByteArray(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = QStringLiteral("malformed JSON at offset %1: %2")
                         .arg(parseError.offset)
                         .arg(parseError.errorString());
        return std::nullopt;
    }
    if (!document.isArray()) {
        if (error)
            *error = QStringLiteral("the locale list is not a JSON array");
        return std::nullopt;
    }
    const QJsonArray array = document.array();
    QList<LocaleItem> items;
    items.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue element = array.at(i);
        if (!element.isObject()) {
            if (error)
                *error = QStringLiteral("locale %1: expected a JSON object").arg(i);
            return std::nullopt;
        }
        // The reason goes into a local string so that it can be prefixed with the index, giving
        // for example "locale 3: key \"flag\": expected a string".
        QString reason;
        std::optional<LocaleItem> item = fromJson(element.toObject(), &reason);
        if (!item) {
            if (error)
                *error = QStringLiteral("locale %1: %2").arg(i).arg(reason);
            return std::nullopt;
        }
        items.append(std::move(*item));
    }
    // This check comes after the loop, so "[]" fails here, while a list with a bad element has
    // already failed on that element.
    if (items.isEmpty()) {
        if (error)
            *error = QStringLiteral("the locale list is empty");
        return std::nullopt;
    }
    return items;
}

} // namespace verso
