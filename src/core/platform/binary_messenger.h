#pragma once
// An in-process messenger between the reader and its host (the runner): named channels
// carrying opaque bytes (normally StandardMethodCodec envelopes) with one asynchronous
// reply each.
//
// A channel has at most one handler. `send` never calls the handler or the reply callback
// inside itself: the handler runs later on the messenger's event loop, and the reply reaches
// the sender on the same loop. A channel without a handler answers "no handler"
// (std::nullopt), which method channels read as not implemented. Handlers and senders use
// the messenger from the thread it lives in (the UI thread); a BinaryReply may be answered
// from any thread.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace verso {

class BinaryMessenger;

// The reply to one received message. Answer it once (later answers are ignored), now or
// later. When every copy is dropped without an answer, the sender gets empty bytes
// (not implemented), so no caller waits forever.
class BinaryReply {
public:
    void operator()(const QByteArray &reply) const;

private:
    friend class BinaryMessenger;
    struct State;
    std::shared_ptr<State> _state;
};

class BinaryMessenger : public QObject {
    Q_OBJECT
public:
    // The reply's bytes, or std::nullopt when the channel had no handler.
    using ReplyCallback = std::function<void(const std::optional<QByteArray> &reply)>;
    using MessageHandler = std::function<void(const QByteArray &message, const BinaryReply &reply)>;

    explicit BinaryMessenger(QObject *parent = nullptr);
    ~BinaryMessenger() override;

    // Installs the channel's handler, replacing any previous one; an empty handler removes it.
    void setMessageHandler(const QString &channel, MessageHandler handler);
    bool hasMessageHandler(const QString &channel) const;

    // Delivers `message` to the channel's handler on the event loop; `onReply` (optional)
    // receives the answer on the event loop. Dropped if the messenger is destroyed first.
    void send(const QString &channel, const QByteArray &message, ReplyCallback onReply = {});

    // The messenger the reader calls through. The runner installs its own with setDefault
    // (not owned; nullptr, or destroying it, restores the built-in one, which has no handlers).
    static BinaryMessenger *defaultMessenger();
    static void setDefault(BinaryMessenger *messenger);

private:
    QHash<QString, std::shared_ptr<const MessageHandler>> _handlers;
};

} // namespace verso
