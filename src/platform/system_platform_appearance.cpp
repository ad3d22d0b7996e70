/*
 * Supplies the system locale and the light/dark brightness. The constructor opens a private bus
 * connection only when an address is given, then calls readPortal. readPortal subscribes to
 * SettingChanged and reads color-scheme with a blocking call. Later changes go from
 * onSettingChanged to setPortalBrightness, which emits brightnessChanged only when the visible
 * value moves, with the base class's override applied. An empty _connectionName selects the
 * session bus in connectionFor. Without QtDBus, brightness stays light unless overridden.
 */
#include "platform/system_platform_appearance.h"

#include <QCoreApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>

#ifdef VERSO_HAVE_QTDBUS
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#endif

namespace verso {

Q_LOGGING_CATEGORY(lcAppearance, "verso.appearance")

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");

#ifdef VERSO_HAVE_QTDBUS
// "Read" wraps the value in one variant more than the interface describes, and a variant
// may still be in its wire form; peel a bounded number of layers.
QVariant unwrap(QVariant value)
{
    // Each pass peels one QDBusVariant, or one QDBusArgument that holds a variant. The limit of 8
    // stops a value nested without end from looping forever.
    for (int depth = 0; depth < 8; ++depth) {
        if (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
            value = qvariant_cast<QDBusVariant>(value).variant();
        } else if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
            const QDBusArgument argument = qvariant_cast<QDBusArgument>(value);
            // A wire argument holding something other than a variant, such as a struct, is
            // returned still wrapped and then rejected as not a number.
            if (argument.currentType() != QDBusArgument::VariantType)
                break;
            QDBusVariant inner;
            argument >> inner;
            value = inner.variant();
        } else {
            break;
        }
    }
    return value;
}

// color-scheme: 1 prefers dark; 0 (no preference) and 2 (prefers light) draw light. A
// value that is not a number is ignored.
std::optional<VersoBrightness> brightnessFromColorScheme(const QVariant &wrapped)
{
    const QVariant value = unwrap(wrapped);
    // Every integer width is accepted whatever type the sender used. For example, an unsigned 1
    // gives dark, 0 or 2 give light, and a string "1" gives nullopt, which keeps the previous
    // brightness.
    switch (value.metaType().id()) {
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::ULongLong:
    case QMetaType::LongLong:
        return value.toLongLong() == 1 ? VersoBrightness::dark : VersoBrightness::light;
    default:
        return std::nullopt;
    }
}

QDBusConnection connectionFor(const QString &name)
{
    return name.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(name);
}
#endif

} // namespace

SystemPlatformAppearance::SystemPlatformAppearance(const QString &busAddress, QObject *parent)
    : PlatformAppearance(parent)
{
#ifdef VERSO_HAVE_QTDBUS
    if (!busAddress.isEmpty()) {
        // The object's address in hex gives each live instance its own connection name, so two
        // appearances on explicit addresses do not share or close each other's connection.
        _connectionName = QStringLiteral("verso-appearance-%1")
                              .arg(quintptr(this), 0, 16);
        // The result is not checked here; a failed connection shows up in readPortal as not
        // connected, which leaves brightness light.
        QDBusConnection::connectToBus(busAddress, _connectionName);
    }
    readPortal();
#else
    Q_UNUSED(busAddress);
#endif
}

SystemPlatformAppearance::~SystemPlatformAppearance()
{
#ifdef VERSO_HAVE_QTDBUS
    if (!_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(_connectionName);
#endif
}

QStringList SystemPlatformAppearance::preferredLanguages() const
{
    return QLocale::system().uiLanguages();
}

QString SystemPlatformAppearance::currentLocale() const
{
    return QLocale::system().name();
}

VersoBrightness SystemPlatformAppearance::brightness() const
{
    // The override from the base class, when set, always wins over the portal value.
    return brightnessOverride().value_or(_portalBrightness);
}

void SystemPlatformAppearance::readPortal()
{
#ifdef VERSO_HAVE_QTDBUS
    QDBusConnection bus = connectionFor(_connectionName);
    if (!bus.isConnected()) {
        qCDebug(lcAppearance) << "no session bus; brightness is light";
        return;
    }
    // QtDBus has no functor form of connect for bus signals, and it resolves the slot's
    // parameter types by name, so the variant type must be known by then.
    qRegisterMetaType<QDBusVariant>();
    // The subscription is made before the Read, so a change that happens while the read is in
    // flight is still delivered later through the event loop.
    if (!bus.connect(kPortalService, kPortalPath, kSettingsInterface,
                     QStringLiteral("SettingChanged"), this,
                     SLOT(onSettingChanged(QString,QString,QDBusVariant))))
        qCDebug(lcAppearance) << "cannot follow the appearance portal:" << bus.lastError().message();
    QDBusMessage read = QDBusMessage::createMethodCall(kPortalService, kPortalPath,
                                                      kSettingsInterface, QStringLiteral("Read"));
    read << kAppearanceGroup << kColorSchemeKey;
    // Blocks the calling thread for at most kPortalTimeoutMs; a timeout or error reply leaves the
    // default light.
    const QDBusMessage reply = bus.call(read, QDBus::Block, kPortalTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCDebug(lcAppearance) << "appearance portal unavailable:" << reply.errorMessage();
        return;
    }
    // Assigned directly without a signal, since this runs during construction, before anyone can
    // be listening.
    if (auto brightness = brightnessFromColorScheme(reply.arguments().constFirst()))
        _portalBrightness = *brightness;
#endif
}

#ifdef VERSO_HAVE_QTDBUS
void SystemPlatformAppearance::onSettingChanged(const QString &group, const QString &key,
                                                const QDBusVariant &value)
{
    // The portal reports every setting in every group; all but the appearance color-scheme are
    // ignored.
    if (group != kAppearanceGroup || key != kColorSchemeKey)
        return;
    if (auto brightness = brightnessFromColorScheme(QVariant::fromValue(value)))
        setPortalBrightness(*brightness);
}
#else
void SystemPlatformAppearance::onSettingChanged(const QString &, const QString &,
                                                const QDBusVariant &)
{
}
#endif

void SystemPlatformAppearance::setPortalBrightness(VersoBrightness brightness)
{
    if (brightness == _portalBrightness)
        return;
    // Comparing the visible brightness before and after means that, under an override, the portal
    // value is updated silently.
    const VersoBrightness before = this->brightness();
    _portalBrightness = brightness;
    // Under an override the visible brightness does not move.
    if (this->brightness() != before)
        Q_EMIT brightnessChanged();
}

void installSystemPlatformAppearance()
{
    // Owned by the application object; a later application gets a new one.
    static QPointer<SystemPlatformAppearance> appearance;
    // The QPointer becomes null once the application deletes the object, so a later application
    // gets a fresh one; while it lives, repeated calls reuse it.
    if (!appearance)
        appearance = new SystemPlatformAppearance(QString(), QCoreApplication::instance());
    PlatformAppearance::setInstance(appearance);
}

} // namespace verso
