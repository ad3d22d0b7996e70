/*
 * Keeps the process-wide appearance behind a guarded pointer and answers from a Qt Core fallback
 * when none is installed. Also parses the brightness override from the environment. The fixed
 * appearance holds values set by code and signals only when the brightness actually changes.
 */
#include "core/platform/platform_appearance.h"

#include <QLocale>
#include <QPointer>

namespace verso {

namespace {

// Without the platform layer: the locales Qt Core knows, and the brightness override
// or light.
class CorePlatformAppearance : public PlatformAppearance {
public:
    QStringList preferredLanguages() const override { return QLocale::system().uiLanguages(); }
    QString currentLocale() const override { return QLocale::system().name(); }
    VersoBrightness brightness() const override
    {
        return brightnessOverride().value_or(VersoBrightness::light);
    }
};

// A QPointer, so an installed appearance that is destroyed makes instance() fall back to the
// default instead of returning a dangling pointer.
QPointer<PlatformAppearance> &installed()
{
    static QPointer<PlatformAppearance> appearance;
    return appearance;
}

} // namespace

PlatformAppearance *PlatformAppearance::instance()
{
    if (PlatformAppearance *appearance = installed())
        return appearance;
    // This function-local static is built on first need and is never stored in installed(), so
    // setInstance(nullptr) always leads back to it.
    static CorePlatformAppearance fallback;
    return &fallback;
}

void PlatformAppearance::setInstance(PlatformAppearance *appearance)
{
    installed() = appearance;
}

std::optional<VersoBrightness> PlatformAppearance::brightnessOverride()
{
    // The value is trimmed and lower-cased, so " Dark " and "DARK" both give dark; any other
    // value, or an unset variable, gives nothing.
    const QByteArray value = qgetenv("VERSO_PLATFORM_BRIGHTNESS").trimmed().toLower();
    if (value == "light")
        return VersoBrightness::light;
    if (value == "dark")
        return VersoBrightness::dark;
    return std::nullopt;
}

FixedPlatformAppearance::FixedPlatformAppearance(QStringList preferredLanguages,
                                                 QString currentLocale,
                                                 VersoBrightness brightness, QObject *parent)
    : PlatformAppearance(parent)
    , _preferredLanguages(std::move(preferredLanguages))
    , _currentLocale(std::move(currentLocale))
    , _brightness(brightness)
{
}

void FixedPlatformAppearance::setBrightness(VersoBrightness brightness)
{
    // Setting the current value again emits nothing, so listeners run only on a real change.
    if (_brightness == brightness)
        return;
    _brightness = brightness;
    Q_EMIT brightnessChanged();
}

} // namespace verso
