/*
 * Encodes QVariant values, method calls and replies into a tagged little-endian byte format, and
 * decodes them back. Encoding walks a variant recursively, appending a tag byte, a compact size
 * where one is needed, and the payload. Decoding goes through a bounds-checked Reader whose first
 * error, with its byte position, sticks and is reported. A method call is a string followed by one
 * argument value. A reply is either empty (not implemented) or an envelope byte followed by a
 * value, or by a code, a message and details. Both directions refuse nesting past kMaxDepth.
 */
#include "core/platform/standard_method_codec.h"

#include <QStringDecoder>
#include <QStringList>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>
#include <cstring>
#include <limits>

namespace verso {

namespace {

// Wire tags. Sizes (string/bytes length, list/map count) use a compact form: a byte below
// 254 is the size itself, 254 is followed by a uint16, 255 by a uint32 (little endian).
enum Tag : quint8 {
    tagNull = 0,
    tagTrue = 1,
    tagFalse = 2,
    tagInt32 = 3,
    tagInt64 = 4,
    tagFloat64 = 6,
    tagString = 7,
    tagBytes = 8,
    tagList = 12,
    tagMap = 13,
};

// The first byte of a non-empty reply tells a success value from an error triple of code, message
// and details.
constexpr quint8 envelopeSuccess = 0;
constexpr quint8 envelopeError = 1;

// Writes the bytes least significant first through the unsigned form of T, so int32 -2 becomes FE
// FF FF FF whatever the host byte order.
template <typename T>
void appendLittleEndian(QByteArray &out, T value)
{
    char buffer[sizeof(T)];
    const auto bits = static_cast<std::make_unsigned_t<T>>(value);
    for (size_t i = 0; i < sizeof(T); ++i)
        buffer[i] = static_cast<char>((bits >> (8 * i)) & 0xff);
    out.append(buffer, sizeof(T));
}

// Worked sizes: 253 is the single byte FD; 254 is FE FE 00; 70000 is FF 70 11 01 00.
void appendSize(QByteArray &out, quint32 size)
{
    if (size < 254) {
        out.append(static_cast<char>(size));
    } else if (size <= 0xffff) {
        out.append(static_cast<char>(254));
        appendLittleEndian<quint16>(out, static_cast<quint16>(size));
    } else {
        out.append(static_cast<char>(255));
        appendLittleEndian<quint32>(out, size);
    }
}

// A size must fit the uint32 the wire can carry, and a negative size is refused too.
bool fitsSize(qsizetype size)
{
    return size >= 0 && static_cast<quint64>(size) <= std::numeric_limits<quint32>::max();
}

bool appendString(QByteArray &out, const QString &text)
{
    // The size counts UTF-8 bytes, not characters, so "é" is written as the tag, size 2 and two
    // bytes.
    const QByteArray utf8 = text.toUtf8();
    if (!fitsSize(utf8.size()))
        return false;
    out.append(static_cast<char>(tagString));
    appendSize(out, static_cast<quint32>(utf8.size()));
    out.append(utf8);
    return true;
}

bool writeValue(QByteArray &out, const QVariant &value, int depth)
{
    // Depth is 0 at the top and rises by one per list or map level; a value nested past kMaxDepth
    // fails the whole encode.
    if (depth > StandardMethodCodec::kMaxDepth)
        return false;
    switch (value.typeId()) {
    // An invalid variant and a null pointer both go out as the null tag and both come back as an
    // invalid QVariant.
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        out.append(static_cast<char>(tagNull));
        return true;
    case QMetaType::Bool:
        out.append(static_cast<char>(value.toBool() ? tagTrue : tagFalse));
        return true;
    // These small integer types all fit in int32, whether signed or not.
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        out.append(static_cast<char>(tagInt32));
        appendLittleEndian<qint32>(out, static_cast<qint32>(value.toInt()));
        return true;
    // UInt goes to int64 because values above 2^31-1 would not fit in int32. Long is written as
    // int64 whatever its size on the platform.
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        out.append(static_cast<char>(tagInt64));
        appendLittleEndian<qint64>(out, value.toLongLong());
        return true;
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong unsignedValue = value.toULongLong();
        // An unsigned value above the qint64 maximum cannot be represented, so it fails the encode
        // instead of wrapping to a negative number.
        if (unsignedValue > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return false;
        out.append(static_cast<char>(tagInt64));
        appendLittleEndian<qint64>(out, static_cast<qint64>(unsignedValue));
        return true;
    }
    case QMetaType::Double:
    // A float is widened to double and the raw IEEE bits are written, so NaN and the infinities
    // pass through unchanged.
    case QMetaType::Float: {
        const double number = value.toDouble();
        quint64 bits;
        std::memcpy(&bits, &number, sizeof bits);
        out.append(static_cast<char>(tagFloat64));
        appendLittleEndian<quint64>(out, bits);
        return true;
    }
    case QMetaType::QString:
        return appendString(out, value.toString());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        if (!fitsSize(bytes.size()))
            return false;
        out.append(static_cast<char>(tagBytes));
        appendSize(out, static_cast<quint32>(bytes.size()));
        out.append(bytes);
        return true;
    }
    // A string list is written as a generic list of strings, so it decodes as a QVariantList, not
    // as a QStringList.
    case QMetaType::QStringList: {
        const QStringList list = value.toStringList();
        if (!fitsSize(list.size()))
            return false;
        out.append(static_cast<char>(tagList));
        appendSize(out, static_cast<quint32>(list.size()));
        for (const QString &item : list)
            if (!appendString(out, item))
                return false;
        return true;
    }
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        if (!fitsSize(list.size()))
            return false;
        out.append(static_cast<char>(tagList));
        appendSize(out, static_cast<quint32>(list.size()));
        for (const QVariant &item : list)
            if (!writeValue(out, item, depth + 1))
                return false;
        return true;
    }
    // Both kinds decode as a QVariantMap. A QVariantMap already iterates in key order; a hash is
    // copied into one first.
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        // A hash is written in key order too, so equal maps give equal bytes.
        const QVariantMap map = value.typeId() == QMetaType::QVariantMap
                                    ? value.toMap()
                                    : [&] {
                                          QVariantMap sorted;
                                          const QVariantHash hash = value.toHash();
                                          for (auto it = hash.begin(); it != hash.end(); ++it)
                                              sorted.insert(it.key(), it.value());
                                          return sorted;
                                      }();
        if (!fitsSize(map.size()))
            return false;
        out.append(static_cast<char>(tagMap));
        appendSize(out, static_cast<quint32>(map.size()));
        for (auto it = map.begin(); it != map.end(); ++it) {
            // Keys are always written as string values, which the reader requires of every map
            // key.
            if (!appendString(out, it.key()) || !writeValue(out, it.value(), depth + 1))
                return false;
        }
        return true;
    }
    // Any other type, such as a date or a custom type, fails the whole encode rather than being
    // dropped silently.
    default:
        return false;
    }
}

// Reads from a byte view; every read checks what is left. The first failure sticks.
class Reader {
public:
    // Holds a view, not a copy, so the bytes must outlive the reader; decoded byte arrays are
    // copied out with toByteArray.
    explicit Reader(QByteArrayView bytes) : _data(bytes) {}

    bool failed() const { return !_error.isEmpty(); }
    const QString &error() const { return _error; }
    // atEnd lets callers refuse trailing bytes after a complete value.
    bool atEnd() const { return _position == _data.size(); }
    qsizetype remaining() const { return _data.size() - _position; }

    // Only the first reason is kept, with the position where it happened. Later failures still
    // return false but do not overwrite it, so the message points at the original problem.
    bool fail(const QString &reason)
    {
        if (_error.isEmpty())
            _error = reason + QStringLiteral(" at byte ") + QString::number(_position);
        return false;
    }

    bool readByte(quint8 &value)
    {
        if (remaining() < 1)
            return fail(QStringLiteral("unexpected end of data"));
        value = static_cast<quint8>(_data[_position++]);
        return true;
    }

    template <typename T>
    bool readLittleEndian(T &value)
    {
        // Assembles the bytes least significant first into the unsigned type, mirroring
        // appendLittleEndian, then casts back so negative values come out intact.
        if (remaining() < static_cast<qsizetype>(sizeof(T)))
            return fail(QStringLiteral("unexpected end of data"));
        std::make_unsigned_t<T> bits = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            bits |= static_cast<std::make_unsigned_t<T>>(static_cast<quint8>(_data[_position + i]))
                    << (8 * i);
        _position += sizeof(T);
        value = static_cast<T>(bits);
        return true;
    }

    // A size that must not exceed what is left, each counted item taking at least
    // `minimumItemBytes` bytes; this refuses huge lengths before anything is allocated.
    bool readSize(quint32 &size, qsizetype minimumItemBytes)
    {
        quint8 first = 0;
        if (!readByte(first))
            return false;
        // Below 254 the byte is the size itself; 254 announces a uint16 and 255 a uint32.
        if (first < 254) {
            size = first;
        } else if (first == 254) {
            quint16 wide = 0;
            if (!readLittleEndian(wide))
                return false;
            size = wide;
        } else if (!readLittleEndian(size)) {
            return false;
        }
        // The product is taken in 64 bits, so a size near 2^32 times 3 cannot overflow. A list
        // claiming 1000 items with 10 bytes left fails here, before anything is reserved.
        if (static_cast<quint64>(size) * static_cast<quint64>(minimumItemBytes)
            > static_cast<quint64>(remaining()))
            return fail(QStringLiteral("length %1 exceeds the data").arg(size));
        return true;
    }

    bool readBytes(qsizetype count, QByteArrayView &bytes)
    {
        if (count < 0 || remaining() < count)
            return fail(QStringLiteral("unexpected end of data"));
        // Slices without copying; the view points into the reader's data.
        bytes = _data.sliced(_position, count);
        _position += count;
        return true;
    }

    bool readStringBody(QString &text)
    {
        quint32 size = 0;
        QByteArrayView utf8;
        if (!readSize(size, 1) || !readBytes(size, utf8))
            return false;
        // A leading byte-order mark is part of the text, not a marker to drop.
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        // Decodes the whole slice at once; an invalid sequence sets hasError, and the read then
        // fails instead of returning text with replacement characters.
        text = decoder.decode(utf8);
        if (decoder.hasError())
            return fail(QStringLiteral("invalid UTF-8"));
        return true;
    }

    bool readValue(QVariant &value, int depth)
    {
        // Depth rises by one per list or map level, as in writeValue, so anything the encoder
        // accepts decodes again.
        if (depth > StandardMethodCodec::kMaxDepth)
            return fail(QStringLiteral("nesting deeper than %1").arg(StandardMethodCodec::kMaxDepth));
        quint8 tag = 0;
        if (!readByte(tag))
            return false;
        switch (tag) {
        case tagNull:
            value = QVariant();
            return true;
        case tagTrue:
        case tagFalse:
            value = QVariant(tag == tagTrue);
            return true;
        case tagInt32: {
            qint32 number = 0;
            if (!readLittleEndian(number))
                return false;
            // Integers decode as int or qlonglong whatever the original type was: an encoded UInt
            // 5 comes back as qlonglong 5.
            value = QVariant(static_cast<int>(number));
            return true;
        }
        case tagInt64: {
            qint64 number = 0;
            if (!readLittleEndian(number))
                return false;
            value = QVariant(static_cast<qlonglong>(number));
            return true;
        }
        case tagFloat64: {
            quint64 bits = 0;
            if (!readLittleEndian(bits))
                return false;
            double number;
            std::memcpy(&number, &bits, sizeof number);
            value = QVariant(number);
            return true;
        }
        case tagString: {
            QString text;
            if (!readStringBody(text))
                return false;
            value = QVariant(text);
            return true;
        }
        case tagBytes: {
            quint32 size = 0;
            QByteArrayView bytes;
            if (!readSize(size, 1) || !readBytes(size, bytes))
                return false;
            value = QVariant(bytes.toByteArray());
            return true;
        }
        case tagList: {
            quint32 count = 0;
            if (!readSize(count, 1))
                return false;
            QVariantList list;
            // Reserving is bounded, because readSize has already checked that count items of at
            // least one byte each fit in what is left.
            list.reserve(count);
            for (quint32 i = 0; i < count; ++i) {
                QVariant item;
                if (!readValue(item, depth + 1))
                    return false;
                list.append(std::move(item));
            }
            value = QVariant(std::move(list));
            return true;
        }
        case tagMap: {
            // Each entry is at least a key tag, a key size and a value tag.
            quint32 count = 0;
            // With three bytes per entry, a map claiming 10 entries needs at least 30 bytes left.
            if (!readSize(count, 3))
                return false;
            QVariantMap map;
            for (quint32 i = 0; i < count; ++i) {
                quint8 keyTag = 0;
                if (!readByte(keyTag))
                    return false;
                if (keyTag != tagString)
                    return fail(QStringLiteral("map key is not a string"));
                QString key;
                QVariant item;
                if (!readStringBody(key) || !readValue(item, depth + 1))
                    return false;
                // A repeated key keeps the value read last, since insert replaces the earlier one.
                map.insert(key, std::move(item));
            }
            value = QVariant(std::move(map));
            return true;
        }
        default:
            // Unused tag values, such as 5 or anything above 13, end here.
            return fail(QStringLiteral("unknown tag %1").arg(tag));
        }
    }

private:
    QByteArrayView _data;
    qsizetype _position = 0;
    QString _error;
};

// The error out-parameter is optional; a null pointer means the caller does not want the text.
void setError(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
}

} // namespace

MethodReply MethodReply::success(const QVariant &value)
{
    MethodReply reply;
    reply.kind = Kind::success;
    reply.value = value;
    return reply;
}

MethodReply MethodReply::error(const QString &code, const QString &message, const QVariant &details)
{
    MethodReply reply;
    reply.kind = Kind::error;
    reply.errorCode = code;
    reply.errorMessage = message;
    reply.errorDetails = details;
    return reply;
}

MethodReply MethodReply::notImplemented()
{
    return MethodReply();
}

std::optional<QByteArray> StandardMethodCodec::encodeValue(const QVariant &value)
{
    QByteArray out;
    if (!writeValue(out, value, 0))
        return std::nullopt;
    return out;
}

std::optional<QVariant> StandardMethodCodec::decodeValue(QByteArrayView bytes, QString *error)
{
    Reader reader(bytes);
    QVariant value;
    if (!reader.readValue(value, 0)) {
        setError(error, reader.error());
        return std::nullopt;
    }
    // A complete value followed by more bytes is refused; the error points at the first extra
    // byte.
    if (!reader.atEnd()) {
        reader.fail(QStringLiteral("trailing bytes"));
        setError(error, reader.error());
        return std::nullopt;
    }
    return value;
}

std::optional<QByteArray> StandardMethodCodec::encodeMethodCall(const MethodCall &call)
{
    QByteArray out;
    // The method name is written as a full string value, tag included, so decodeMethodCall reads
    // it with readValue.
    if (!appendString(out, call.method) || !writeValue(out, call.arguments, 0))
        return std::nullopt;
    return out;
}

std::optional<MethodCall> StandardMethodCodec::decodeMethodCall(QByteArrayView bytes,
                                                                QString *error)
{
    Reader reader(bytes);
    QVariant method;
    MethodCall call;
    // Each step runs only after the previous one succeeded; every failure is recorded in the
    // reader and checked once afterwards.
    if (reader.readValue(method, 0)) {
        // A method name of another type, such as an int, is refused at the position just after the
        // name.
        if (method.typeId() != QMetaType::QString)
            reader.fail(QStringLiteral("method name is not a string"));
        else if (reader.readValue(call.arguments, 0) && !reader.atEnd())
            reader.fail(QStringLiteral("trailing bytes"));
    }
    if (reader.failed()) {
        setError(error, reader.error());
        return std::nullopt;
    }
    call.method = method.toString();
    return call;
}

QByteArray StandardMethodCodec::encodeReply(const MethodReply &reply)
{
    QByteArray out;
    switch (reply.kind) {
    // Not implemented is the empty byte string, which decodeReply maps back to not-implemented.
    case MethodReply::Kind::notImplemented:
        return out;
    case MethodReply::Kind::success:
        out.append(static_cast<char>(envelopeSuccess));
        // If the value cannot be encoded, the partial bytes are discarded and an
        // unencodable-result error reply is encoded in their place; that error path does not
        // recurse again.
        if (writeValue(out, reply.value, 0))
            return out;
        return encodeReply(MethodReply::error(QStringLiteral("unencodable-result"),
                                              QStringLiteral("the result cannot be encoded")));
    case MethodReply::Kind::error:
        out.append(static_cast<char>(envelopeError));
        appendString(out, reply.errorCode);
        // A null message goes out as the null tag and decodes back as a null string, while an
        // empty non-null message goes out as a zero-length string.
        if (reply.errorMessage.isNull())
            out.append(static_cast<char>(tagNull));
        else
            appendString(out, reply.errorMessage);
        // Details of an unsupported top-level type go out as null rather than failing the whole
        // reply.
        if (!writeValue(out, reply.errorDetails, 0))
            out.append(static_cast<char>(tagNull));
        return out;
    }
    return out;
}

MethodReply StandardMethodCodec::decodeReply(QByteArrayView bytes)
{
    // Empty bytes are the not-implemented answer, matching encodeReply.
    if (bytes.isEmpty())
        return MethodReply::notImplemented();
    Reader reader(bytes);
    quint8 envelope = 0;
    reader.readByte(envelope);
    // Any other envelope byte falls through to the malformed-reply error.
    if (envelope == envelopeSuccess) {
        QVariant value;
        if (reader.readValue(value, 0) && reader.atEnd())
            return MethodReply::success(value);
    } else if (envelope == envelopeError) {
        QVariant code, message, details;
        // The code must be a string and the message null or a string; details may be any value.
        // Nothing may follow the three values.
        if (reader.readValue(code, 0) && reader.readValue(message, 0)
            && reader.readValue(details, 0) && reader.atEnd()
            && code.typeId() == QMetaType::QString
            && (!message.isValid() || message.typeId() == QMetaType::QString))
            return MethodReply::error(code.toString(), message.toString(), details);
    }
    // fail keeps an earlier, more specific reason if there was one, so the reported text names
    // that reason and its position rather than "malformed reply".
    reader.fail(QStringLiteral("malformed reply"));
    return MethodReply::error(kMalformedReplyCode, reader.error());
}

} // namespace verso
