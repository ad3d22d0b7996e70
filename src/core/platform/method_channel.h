#pragma once
// A named method channel over a BinaryMessenger, using StandardMethodCodec.
//
// The caller side turns every outcome into a MethodReply: no handler and an empty reply
// read as not implemented, undecodable reply bytes as an error with code
// StandardMethodCodec::kMalformedReplyCode. Replies arrive on the messenger's event loop,
// never inside the call. The handler side answers each decoded call at once; a call that
// cannot be decoded is answered with an error (kMalformedCallCode) without reaching it.
// A channel is a cheap value; without an explicit messenger it uses
// BinaryMessenger::defaultMessenger() at the moment of each call.
#include "core/platform/binary_messenger.h"
#include "core/platform/standard_method_codec.h"

#include <QFuture>
#include <QPointer>
#include <functional>

namespace verso {

class MethodChannel {
public:
    using ReplyCallback = std::function<void(const MethodReply &reply)>;
    using CallHandler = std::function<MethodReply(const MethodCall &call)>;

    explicit MethodChannel(QString name, BinaryMessenger *messenger = nullptr);

    const QString &name() const { return _name; }
    BinaryMessenger *messenger() const;

    // Sends the call; `onReply` (optional) receives the reply. Arguments that cannot be
    // encoded give an error reply without sending anything.
    void invokeMethod(const QString &method, const QVariant &arguments,
                      ReplyCallback onReply) const;
    // The same as a future; it finishes with the reply, or is cancelled if the messenger is
    // destroyed before the reply arrives.
    QFuture<MethodReply> invoke(const QString &method, const QVariant &arguments = QVariant()) const;

    // Installs the handler for calls on this channel (an empty handler removes it).
    void setMethodCallHandler(CallHandler handler) const;

private:
    QString _name;
    QPointer<BinaryMessenger> _messenger;
    bool _usesDefault;
};

} // namespace verso
