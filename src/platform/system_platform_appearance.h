#pragma once
// The platform's real locale and appearance: preferred languages from QLocale's UI
// languages, and the light/dark preference from the freedesktop appearance portal
// ("org.freedesktop.appearance" / "color-scheme") on the session bus, followed through
// its SettingChanged signal. Without a bus, a portal or that setting the brightness is
// light. $VERSO_PLATFORM_BRIGHTNESS=light|dark overrides the platform (tests).
#include "core/platform/platform_appearance.h"

#include <QString>

class QDBusVariant;

namespace verso {

class SystemPlatformAppearance : public PlatformAppearance {
    Q_OBJECT
public:
    // Asks the portal on the session bus, or on the bus at `busAddress` when given.
    // The first reading waits at most kPortalTimeoutMs.
    explicit SystemPlatformAppearance(const QString &busAddress = {}, QObject *parent = nullptr);
    ~SystemPlatformAppearance() override;

    static constexpr int kPortalTimeoutMs = 500;

    QStringList preferredLanguages() const override;
    QString currentLocale() const override;
    VersoBrightness brightness() const override;

private:
    void readPortal();
    // Connected by name to the portal's SettingChanged signal (QtDBus needs a slot).
    Q_SLOT void onSettingChanged(const QString &group, const QString &key,
                                 const QDBusVariant &value);
    void setPortalBrightness(VersoBrightness brightness);

    QString _connectionName;
    VersoBrightness _portalBrightness = VersoBrightness::light;
};

// Installs a process-lifetime SystemPlatformAppearance as PlatformAppearance::instance().
// Call once after the Q*Application exists.
void installSystemPlatformAppearance();

} // namespace verso
