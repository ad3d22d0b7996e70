#pragma once
// One reader per user profile: the first `verso` listens on a local socket named after its
// preference file; a later one hands its command line (a verso:// link or a slug) to the
// first over that socket and exits, so a desktop link opens in the running reader.
//
// The socket lives in XDG_RUNTIME_DIR when set (a folder only the user can enter), else in
// the temporary folder with user-only access. Messages are bounded; a peer that sends
// nothing or too much is dropped. Lives on the UI thread.
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

class QLocalServer;

namespace verso {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxMessageBytes = 64 * 1024;

    // `key` names the profile (normally the preference file's path).
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket name (a full path) for a profile key.
    static QString socketNameFor(const QString &key);

    // Hands `arguments` to a running instance. True when one took them.
    bool handOver(const QStringList &arguments, int timeoutMs = 1500) const;

    // Starts listening; each complete message reaches `onArguments`. False when the name
    // cannot be taken (another instance listens, or the folder is not writable).
    bool listen(std::function<void(const QStringList &arguments)> onArguments);

    // Encoding of one message: the arguments as UTF-8, each ended by a NUL byte.
    static QByteArray encode(const QStringList &arguments);
    // Decoding; none for a message over the bound or without its last NUL.
    static std::optional<QStringList> decode(const QByteArray &bytes);

private:
    QString _name;
    QLocalServer *_server = nullptr;
};

// Asks the reader in this process to open the poem a link or slug names (the same path a
// home-screen widget's link takes). Arguments that name no poem are ignored.
void forwardLaunchArguments(const QStringList &arguments);

} // namespace verso
