/*
 * Lets a later launch pass its command line to the first one through a local socket named from a
 * profile key. handOver connects, writes the encoded arguments and disconnects. On the listening
 * side, each peer's bytes collect in a buffer of their own, and they are decoded only when that
 * peer disconnects, so the closed connection marks the end of a message.
 */
#include "runner/single_instance.h"

#include "core/platform/method_channel.h"
#include "core/services/deep_links.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <optional>

namespace verso {

namespace {
// A peer that has not finished its message by then is dropped.
constexpr int kPeerDeadlineMs = 3000;
} // namespace

SingleInstance::SingleInstance(const QString &key, QObject *parent)
    : QObject(parent), _name(socketNameFor(key))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketNameFor(const QString &key)
{
    // A hash keeps the name short (socket paths are limited to about 100 bytes) and free
    // of the path's own characters.
    const QByteArray digest =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::tempPath();
    // The name is "verso-" followed by the first 24 hex digits of the key's SHA-256 digest.
    return QDir(folder).filePath(QStringLiteral("verso-") + QString::fromLatin1(digest));
}

QByteArray SingleInstance::encode(const QStringList &arguments)
{
    QByteArray bytes;
    for (const QString &argument : arguments) {
        bytes += argument.toUtf8();
        // Each argument is ended by a NUL, so an empty list encodes to no bytes and ["a", ""]
        // encodes to "a\0\0".
        bytes += '\0';
    }
    return bytes;
}

std::optional<QStringList> SingleInstance::decode(const QByteArray &bytes)
{
    // An empty message passes this check and decodes to an empty list.
    if (bytes.size() > kMaxMessageBytes || (!bytes.isEmpty() && !bytes.endsWith('\0')))
        return std::nullopt;
    QStringList arguments;
    qsizetype start = 0;
    while (start < bytes.size()) {
        // The last byte is a NUL, so a NUL is always found here. For example, "a\0\0" yields "a",
        // then "", and start ends at 3.
        const qsizetype end = bytes.indexOf('\0', start);
        arguments.append(QString::fromUtf8(bytes.constData() + start, end - start));
        start = end + 1;
    }
    return arguments;
}

bool SingleInstance::handOver(const QStringList &arguments, int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    const QByteArray message = encode(arguments);
    // A message the receiver would reject is never written, and the caller gets false.
    if (message.size() > kMaxMessageBytes)
        return false;
    socket.write(message);
    // Closing our side ends the message.
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

bool SingleInstance::listen(std::function<void(const QStringList &arguments)> onArguments)
{
    _server = new QLocalServer(this);
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!_server->listen(_name)) {
        // A name left by a reader that crashed: nobody answers it, so it may be taken over.
        QLocalSocket probe;
        probe.connectToServer(_name);
        // A server that accepts within 500 ms is alive, so the name is left to it.
        if (probe.waitForConnected(500))
            return false;
        // Removes the stale name so that the second listen can take it.
        QLocalServer::removeServer(_name);
        if (!_server->listen(_name))
            return false;
    }
    connect(_server, &QLocalServer::newConnection, this, [this, onArguments] {
        while (QLocalSocket *peer = _server->nextPendingConnection()) {
            // The buffer is freed in finish, once the peer has disconnected.
            auto *buffer = new QByteArray;
            QPointer<QLocalSocket> guard(peer);
            auto finish = [peer, buffer, onArguments] {
                if (const auto arguments = decode(*buffer))
                    onArguments(*arguments);
                delete buffer;
                peer->deleteLater();
            };
            connect(peer, &QLocalSocket::readyRead, peer, [peer, buffer] {
                *buffer += peer->read(kMaxMessageBytes + 1 - buffer->size());
                if (buffer->size() > kMaxMessageBytes)
                    peer->abort();
            });
            connect(peer, &QLocalSocket::disconnected, peer, [peer, buffer, finish] {
                if (buffer->size() <= kMaxMessageBytes)
                    *buffer += peer->readAll().left(kMaxMessageBytes + 1 - buffer->size());
                finish();
            }, Qt::SingleShotConnection);
            QTimer::singleShot(kPeerDeadlineMs, peer, [guard] {
                // The guard skips the abort when the peer has already been deleted.
                if (guard)
                    guard->abort();
            });
        }
    });
    return true;
}

void forwardLaunchArguments(const QStringList &arguments)
{
    const std::optional<QString> slug = DeepLinks::slugFromArguments(arguments);
    if (!slug)
        return;
    // The reader listens on the widget channel for links, as it does for a home-screen widget.
    MethodChannel(DeepLinks::kChannel).invokeMethod(QStringLiteral("onDeepLink"), *slug, {});
}

} // namespace verso
