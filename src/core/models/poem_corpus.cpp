#include "core/models/poem_corpus.h"

#include "core/models/input_limits.h"
#include "core/platform/bounded_file.h"

#include <QFile>
#include <QThread>

#include <simdjson.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace verso {

namespace {

namespace od = simdjson::ondemand;
using simdjson::error_code;

enum class Key : int {
    Id,
    Slug,
    TitleSc,
    TitleTw,
    TitleTc,
    TitleHk,
    AuthorSc,
    AuthorTc,
    DynastySc,
    DynastyTc,
    Form,
    Theme,
    Emotion,
    Source,
    Imagery,
    Lines,
    LinesSc,
    LinesTw,
    LinesHk,
    Translations,
    Appreciation,
    HasExternalNotes,
    Pinyin,
    Jyutping,
    Count,
    Other = Count,
};

constexpr int keyCount = int(Key::Count);

struct KeyName {
    std::string_view name;
    Key key;
};

constexpr KeyName keyNames[] = {
    {"id", Key::Id},
    {"slug", Key::Slug},
    {"titleSc", Key::TitleSc},
    {"titleTw", Key::TitleTw},
    {"titleTc", Key::TitleTc},
    {"titleHk", Key::TitleHk},
    {"authorSc", Key::AuthorSc},
    {"authorTc", Key::AuthorTc},
    {"dynastySc", Key::DynastySc},
    {"dynastyTc", Key::DynastyTc},
    {"form", Key::Form},
    {"theme", Key::Theme},
    {"emotion", Key::Emotion},
    {"source", Key::Source},
    {"imagery", Key::Imagery},
    {"lines", Key::Lines},
    {"linesSc", Key::LinesSc},
    {"linesTw", Key::LinesTw},
    {"linesHk", Key::LinesHk},
    {"translations", Key::Translations},
    {"appreciation", Key::Appreciation},
    {"hasExternalNotes", Key::HasExternalNotes},
    {"pinyin", Key::Pinyin},
    {"jyutping", Key::Jyutping},
};

Key keyOf(std::string_view name)
{
    for (const KeyName &k : keyNames)
        if (k.name == name)
            return k.key;
    return Key::Other;
}

enum class Shape { String, StringList, StringMap, Boolean, None };

Shape shapeOf(Key key)
{
    switch (key) {
    case Key::Imagery:
    case Key::Lines:
    case Key::LinesSc:
    case Key::LinesTw:
    case Key::LinesHk:
    case Key::Pinyin:
    case Key::Jyutping:
        return Shape::StringList;
    case Key::Translations:
    case Key::Appreciation:
        return Shape::StringMap;
    case Key::HasExternalNotes:
        return Shape::Boolean;
    case Key::Other:
        return Shape::None;
    default:
        return Shape::String;
    }
}

const char *expectation(Shape shape)
{
    switch (shape) {
    case Shape::String:
        return "expected a string";
    case Shape::StringList:
        return "expected an array of strings";
    case Shape::StringMap:
        return "expected an object of strings";
    case Shape::Boolean:
        return "expected a boolean";
    case Shape::None:
        break;
    }
    return "unexpected value";
}

// A record the reader refuses although its JSON is well-formed and well-typed.
enum class Refusal : uint8_t {
    None,
    TooManyLines,
    LineTooLong,
    TooManyCharacters,
    NoId,
    NoLines,
};

QString describe(Refusal refusal)
{
    switch (refusal) {
    case Refusal::TooManyLines:
        return QStringLiteral("more than %1 lines").arg(limits::kMaxPoemLines);
    case Refusal::LineTooLong:
        return QStringLiteral("a line longer than %1 characters").arg(limits::kMaxLineLength);
    case Refusal::TooManyCharacters:
        return QStringLiteral("lines of more than %1 characters in all").arg(limits::kMaxPoemCharacters);
    case Refusal::NoId:
        return QStringLiteral("no \"id\"");
    case Refusal::NoLines:
        return QStringLiteral("no lines (\"linesSc\" or \"lines\")");
    case Refusal::None:
        break;
    }
    return {};
}

// Outcome of reading one value: malformed JSON, a value of the wrong type, a refused
// record, or fine.
struct Status {
    error_code json = simdjson::SUCCESS;
    bool wrongType = false;
    Refusal refusal = Refusal::None;

    bool ok() const { return json == simdjson::SUCCESS && !wrongType && refusal == Refusal::None; }
    static Status malformed(error_code code) { return {code, false, Refusal::None}; }
    static Status typeMismatch() { return {simdjson::SUCCESS, true, Refusal::None}; }
    static Status refused(Refusal why) { return {simdjson::SUCCESS, false, why}; }
};

QString fromUtf8(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// Shares one QString among the many poems that carry the same author, era, form, theme,
// emotion, source or locale code, so a large corpus holds each such text once.
class Interner {
public:
    QString get(std::string_view utf8)
    {
        if (utf8.empty())
            return QString();
        if (utf8.size() > maxLength)
            return fromUtf8(utf8);
        const auto it = _texts.find(utf8);
        if (it != _texts.end())
            return it->second;
        QString text = fromUtf8(utf8);
        if (_texts.size() < maxEntries)
            _texts.emplace(std::string(utf8), text);
        return text;
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    static constexpr size_t maxLength = 96;
    static constexpr size_t maxEntries = 1 << 17;
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> _texts;
};

bool internedKey(Key key)
{
    switch (key) {
    case Key::AuthorSc:
    case Key::AuthorTc:
    case Key::DynastySc:
    case Key::DynastyTc:
    case Key::Form:
    case Key::Theme:
    case Key::Emotion:
    case Key::Source:
        return true;
    default:
        return false;
    }
}

// Walks a value to its end, checking its structure, and keeps nothing. `depth` counts the
// arrays and objects around the value; deeper nesting than the limit is refused before it
// can exhaust the stack.
error_code consume(od::value &value, int depth)
{
    od::json_type type;
    if (const error_code e = value.type().get(type))
        return e;
    if ((type == od::json_type::object || type == od::json_type::array)
        && depth >= limits::kMaxJsonDepth)
        return simdjson::DEPTH_ERROR;
    switch (type) {
    case od::json_type::object: {
        od::object object;
        if (const error_code e = value.get_object().get(object))
            return e;
        for (auto fieldResult : object) {
            od::field field;
            if (const error_code e = std::move(fieldResult).get(field))
                return e;
            std::string_view key; // unescaped so that a bad escape is caught
            if (const error_code e = field.unescaped_key().get(key))
                return e;
            od::value item = field.value();
            if (const error_code e = consume(item, depth + 1))
                return e;
        }
        return simdjson::SUCCESS;
    }
    case od::json_type::array: {
        od::array array;
        if (const error_code e = value.get_array().get(array))
            return e;
        for (auto element : array) {
            od::value item;
            if (const error_code e = std::move(element).get(item))
                return e;
            if (const error_code e = consume(item, depth + 1))
                return e;
        }
        return simdjson::SUCCESS;
    }
    case od::json_type::string: {
        std::string_view text; // unescaped so that a bad escape is caught
        return value.get_string().get(text);
    }
    case od::json_type::number: {
        double number = 0;
        return value.get_double().get(number);
    }
    case od::json_type::boolean: {
        bool flag = false;
        return value.get_bool().get(flag);
    }
    case od::json_type::null: {
        bool isNull = false;
        if (const error_code e = value.is_null().get(isNull))
            return e;
        return isNull ? simdjson::SUCCESS : simdjson::N_ATOM_ERROR;
    }
    }
    return simdjson::TAPE_ERROR;
}

// Reads poem objects straight into Poem records. Scratch space is reused from poem to poem
// so that reading allocates little more than the texts it keeps.
class PoemReader {
public:
    explicit PoemReader(bool completeRecords) : _completeRecords(completeRecords) {}

    // On failure badKey names the key at fault (empty when the fault is not a key's) and
    // badShape tells what that key expects.
    Status read(od::object &object, Poem &poem, QString &badKey, Shape &badShape);

private:
    Status readUtf8(od::value &value, std::string_view &text);
    Status readString(od::value &value, QString &out, bool intern);
    Status readStringList(od::value &value, QStringList *out);
    Status readReadings(od::value &value, ReadingLines &out);
    Status readStringMap(od::value &value, QMap<QString, QString> &out);
    Status readKey(od::field &field, std::string_view &name);
    void build(Poem &poem);

    Interner _interner;
    bool _completeRecords;
    uint32_t _present = 0;
    QString _strings[keyCount];
    QStringList _lists[keyCount];
    QMap<QString, QString> _maps[keyCount];
    ReadingLines _readings[2];
    std::vector<QString> _items;
    std::vector<std::string_view> _views;
};

bool has(uint32_t present, Key key)
{
    return present & (1u << int(key));
}

Status PoemReader::readKey(od::field &field, std::string_view &name)
{
    // Keys are compared in place; only a key written with escapes is unescaped.
    const char *raw = field.key().raw();
    const char *end = raw;
    while (*end != '"' && *end != '\\')
        ++end;
    if (*end == '"') {
        name = std::string_view(raw, size_t(end - raw));
        return {};
    }
    if (const error_code e = field.unescaped_key().get(name))
        return Status::malformed(e);
    return {};
}

Status PoemReader::readUtf8(od::value &value, std::string_view &text)
{
    // The raw token points into the input: a string without escapes is read in place,
    // skipping the parser's unescape buffer.
    std::string_view token = value.raw_json_token();
    while (!token.empty() && (token.back() == ' ' || token.back() == '\n'
                              || token.back() == '\r' || token.back() == '\t'))
        token.remove_suffix(1);
    if (token.size() >= 2 && token.front() == '"' && token.back() == '"'
        && std::memchr(token.data() + 1, '\\', token.size() - 2) == nullptr) {
        text = token.substr(1, token.size() - 2);
        // Consuming the token keeps the parser's structure checks strict: an unconsumed
        // value is skipped by bracket counting, which lets stray separators through.
        od::raw_json_string consumed;
        if (const error_code e = value.get_raw_json_string().get(consumed))
            return Status::malformed(e);
    } else if (const error_code e = value.get_string().get(text)) {
        return e == simdjson::INCORRECT_TYPE ? Status::typeMismatch() : Status::malformed(e);
    }
    return {};
}

Status PoemReader::readString(od::value &value, QString &out, bool intern)
{
    std::string_view text;
    if (const Status s = readUtf8(value, text); !s.ok())
        return s;
    out = intern ? _interner.get(text) : fromUtf8(text);
    return {};
}

// UTF-16 code units of valid UTF-8 (the parser has checked it): one per sequence, two for
// a four-byte one.
qsizetype utf16Length(std::string_view utf8)
{
    qsizetype units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        units += (byte & 0xC0) != 0x80;
        units += byte >= 0xF0;
    }
    return units;
}

// The bounds of readStringList, so a reading list is refused exactly where a line list is.
Status PoemReader::readReadings(od::value &value, ReadingLines &out)
{
    od::array array;
    if (const error_code e = value.get_array().get(array))
        return e == simdjson::INCORRECT_TYPE ? Status::typeMismatch() : Status::malformed(e);
    _views.clear();
    // Units are counted only where bytes could pass a bound: a UTF-8 text has no more
    // UTF-16 units than bytes.
    qsizetype bytes = 0;
    qsizetype characters = -1; // exact once the bytes pass the bound for the whole list
    for (auto element : array) {
        od::value item;
        if (const error_code e = std::move(element).get(item))
            return Status::malformed(e);
        od::json_type type;
        if (const error_code e = item.type().get(type))
            return Status::malformed(e);
        if (type != od::json_type::string)
            return Status::typeMismatch();
        // Views into the input or the parser's unescape buffer: both outlive this record.
        std::string_view text;
        if (const Status s = readUtf8(item, text); !s.ok())
            return s;
        if (qsizetype(_views.size()) >= limits::kMaxPoemLines)
            return Status::refused(Refusal::TooManyLines);
        if (qsizetype(text.size()) > limits::kMaxLineLength && utf16Length(text) > limits::kMaxLineLength)
            return Status::refused(Refusal::LineTooLong);
        bytes += qsizetype(text.size());
        if (bytes > limits::kMaxPoemCharacters) {
            if (characters < 0) {
                characters = 0;
                for (std::string_view before : _views)
                    characters += utf16Length(before);
            }
            characters += utf16Length(text);
            if (characters > limits::kMaxPoemCharacters)
                return Status::refused(Refusal::TooManyCharacters);
        }
        _views.push_back(text);
    }
    out = ReadingLines::fromUtf8(_views);
    _views.clear();
    return {};
}

Status PoemReader::readStringList(od::value &value, QStringList *out)
{
    od::array array;
    if (const error_code e = value.get_array().get(array))
        return e == simdjson::INCORRECT_TYPE ? Status::typeMismatch() : Status::malformed(e);
    _items.clear();
    qsizetype characters = 0;
    for (auto element : array) {
        od::value item;
        if (const error_code e = std::move(element).get(item))
            return Status::malformed(e);
        od::json_type type;
        if (const error_code e = item.type().get(type))
            return Status::malformed(e);
        if (type != od::json_type::string)
            return Status::typeMismatch();
        QString text;
        if (const Status s = readString(item, text, false); !s.ok())
            return s;
        if (out) {
            // Generous bounds: a record past them is damaged or hostile, and laying it out
            // would take the reader minutes and gigabytes.
            if (qsizetype(_items.size()) >= limits::kMaxPoemLines)
                return Status::refused(Refusal::TooManyLines);
            if (text.size() > limits::kMaxLineLength)
                return Status::refused(Refusal::LineTooLong);
            characters += text.size();
            if (characters > limits::kMaxPoemCharacters)
                return Status::refused(Refusal::TooManyCharacters);
            _items.push_back(std::move(text));
        }
    }
    if (out) {
        // Built once at its final size: no slack capacity is kept per poem.
        *out = QStringList(_items.begin(), _items.end());
        _items.clear();
    }
    return {};
}

Status PoemReader::readStringMap(od::value &value, QMap<QString, QString> &out)
{
    od::object object;
    if (const error_code e = value.get_object().get(object))
        return e == simdjson::INCORRECT_TYPE ? Status::typeMismatch() : Status::malformed(e);
    out.clear();
    for (auto fieldResult : object) {
        od::field field;
        if (const error_code e = std::move(fieldResult).get(field))
            return Status::malformed(e);
        std::string_view name;
        if (const Status s = readKey(field, name); !s.ok())
            return s;
        const QString code = _interner.get(name);
        od::value item = field.value();
        od::json_type type;
        if (const error_code e = item.type().get(type))
            return Status::malformed(e);
        if (type != od::json_type::string)
            return Status::typeMismatch();
        QString text;
        if (const Status s = readString(item, text, false); !s.ok())
            return s;
        out.insert(code, text);
    }
    return {};
}

Status PoemReader::read(od::object &object, Poem &poem, QString &badKey, Shape &badShape)
{
    _present = 0;
    for (auto fieldResult : object) {
        od::field field;
        if (const error_code e = std::move(fieldResult).get(field))
            return Status::malformed(e);
        std::string_view name;
        if (const Status s = readKey(field, name); !s.ok())
            return s;
        const Key key = keyOf(name);
        od::value value = field.value();
        if (key == Key::Other) {
            // Unknown keys are ignored, but their values are still walked so that malformed
            // JSON inside them rejects the corpus.
            // Inside the corpus array and the poem object: two levels deep already.
            if (const error_code e = consume(value, 2)) {
                badKey = fromUtf8(name);
                return Status::malformed(e);
            }
            continue;
        }
        od::json_type type;
        if (const error_code e = value.type().get(type)) {
            badKey = fromUtf8(name);
            return Status::malformed(e);
        }
        const uint32_t bit = 1u << int(key);
        Status status;
        if (type == od::json_type::null) {
            bool isNull = false;
            if (const error_code e = value.is_null().get(isNull))
                status = Status::malformed(e);
            else if (!isNull)
                status = Status::malformed(simdjson::N_ATOM_ERROR);
            _present &= ~bit; // null reads as absent
        } else {
            switch (shapeOf(key)) {
            case Shape::String:
                status = type == od::json_type::string
                             ? readString(value, _strings[int(key)], internedKey(key))
                             : Status::typeMismatch();
                break;
            case Shape::StringList:
                // "imagery" is checked for its type and not kept.
                if (key == Key::Pinyin || key == Key::Jyutping)
                    status = readReadings(value, _readings[key == Key::Pinyin ? 0 : 1]);
                else
                    status = readStringList(value, key == Key::Imagery ? nullptr : &_lists[int(key)]);
                break;
            case Shape::StringMap:
                status = readStringMap(value, _maps[int(key)]);
                break;
            case Shape::Boolean: {
                bool flag = false;
                if (type != od::json_type::boolean)
                    status = Status::typeMismatch();
                else if (const error_code e = value.get_bool().get(flag))
                    status = Status::malformed(e);
                break;
            }
            case Shape::None:
                break;
            }
            _present |= bit;
        }
        if (!status.ok()) {
            badKey = fromUtf8(name);
            badShape = shapeOf(key);
            return status;
        }
    }
    // A record without an id cannot be selected or bookmarked, and one without lines
    // shows a blank page.
    if (_completeRecords && (!has(_present, Key::Id) || _strings[int(Key::Id)].isEmpty()))
        return Status::refused(Refusal::NoId);
    if (_completeRecords && !has(_present, Key::LinesSc) && !has(_present, Key::Lines))
        return Status::refused(Refusal::NoLines);
    build(poem);
    return {};
}

// Makes `lines` share the whole list, or else each equal line, with `other`. Taiwan and
// Hong Kong texts differ in a few characters at most, so most of their lines are equal.
void shareEqualLines(QStringList &lines, const QStringList &other)
{
    if (lines.constData() == other.constData())
        return;
    if (lines == other) {
        lines = other;
        return;
    }
    const qsizetype count = std::min(lines.size(), other.size());
    for (qsizetype i = 0; i < count; ++i) {
        if (lines.at(i) == other.at(i) && lines.at(i).constData() != other.at(i).constData())
            lines[i] = other.at(i);
    }
}

// Applies the defaults and fallbacks, then lets equal variants share one text.
void PoemReader::build(Poem &poem)
{
    const auto present = [this](Key key) { return has(_present, key); };
    const auto text = [this, &present](Key key) {
        return present(key) ? _strings[int(key)] : QString();
    };
    const auto list = [this, &present](Key key) {
        return present(key) ? _lists[int(key)] : QStringList();
    };

    poem.id = text(Key::Id);
    poem.slug = present(Key::Slug) ? text(Key::Slug) : poem.id;
    poem.titleSc = text(Key::TitleSc);
    const QString traditionalTitle = present(Key::TitleTc) ? text(Key::TitleTc) : poem.titleSc;
    poem.titleTw = present(Key::TitleTw) ? text(Key::TitleTw) : traditionalTitle;
    poem.titleHk = present(Key::TitleHk) ? text(Key::TitleHk) : traditionalTitle;
    poem.authorSc = text(Key::AuthorSc);
    poem.authorTc = present(Key::AuthorTc) ? text(Key::AuthorTc) : poem.authorSc;
    poem.dynastySc = text(Key::DynastySc);
    poem.dynastyTc = present(Key::DynastyTc) ? text(Key::DynastyTc) : poem.dynastySc;
    poem.form = text(Key::Form);
    if (present(Key::Theme))
        poem.theme = text(Key::Theme);
    if (present(Key::Emotion))
        poem.emotion = text(Key::Emotion);
    poem.source = text(Key::Source);
    // Each line list falls back to exactly one other key's raw value.
    poem.linesSc = present(Key::LinesSc) ? list(Key::LinesSc) : list(Key::Lines);
    poem.linesTw = present(Key::LinesTw) ? list(Key::LinesTw) : list(Key::LinesSc);
    poem.linesHk = present(Key::LinesHk) ? list(Key::LinesHk) : list(Key::LinesTw);
    if (present(Key::Translations))
        poem.translations = _maps[int(Key::Translations)];
    if (present(Key::Appreciation))
        poem.appreciation = _maps[int(Key::Appreciation)];
    if (present(Key::Pinyin))
        poem.pinyin = _readings[0];
    if (present(Key::Jyutping))
        poem.jyutping = _readings[1];

    // Drop the scratch references first, so that sharing below edits lists in place.
    for (int i = 0; i < keyCount; ++i) {
        _strings[i] = QString();
        _lists[i] = QStringList();
        _maps[i] = QMap<QString, QString>();
    }
    _readings[0] = ReadingLines();
    _readings[1] = ReadingLines();

    // Many titles and lines read the same in two or three scripts; keep one copy.
    if (poem.titleTw == poem.titleSc)
        poem.titleTw = poem.titleSc;
    if (poem.titleHk == poem.titleTw)
        poem.titleHk = poem.titleTw;
    shareEqualLines(poem.linesTw, poem.linesSc);
    shareEqualLines(poem.linesHk, poem.linesTw);
}

QString describe(error_code code)
{
    return QString::fromUtf8(simdjson::error_message(code));
}

CorpusReadResult failure(qsizetype index, const QString &key, const QString &reason)
{
    CorpusReadResult result;
    result.errorIndex = index;
    result.errorKey = key;
    if (index < 0)
        result.error = reason;
    else if (key.isEmpty())
        result.error = QStringLiteral("poem %1: %2").arg(index).arg(reason);
    else
        result.error = QStringLiteral("poem %1: key \"%2\": %3").arg(index).arg(key, reason);
    return result;
}

CorpusReadResult parsePadded(simdjson::padded_string_view json, bool completeRecords)
{
    od::parser parser;
    od::document document;
    if (const error_code e = parser.iterate(json).get(document))
        return failure(-1, {}, QStringLiteral("malformed JSON: ") + describe(e));
    od::array array;
    if (const error_code e = document.get_array().get(array)) {
        return failure(-1, {},
                       e == simdjson::INCORRECT_TYPE
                           ? QStringLiteral("the corpus is not a JSON array")
                           : QStringLiteral("malformed JSON: ") + describe(e));
    }
    size_t count = 0;
    if (const error_code e = array.count_elements().get(count))
        return failure(-1, {}, QStringLiteral("malformed JSON: ") + describe(e));

    CorpusReadResult result;
    result.poems.reserve(qsizetype(count));
    PoemReader reader(completeRecords);
    qsizetype index = 0;
    for (auto element : array) {
        od::value value;
        od::object object;
        error_code e = std::move(element).get(value);
        if (!e)
            e = value.get_object().get(object);
        if (e == simdjson::INCORRECT_TYPE)
            return failure(index, {}, QStringLiteral("expected a JSON object"));
        if (e)
            return failure(index, {}, QStringLiteral("malformed JSON: ") + describe(e));
        Poem poem;
        QString badKey;
        Shape badShape = Shape::None;
        const Status status = reader.read(object, poem, badKey, badShape);
        if (status.wrongType)
            return failure(index, badKey, QString::fromUtf8(expectation(badShape)));
        if (status.refusal != Refusal::None)
            return failure(index, badKey, describe(status.refusal));
        if (!status.ok())
            return failure(index, badKey, QStringLiteral("malformed JSON: ") + describe(status.json));
        result.poems.append(std::move(poem));
        ++index;
    }
    // Anything but whitespace after the array makes the document malformed.
    const char *trailing = nullptr;
    if (document.current_location().get(trailing) == simdjson::SUCCESS)
        return failure(-1, {}, QStringLiteral("malformed JSON: content after the corpus array"));
    return result;
}

// A corpus at least this large is read in pieces of about this size or more.
constexpr size_t kPieceBytes = size_t(1) << 20;

struct Piece {
    size_t begin = 0; // byte range of consecutive elements, without the commas around it
    size_t end = 0;
    size_t first = 0; // index of its first element
    size_t count = 0;
};

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The index of the quote that closes a string whose text starts at `from` (json.size()
// when there is none): a backslash escapes the byte after it. Most of a corpus is string
// text, so the quotes are found with memchr rather than byte by byte.
size_t closingQuote(std::string_view json, size_t from)
{
    while (from < json.size()) {
        const void *found = std::memchr(json.data() + from, '"', json.size() - from);
        if (!found)
            return json.size();
        const size_t quote = size_t(static_cast<const char *>(found) - json.data());
        size_t backslashes = 0;
        while (quote - backslashes > from && json[quote - backslashes - 1] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            return quote;
        from = quote + 1;
    }
    return json.size();
}

// Cuts the top-level array into pieces of about `target` bytes at the commas between its
// elements, following strings and nesting the way JSON does. Empty when the text is not
// one array with at least one element and only white space around it.
std::vector<Piece> cutIntoPieces(std::string_view json, size_t target)
{
    std::vector<Piece> pieces;
    size_t i = 0;
    while (i < json.size() && isJsonSpace(json[i]))
        ++i;
    if (i == json.size() || json[i] != '[')
        return {};
    Piece piece{++i, 0, 0, 1};
    int depth = 1;
    bool closed = false;
    for (; i < json.size() && !closed; ++i) {
        switch (json[i]) {
        case '"':
            i = closingQuote(json, i + 1);
            break;
        case '{':
        case '[':
            ++depth;
            break;
        case '}':
        case ']':
            if (--depth == 0) {
                piece.end = i;
                closed = true;
            }
            break;
        case ',':
            if (depth == 1) {
                if (i - piece.begin >= target) {
                    piece.end = i;
                    pieces.push_back(piece);
                    piece = {i + 1, 0, piece.first + piece.count, 1};
                } else {
                    ++piece.count;
                }
            }
            break;
        default:
            break;
        }
    }
    if (!closed || depth != 0)
        return {};
    for (; i < json.size(); ++i)
        if (!isJsonSpace(json[i]))
            return {};
    pieces.push_back(piece);
    return pieces;
}

// Reads a large corpus on several threads: the array is cut into pieces of consecutive
// elements, and each piece is read as an array of its own straight into its place in the
// poem list. Nothing when the corpus is small, or when any piece fails or holds another
// number of elements than the cut counted: the reading in one pass then decides, and
// reports a fault exactly as it always does. Each piece being a whole array of objects,
// the pieces together read as the corpus does.
std::optional<CorpusReadResult> parseInPieces(simdjson::padded_string_view json, bool completeRecords)
{
    const size_t threads = size_t(std::clamp(QThread::idealThreadCount(), 1, 16));
    if (threads < 2 || json.size() < 2 * kPieceBytes)
        return std::nullopt;
    const std::vector<Piece> pieces =
        cutIntoPieces(std::string_view(json.data(), json.size()), std::max(kPieceBytes, json.size() / (threads * 4)));
    if (pieces.size() < 2)
        return std::nullopt;

    CorpusReadResult result;
    result.poems.resize(qsizetype(pieces.back().first + pieces.back().count));
    Poem *const poems = result.poems.data();
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    const auto readPieces = [&] {
        for (size_t p = next++; p < pieces.size() && !failed; p = next++) {
            const Piece &piece = pieces[p];
            const size_t length = piece.end - piece.begin;
            simdjson::padded_string text(length + 2);
            text.data()[0] = '[';
            std::memcpy(text.data() + 1, json.data() + piece.begin, length);
            text.data()[length + 1] = ']';
            CorpusReadResult part = parsePadded(text, completeRecords);
            if (!part.ok() || size_t(part.poems.size()) != piece.count) {
                failed = true;
                return;
            }
            for (size_t i = 0; i < piece.count; ++i)
                poems[piece.first + i] = std::move(part.poems[qsizetype(i)]);
        }
    };
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < std::min(threads, pieces.size()); ++t)
        helpers.emplace_back(readPieces);
    readPieces();
    for (std::thread &helper : helpers)
        helper.join();
    if (failed)
        return std::nullopt;
    return result;
}

CorpusReadResult parseJson(simdjson::padded_string_view json, bool completeRecords)
{
    if (std::optional<CorpusReadResult> pieces = parseInPieces(json, completeRecords))
        return std::move(*pieces);
    return parsePadded(json, completeRecords);
}

} // namespace

CorpusReadResult PoemCorpus::parse(const QByteArray &json, Records records)
{
    const bool complete = records == Records::Complete;
    if (json.capacity() - json.size() >= qsizetype(simdjson::SIMDJSON_PADDING))
        return parseJson(simdjson::padded_string_view(json.constData(), size_t(json.size()),
                                                      size_t(json.capacity())),
                         complete);
    const simdjson::padded_string padded(json.constData(), size_t(json.size()));
    return parseJson(padded, complete);
}

CorpusReadResult PoemCorpus::parseFile(const QString &path)
{
    // Only a regular file within the corpus limit: a FIFO or a device is refused before
    // it is opened for reading, which would wait on it.
    QString why;
    const std::optional<qint64> checked =
        BoundedFile::regularFileSize(path, limits::kMaxCorpusBytes, &why);
    if (!checked)
        return failure(-1, {}, QStringLiteral("cannot read %1: %2").arg(path, why));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(-1, {}, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    const qint64 size = file.size();
    if (size != *checked)
        return failure(-1, {}, QStringLiteral("cannot read %1: it changed while being read").arg(path));
    // Map the file rather than copy it: the parser reads the pages in place and they leave
    // memory with the mapping. The parser reads up to its padding past the end, which
    // must stay inside the last mapped page.
    const qint64 page = 4096;
    if (size > 0 && size % page != 0 && size % page + qint64(simdjson::SIMDJSON_PADDING) <= page) {
        if (const uchar *mapped = file.map(0, size)) {
            CorpusReadResult result = parseJson(simdjson::padded_string_view(
                reinterpret_cast<const char *>(mapped), size_t(size),
                size_t(size + qint64(simdjson::SIMDJSON_PADDING))), true);
            file.unmap(const_cast<uchar *>(mapped));
            return result;
        }
    }
    // Read once into a buffer that already carries the parser's padding.
    const BoundedRead copy =
        BoundedFile::read(path, limits::kMaxCorpusBytes, qsizetype(simdjson::SIMDJSON_PADDING));
    if (!copy.bytes)
        return failure(-1, {}, QStringLiteral("cannot read %1: %2").arg(path, copy.error));
    return parse(*copy.bytes);
}

} // namespace verso
