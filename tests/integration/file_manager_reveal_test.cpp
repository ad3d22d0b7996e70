// The share facility's file-manager step against a private session bus: a file manager
// on the bus gets ShowItems with the file's URI; without one, xdg-open (a stand-in on
// PATH) gets the file's folder as its only argument.
#include "platform/file_manager_reveal.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using namespace verso;

namespace {

class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &) { shown += uris; }
};

TEST(FileManagerReveal, ShowsTheFileOrOpensItsFolder)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // A private bus for this process only.
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                 QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    ASSERT_TRUE(daemon.waitForStarted(10000));
    ASSERT_TRUE(daemon.waitForReadyRead(10000));
    const QByteArray address = daemon.readLine().trimmed();
    ASSERT_FALSE(address.isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    // A stand-in xdg-open that records its arguments.
    const QString record = dir.filePath(QStringLiteral("xdg-open.args"));
    const QString bin = dir.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    QFile script(QDir(bin).filePath(FileManagerReveal::fallbackProgram()));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + record.toUtf8() + ".tmp\" && mv \"" + record.toUtf8()
                 + ".tmp\" \"" + record.toUtf8() + "\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ':' + oldPath);

    const QString folder = dir.filePath(QStringLiteral("Verso Shares"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = QDir(folder).filePath(QStringLiteral("Verso_a_en_xFacebook.png"));
    QFile png(file);
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    png.close();

    EXPECT_FALSE(FileManagerReveal::reveal(dir.filePath(QStringLiteral("missing.png"))));

    // No file manager on the bus: the folder opens.
    ASSERT_TRUE(FileManagerReveal::reveal(file));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 30000));
    QFile args(record);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(args.readAll(), folder.toUtf8() + '\n');

    // A file manager on the bus: it is asked to show the file itself.
    FakeFileManager manager;
    QDBusConnection service = QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("fake-fm"));
    ASSERT_TRUE(service.isConnected());
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    ASSERT_TRUE(FileManagerReveal::reveal(file));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !manager.shown.isEmpty(); }, 30000));
    EXPECT_EQ(manager.shown, QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)});

    QDBusConnection::disconnectFromBus(QStringLiteral("fake-fm"));
    qputenv("PATH", oldPath);
    daemon.terminate();
    daemon.waitForFinished(10000);
}

} // namespace

#include "file_manager_reveal_test.moc"
