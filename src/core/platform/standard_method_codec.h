#pragma once
// The typed binary encoding carried by the window and widget channels, and the method-call
// and reply envelopes built on it.
//
// Values are QVariants of these kinds, each with its own tag on the wire:
//   null (an invalid QVariant or nullptr), bool, int32 (int), int64 (qlonglong),
//   float64 (double), string (QString, UTF-8 on the wire), bytes (QByteArray),
//   list (QVariantList / QStringList), map (QVariantMap: text keys only).
// int32 and int64 stay distinct: an int decodes as int, a qlonglong as qlonglong.
// Decoding never trusts its input: every read is bounds-checked, lengths must fit in what is
// left, nesting is limited to kMaxDepth, and anything malformed is an error, not a crash.
// All functions are pure and may be called from any thread.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <optional>

namespace verso {

// One call on a channel: a method name and one argument value.
struct MethodCall {
    QString method;
    QVariant arguments;
};

// The answer to a call: success with a value (possibly null), an error, or not implemented.
// A reply that cannot be decoded reads as an error with code kMalformedReplyCode.
struct MethodReply {
    enum class Kind { success, error, notImplemented };

    Kind kind = Kind::notImplemented;
    QVariant value; // success only
    QString errorCode;
    QString errorMessage;
    QVariant errorDetails;

    static MethodReply success(const QVariant &value = QVariant());
    static MethodReply error(const QString &code, const QString &message = QString(),
                             const QVariant &details = QVariant());
    static MethodReply notImplemented();

    bool isSuccess() const { return kind == Kind::success; }
};

class StandardMethodCodec {
public:
    static constexpr int kMaxDepth = 64;
    static inline const QString kMalformedReplyCode = QStringLiteral("malformed-reply");
    static inline const QString kMalformedCallCode = QStringLiteral("malformed-call");

    // One value. Returns nothing when the QVariant holds a kind the encoding does not carry
    // (for example a QDate) or nests deeper than kMaxDepth.
    static std::optional<QByteArray> encodeValue(const QVariant &value);
    // Exactly one value filling all of `bytes`; nothing (with a reason in *error) otherwise.
    static std::optional<QVariant> decodeValue(QByteArrayView bytes, QString *error = nullptr);

    // A call is the method name (string) followed by the argument value.
    static std::optional<QByteArray> encodeMethodCall(const MethodCall &call);
    static std::optional<MethodCall> decodeMethodCall(QByteArrayView bytes,
                                                      QString *error = nullptr);

    // Reply envelopes: 0x00 + value for success; 0x01 + code (string) + message (string or
    // null) + details for an error; no bytes at all for not implemented. A success value
    // that cannot be encoded becomes an error envelope.
    static QByteArray encodeReply(const MethodReply &reply);
    static MethodReply decodeReply(QByteArrayView bytes);
};

} // namespace verso
