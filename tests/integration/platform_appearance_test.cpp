// The real platform appearance against a private session bus with a stand-in for the
// freedesktop appearance portal, served from its own thread and bus connection.
#include "platform/system_platform_appearance.h"

#include "core/services/prefs_service.h"
#include "core/state/verso_app_state.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace verso;

// The portal object is served from its own thread, so it can answer D-Bus calls while the test
// thread blocks in synchronous reads and spy waits.
class FakeAppearancePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // The test thread sets this in startPortal and the portal thread reads and rewrites it, hence
    // atomic. 1 is dark and 2 is light in these tests.
    std::atomic<uint> colorScheme{1};

public Q_SLOTS:
    // Answers like the portal: the value wrapped in one variant more than declared.
    QDBusVariant Read(const QString &group, const QString &key)
    {
        // Any other group or key gets an empty string in the same double wrapping, so the reply
        // keeps one shape.
        if (group != u"org.freedesktop.appearance" || key != u"color-scheme")
            return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(QString()))));
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(colorScheme.load()))));
    }

    // Runs on the portal thread through portalChange. Only a uint value updates what later Reads
    // return, but every value, number or not, is broadcast as SettingChanged.
    void change(const QString &group, const QString &key, const QVariant &value)
    {
        if (value.metaType() == QMetaType::fromType<uint>())
            colorScheme = value.toUInt();
        Q_EMIT SettingChanged(group, key, QDBusVariant(value));
    }

Q_SIGNALS:
    void SettingChanged(const QString &group, const QString &key, const QDBusVariant &value);
};

namespace {

// Each test gets its own dbus-daemon. The brightness override is cleared so a value left in the
// environment cannot decide the result.
class PlatformAppearanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qunsetenv("VERSO_PLATFORM_BRIGHTNESS");
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        _daemon.start(daemon, {"--session", "--nofork", "--print-address"});
        ASSERT_TRUE(_daemon.waitForStarted());
        // The address may arrive in pieces, so this loops until a whole line is buffered or ten
        // seconds pass with no data.
        while (!_daemon.canReadLine() && _daemon.waitForReadyRead(10000)) {
        }
        _address = QString::fromUtf8(_daemon.readLine()).trimmed();
        ASSERT_FALSE(_address.isEmpty());
    }

    void TearDown() override
    {
        qunsetenv("VERSO_PLATFORM_BRIGHTNESS");
        // Deletion is requested on the portal's own thread before that thread is stopped and
        // joined, and only then is the named connection dropped.
        if (_portal) {
            QMetaObject::invokeMethod(_portal, &QObject::deleteLater);
            _portalThread.quit();
            _portalThread.wait();
            QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
        }
        if (_daemon.state() != QProcess::NotRunning) {
            _daemon.terminate();
            _daemon.waitForFinished(5000);
        }
    }

    // The object is registered while the test thread still owns it, then moved and its thread
    // started. The well-known name is claimed last, so the service appears only once its thread
    // runs.
    void startPortal(uint colorScheme)
    {
        QDBusConnection bus = QDBusConnection::connectToBus(_address, QStringLiteral("fake-portal"));
        ASSERT_TRUE(bus.isConnected());
        _portal = new FakeAppearancePortal;
        _portal->colorScheme = colorScheme;
        ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), _portal,
                                       QDBusConnection::ExportAllSlots
                                           | QDBusConnection::ExportAllSignals));
        _portal->moveToThread(&_portalThread);
        _portalThread.start();
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    // The call is queued to the portal's thread, so change and its signal run where the object
    // lives.
    void portalChange(const char *group, const char *key, const QVariant &value)
    {
        QMetaObject::invokeMethod(_portal, [portal = _portal, group, key, value] {
            portal->change(QString::fromUtf8(group), QString::fromUtf8(key), value);
        });
    }

    // QtDBus learns the portal's owner asynchronously after subscribing, and signals that
    // arrive before that are dropped. Repeat the first change until it is seen; repeats
    // of the same value change nothing further.
    template<typename Spy>
    bool firstChangeSeen(Spy &spy, uint value)
    {
        // Up to 50 attempts of 200 ms each, about ten seconds in all.
        for (int attempt = 0; attempt < 50; ++attempt) {
            portalChange("org.freedesktop.appearance", "color-scheme", QVariant(value));
            if (spy.wait(200))
                return true;
        }
        return false;
    }

    QProcess _daemon;
    QString _address;
    QThread _portalThread;
    FakeAppearancePortal *_portal = nullptr;
};

} // namespace

// The first change seen, to 2, is one spy entry, however many repeats firstChangeSeen sent. The
// final 1 is the only later change that moves the brightness, so the count is 2.
TEST_F(PlatformAppearanceTest, ReadsAndFollowsThePortal)
{
    startPortal(1);
    SystemPlatformAppearance platform(_address);
    EXPECT_EQ(platform.brightness(), VersoBrightness::dark);

    QSignalSpy changed(&platform, &PlatformAppearance::brightnessChanged);
    ASSERT_TRUE(firstChangeSeen(changed, 2));
    EXPECT_EQ(platform.brightness(), VersoBrightness::light);

    // Other settings and values that are not numbers are ignored; "no preference" (0) is
    // light, so nothing changes until the final 1.
    portalChange("org.freedesktop.appearance", "accent-color", QVariant(1u));
    portalChange("org.freedesktop.appearance", "color-scheme", QVariant(QStringLiteral("1")));
    portalChange("org.freedesktop.appearance", "color-scheme", QVariant(0u));
    portalChange("org.freedesktop.appearance", "color-scheme", QVariant(1u));
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(platform.brightness(), VersoBrightness::dark);
}

// The override is consulted on every brightness() call, not only at construction. Changing the
// variable after the object exists flips the answer; an unknown word falls back to the portal's 1,
// which is dark.
TEST_F(PlatformAppearanceTest, OverrideWinsOverThePortal)
{
    startPortal(1);
    qputenv("VERSO_PLATFORM_BRIGHTNESS", "light");
    SystemPlatformAppearance platform(_address);
    EXPECT_EQ(platform.brightness(), VersoBrightness::light);
    qputenv("VERSO_PLATFORM_BRIGHTNESS", "dark");
    EXPECT_EQ(platform.brightness(), VersoBrightness::dark);
    qputenv("VERSO_PLATFORM_BRIGHTNESS", "dusk"); // not a brightness: the portal decides
    EXPECT_EQ(platform.brightness(), VersoBrightness::dark);
}

// A live bus with no portal and an address where no bus exists both give light. Language
// preferences still come back non-empty without a bus.
TEST_F(PlatformAppearanceTest, WithoutAPortalOrABusItIsLight)
{
    SystemPlatformAppearance noPortal(_address);
    EXPECT_EQ(noPortal.brightness(), VersoBrightness::light);
    SystemPlatformAppearance noBus(QStringLiteral("unix:path=/nonexistent/verso-bus"));
    EXPECT_EQ(noBus.brightness(), VersoBrightness::light);
    EXPECT_FALSE(noBus.preferredLanguages().isEmpty());
}

// Prefs go to a temporary store so saved appearance from elsewhere cannot leak in. The portal
// starts at 2 (light), giving ricePaper once the saved appearance is applied. A change to 1 must
// give exactly one state change and inkAsh. The store path is reset at the end.
TEST_F(PlatformAppearanceTest, RootStateFollowsThePortalInSystemMode)
{
    QTemporaryDir prefs;
    LocalPrefs::setStorePath(prefs.filePath(QStringLiteral("prefs.sqlite")));
    startPortal(2);
    SystemPlatformAppearance platform(_address);
    VersoAppState state(&platform);
    QSignalSpy applied(&state, &VersoAppState::savedAppearanceApplied);
    ASSERT_TRUE(applied.wait(5000));
    EXPECT_EQ(state._effectiveSkin(), VersoSkin::ricePaper);

    QSignalSpy changed(&state, &VersoAppState::changed);
    ASSERT_TRUE(firstChangeSeen(changed, 1));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(state._effectiveSkin(), VersoSkin::inkAsh);
    LocalPrefs::setStorePath(QString());
}

#include "platform_appearance_test.moc"
