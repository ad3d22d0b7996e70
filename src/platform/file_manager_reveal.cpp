/*
 * Shows a file in the desktop's file manager. It first checks that the file exists. When QtDBus is
 * built in and the session bus is connected, it sends an asynchronous FileManager1 ShowItems call
 * and opens the folder only if that call comes back as an error. Otherwise it opens the folder
 * straight away. openFolder starts the fallback program on Unix other than macOS and uses
 * QDesktopServices elsewhere; its failures are only logged.
 */
#include "platform/file_manager_reveal.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QUrl>

#ifdef VERSO_HAVE_QTDBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

Q_LOGGING_CATEGORY(lcReveal, "verso.share")

namespace verso {

namespace {

void openFolder(const QString &folder)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (!QProcess::startDetached(FileManagerReveal::fallbackProgram(), {folder}))
        qCInfo(lcReveal) << "could not start" << FileManagerReveal::fallbackProgram() << "for" << folder;
#else
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        qCInfo(lcReveal) << "could not open" << folder;
#endif
}

} // namespace

QString FileManagerReveal::fallbackProgram()
{
    return QStringLiteral("xdg-open");
}

bool FileManagerReveal::reveal(const QString &filePath)
{
    const QFileInfo file(filePath);
    if (!file.exists())
        return false;
    const QString folder = file.absolutePath();
#ifdef VERSO_HAVE_QTDBUS
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        // ShowItems takes a list of encoded file URIs plus a startup id, which is sent empty.
        call << QStringList{QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded)}
             << QString();
        // The watcher is parented to the application so that it outlives this call; after 5000 ms
        // without an answer the call ends in error and the folder is opened instead.
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), QCoreApplication::instance());
        // The folder is captured by value because reveal() has long returned when this runs; the
        // watcher deletes itself on either outcome.
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher *w) {
            if (w->isError()) {
                qCInfo(lcReveal) << "no file manager on the session bus:" << w->error().message();
                openFolder(folder);
            }
            w->deleteLater();
        });
        return true;
    }
#endif
    openFolder(folder);
    return true;
}

} // namespace verso
