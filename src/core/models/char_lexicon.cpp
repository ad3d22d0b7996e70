/*
 * Looks up readings of Chinese characters. CharLexicon maps each character to a list of texts,
 * read by position as pinyin, bopomofo, jyutping, cangjie, quick and an optional definition, and
 * lookup turns such a list into a CharAnnotation. fromJson builds the map from a JSON object of
 * string arrays with simdjson's on-demand parser, failing as a whole with a message put in the
 * optional error pointer. The QJsonObject overload serializes the object to compact JSON and
 * parses it the same way.
 */
#include "core/models/char_lexicon.h"

#include "core/models/locale_item.h"

#include <QJsonDocument>

#include <simdjson.h>

namespace verso {

namespace {

namespace od = simdjson::ondemand;
using simdjson::error_code;

QString fromUtf8(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// error may be null, and the message is then dropped.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString malformed(error_code code)
{
    return QStringLiteral("malformed JSON: ") + QString::fromUtf8(simdjson::error_message(code));
}

} // namespace

bool CharAnnotation::isAnnotated() const
{
    return !pinyin.isEmpty() || !bopomofo.isEmpty() || !jyutping.isEmpty();
}

// Any other value, empty included, selects pinyin.
QString CharAnnotation::readingFor(const QString &defaultPhonetic) const
{
    if (defaultPhonetic == QLatin1StringView("bopomofo"))
        return bopomofo;
    if (defaultPhonetic == QLatin1StringView("jyutping"))
        return jyutping;
    return pinyin;
}

QString CharAnnotation::readingFor(const LocaleItem &locale) const
{
    return readingFor(locale.defaultPhonetic);
}

CharAnnotation CharLexicon::lookup(const QString &character) const
{
    CharAnnotation annotation;
    annotation.character = character;
    const auto it = _entries.constFind(character);
    // An unknown character, or a list of fewer than five texts, yields an annotation carrying only
    // the character.
    if (it == _entries.constEnd() || it->size() < 5)
        return annotation;
    const QStringList &fields = *it;
    annotation.pinyin = fields.at(0);
    annotation.bopomofo = fields.at(1);
    annotation.jyutping = fields.at(2);
    annotation.cangjie = fields.at(3);
    annotation.quick = fields.at(4);
    if (fields.size() >= 6)
        annotation.definition = fields.at(5);
    return annotation;
}

std::optional<CharLexicon> CharLexicon::fromJson(QByteArrayView json, QString *error)
{
    // simdjson needs padding after its input, so the bytes are copied into a padded string.
    const simdjson::padded_string padded(json.data(), size_t(json.size()));
    od::parser parser;
    od::document document;
    if (const error_code e = parser.iterate(padded).get(document)) {
        setError(error, malformed(e));
        return std::nullopt;
    }
    od::object object;
    if (const error_code e = document.get_object().get(object)) {
        setError(error, e == simdjson::INCORRECT_TYPE
                            ? QStringLiteral("the lexicon is not a JSON object")
                            : malformed(e));
        return std::nullopt;
    }
    QHash<QString, QStringList> entries;
    QStringList fields;
    // The on-demand parser reports errors only as it reaches them, so each field, key and element
    // is checked here rather than once up front.
    for (auto fieldResult : object) {
        od::field field;
        std::string_view key;
        // The key is unescaped only when the field came without error; either failure gives the
        // same message.
        if (error_code e = std::move(fieldResult).get(field); e || (e = field.unescaped_key().get(key))) {
            setError(error, malformed(e));
            return std::nullopt;
        }
        const QString character = fromUtf8(key);
        od::array array;
        if (const error_code e = field.value().get_array().get(array)) {
            setError(error, e == simdjson::INCORRECT_TYPE
                                ? QStringLiteral("entry \"%1\": expected an array of strings")
                                      .arg(character)
                                : malformed(e));
            return std::nullopt;
        }
        fields.clear();
        for (auto element : array) {
            std::string_view text;
            if (const error_code e = element.get_string().get(text)) {
                setError(error, e == simdjson::INCORRECT_TYPE
                                    ? QStringLiteral("entry \"%1\": expected an array of strings")
                                          .arg(character)
                                    : malformed(e));
                return std::nullopt;
            }
            fields.append(fromUtf8(text));
        }
        // fields is reused for each entry, so the map gets a copy; a key repeated in the object
        // keeps its last array.
        entries.insert(character, QStringList(fields.cbegin(), fields.cend()));
    }
    const char *trailing = nullptr;
    // Getting a location after the object means more input follows it.
    if (document.current_location().get(trailing) == simdjson::SUCCESS) {
        setError(error, QStringLiteral("malformed JSON: content after the lexicon object"));
        return std::nullopt;
    }
    return CharLexicon(std::move(entries));
}

std::optional<CharLexicon> CharLexicon::fromJson(const QJsonObject &object, QString *error)
{
    return fromJson(QJsonDocument(object).toJson(QJsonDocument::Compact), error);
}

} // namespace verso
