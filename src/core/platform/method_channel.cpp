/*
 * Sends method calls through a messenger as encoded bytes and decodes the replies, and wraps call
 * handlers so that incoming bytes are decoded, answered and encoded again. invokeMethod is the
 * single send path; invoke turns it into a future through a shared promise. setMethodCallHandler
 * registers on the messenger under the same channel name. The messenger is looked up again on
 * every call, so a default messenger installed later is picked up.
 */
#include "core/platform/method_channel.h"

#include <QCoreApplication>
#include <QPromise>
#include <QTimer>

namespace verso {

// _usesDefault records whether a messenger was given. A given messenger that is later destroyed
// leaves the QPointer null and reads as no messenger, instead of falling back to the default.
MethodChannel::MethodChannel(QString name, BinaryMessenger *messenger)
    : _name(std::move(name)), _messenger(messenger), _usesDefault(messenger == nullptr)
{
}

BinaryMessenger *MethodChannel::messenger() const
{
    return _usesDefault ? BinaryMessenger::defaultMessenger() : _messenger.data();
}

void MethodChannel::invokeMethod(const QString &method, const QVariant &arguments,
                                 ReplyCallback onReply) const
{
    BinaryMessenger *target = messenger();
    const std::optional<QByteArray> message =
        StandardMethodCodec::encodeMethodCall(MethodCall{method, arguments});
    // No messenger gives not-implemented. Arguments the codec refuses, such as an unsigned value
    // above the qint64 maximum, give the unencodable-arguments error. When both hold, the encoding
    // error wins, because the ternary tests the message first.
    if (!target || !message) {
        // Still answered through the loop, like every other reply.
        const MethodReply reply =
            !message ? MethodReply::error(QStringLiteral("unencodable-arguments"),
                                          QStringLiteral("the arguments cannot be encoded"))
                     : MethodReply::notImplemented();
        if (!onReply)
            return;
        // A zero-delay timer defers the callback to the application's loop, so the reply never
        // re-enters the caller during the call itself.
        if (QCoreApplication *app = QCoreApplication::instance())
            QTimer::singleShot(0, app, [onReply = std::move(onReply), reply] { onReply(reply); });
        else
            onReply(reply); // no event loop to wait for
        return;
    }
    target->send(_name, *message,
                 [onReply = std::move(onReply)](const std::optional<QByteArray> &bytes) {
                     if (!onReply)
                         return;
                     // A missing reply from the messenger becomes not-implemented. Present bytes
                     // go through decodeReply, which also reads empty bytes as not-implemented.
                     onReply(bytes ? StandardMethodCodec::decodeReply(*bytes)
                                   : MethodReply::notImplemented());
                 });
}

QFuture<MethodReply> MethodChannel::invoke(const QString &method, const QVariant &arguments) const
{
    // The promise is shared into the callback, so it lives until the reply comes. If the messenger
    // drops the callback without running it, the last copy is destroyed unfinished and the future
    // is cancelled.
    auto promise = std::make_shared<QPromise<MethodReply>>();
    promise->start();
    QFuture<MethodReply> future = promise->future();
    invokeMethod(method, arguments, [promise](const MethodReply &reply) {
        promise->addResult(reply);
        promise->finish();
    });
    return future;
}

void MethodChannel::setMethodCallHandler(CallHandler handler) const
{
    BinaryMessenger *target = messenger();
    if (!target)
        return;
    // An empty handler clears the messenger's handler for this channel name.
    if (!handler) {
        target->setMessageHandler(_name, {});
        return;
    }
    target->setMessageHandler(
        _name, [handler = std::move(handler)](const QByteArray &message, const BinaryReply &reply) {
            QString error;
            const std::optional<MethodCall> call = StandardMethodCodec::decodeMethodCall(message, &error);
            // Undecodable bytes never reach the handler; the error reply carries the decoder's
            // reason together with its byte position.
            if (!call) {
                reply(StandardMethodCodec::encodeReply(
                    MethodReply::error(StandardMethodCodec::kMalformedCallCode, error)));
                return;
            }
            reply(StandardMethodCodec::encodeReply(handler(*call)));
        });
}

} // namespace verso
