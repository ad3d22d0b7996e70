#include "platform/system_platform_appearance.h"

#include <QCoreApplication>
#include <QLocale>
#include <QLoggingCategory>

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
// "Read" wraps the value in one variant more than the interface describes; peel them all.
QVariant unwrap(QVariant value)
{
    for (int depth = 0; depth < 4 && value.canConvert<QDBusVariant>()
                        && value.metaType() == QMetaType::fromType<QDBusVariant>();
         ++depth)
        value = qvariant_cast<QDBusVariant>(value).variant();
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        // A variant still in its wire form.
        const QDBusArgument argument = qvariant_cast<QDBusArgument>(value);
        if (argument.currentType() == QDBusArgument::VariantType) {
            QDBusVariant inner;
            argument >> inner;
            return unwrap(inner.variant());
        }
    }
    return value;
}

// color-scheme: 1 prefers dark; 0 (no preference) and 2 (prefers light) draw light.
std::optional<VersoBrightness> brightnessFromColorScheme(const QVariant &wrapped)
{
    const QVariant value = unwrap(wrapped);
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    if (!ok)
        return std::nullopt;
    return scheme == 1 ? VersoBrightness::dark : VersoBrightness::light;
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
        _connectionName = QStringLiteral("verso-appearance-%1")
                              .arg(quintptr(this), 0, 16);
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
    if (!bus.connect(kPortalService, kPortalPath, kSettingsInterface,
                     QStringLiteral("SettingChanged"), this,
                     SLOT(onSettingChanged(QString,QString,QDBusVariant))))
        qCDebug(lcAppearance) << "cannot follow the appearance portal:" << bus.lastError().message();
    QDBusMessage read = QDBusMessage::createMethodCall(kPortalService, kPortalPath,
                                                      kSettingsInterface, QStringLiteral("Read"));
    read << kAppearanceGroup << kColorSchemeKey;
    const QDBusMessage reply = bus.call(read, QDBus::Block, kPortalTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCDebug(lcAppearance) << "appearance portal unavailable:" << reply.errorMessage();
        return;
    }
    if (auto brightness = brightnessFromColorScheme(reply.arguments().constFirst()))
        _portalBrightness = *brightness;
#endif
}

#ifdef VERSO_HAVE_QTDBUS
void SystemPlatformAppearance::onSettingChanged(const QString &group, const QString &key,
                                                const QDBusVariant &value)
{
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
    const VersoBrightness before = this->brightness();
    _portalBrightness = brightness;
    // Under an override the visible brightness does not move.
    if (this->brightness() != before)
        Q_EMIT brightnessChanged();
}

void installSystemPlatformAppearance()
{
    static SystemPlatformAppearance *appearance = [] {
        auto *created = new SystemPlatformAppearance(QString(), QCoreApplication::instance());
        return created;
    }();
    PlatformAppearance::setInstance(appearance);
}

} // namespace verso
