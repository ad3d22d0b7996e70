/*
 * Routes byte messages on named channels to handlers and carries replies back, always through
 * queued calls on the messenger's loop. send finds the handler only when its queued call runs, and
 * gives it a BinaryReply whose shared State holds the sender's callback. The first answer, or the
 * last copy dropped unanswered, queues that callback.
 */
#include "core/platform/binary_messenger.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>

namespace verso {

struct BinaryReply::State {
    QPointer<BinaryMessenger> messenger;
    BinaryMessenger::ReplyCallback callback;
    // Set by whichever answer comes first, from any thread; exchange lets exactly one of them
    // deliver.
    std::atomic<bool> answered = false;

    void deliver(const QByteArray &reply)
    {
        // When the messenger is gone, or the sender gave no callback, the answer is dropped.
        if (!callback || !messenger)
            return;
        // Always through the loop: the sender never sees its reply inside a handler call.
        QMetaObject::invokeMethod(
            messenger.data(), [callback = callback, reply] { callback(reply); },
            Qt::QueuedConnection);
    }

    ~State()
    {
        // The last copy of the reply went away unanswered, so the sender gets empty bytes instead
        // of waiting forever.
        if (!answered.exchange(true))
            deliver(QByteArray());
    }
};

void BinaryReply::operator()(const QByteArray &reply) const
{
    if (_state && !_state->answered.exchange(true))
        _state->deliver(reply);
}

BinaryMessenger::BinaryMessenger(QObject *parent) : QObject(parent) {}

BinaryMessenger::~BinaryMessenger() = default;

void BinaryMessenger::setMessageHandler(const QString &channel, MessageHandler handler)
{
    // Stored behind a shared pointer, so a queued delivery keeps the handler it found alive even
    // if the channel gets a new one while it runs.
    if (handler)
        _handlers.insert(channel, std::make_shared<const MessageHandler>(std::move(handler)));
    else
        _handlers.remove(channel);
}

bool BinaryMessenger::hasMessageHandler(const QString &channel) const
{
    return _handlers.contains(channel);
}

void BinaryMessenger::send(const QString &channel, const QByteArray &message, ReplyCallback onReply)
{
    // The handler is looked up when the message is delivered, so a handler installed or
    // removed right after `send` is the one that answers.
    QMetaObject::invokeMethod(
        this,
        [this, channel, message, onReply = std::move(onReply)]() mutable {
            const auto handler = _handlers.value(channel);
            if (!handler) {
                if (onReply)
                    onReply(std::nullopt);
                return;
            }
            BinaryReply reply;
            reply._state = std::make_shared<BinaryReply::State>();
            reply._state->messenger = this;
            reply._state->callback = [onReply = std::move(onReply)](
                                         const std::optional<QByteArray> &bytes) {
                if (onReply)
                    onReply(bytes);
            };
            (*handler)(message, reply);
        },
        Qt::QueuedConnection);
}

namespace {

QPointer<BinaryMessenger> &installedMessenger()
{
    static QPointer<BinaryMessenger> installed;
    return installed;
}

} // namespace

BinaryMessenger *BinaryMessenger::defaultMessenger()
{
    // The QPointer turns null when the installed messenger is destroyed, and the built-in
    // messenger is used from then on.
    if (BinaryMessenger *installed = installedMessenger())
        return installed;
    // Created on the first call and never deleted.
    static BinaryMessenger *const builtIn = [] {
        auto *messenger = new BinaryMessenger;
        // Replies are delivered on the loop of the application's main thread.
        if (QCoreApplication *app = QCoreApplication::instance())
            messenger->moveToThread(app->thread());
        return messenger;
    }();
    return builtIn;
}

void BinaryMessenger::setDefault(BinaryMessenger *messenger)
{
    installedMessenger() = messenger;
}

} // namespace verso
