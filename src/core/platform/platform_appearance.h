#pragma once
// The platform's locale and appearance as the core sees them: the user's preferred
// interface languages in order, the current locale, and the light/dark brightness with a
// change notification. Language strings are as the platform reports them ("de-AT",
// "zh_TW", "iw-IL"); languageTagFor() turns them into tags.
//
// The process-wide instance is installed by the platform layer at start-up
// (installSystemPlatformAppearance() in src/platform); until then, and in programs
// without it, a core default answers from QLocale and $VERSO_PLATFORM_BRIGHTNESS.
// Lives on the UI thread.
#include "core/theme/app_themes.h"

#include <QObject>
#include <QStringList>

namespace verso {

class PlatformAppearance : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Preferred interface languages, most preferred first.
    virtual QStringList preferredLanguages() const = 0;
    // The platform's current locale ("en-US", "zh_TW", ...).
    virtual QString currentLocale() const = 0;
    virtual VersoBrightness brightness() const = 0;

    // The installed instance, or the core default. Never null.
    static PlatformAppearance *instance();
    // Installs `appearance` (not owned; must outlive its use). Null restores the default.
    static void setInstance(PlatformAppearance *appearance);

    // $VERSO_PLATFORM_BRIGHTNESS as a brightness, or nothing when unset or not
    // "light"/"dark". Implementations honour it before asking the platform.
    static std::optional<VersoBrightness> brightnessOverride();

Q_SIGNALS:
    // Emitted after brightness() changed.
    void brightnessChanged();
};

// A platform whose answers are set by code: programs that take locales from the command
// line, and tests.
class FixedPlatformAppearance : public PlatformAppearance {
    Q_OBJECT
public:
    FixedPlatformAppearance(QStringList preferredLanguages = {}, QString currentLocale = {},
                            VersoBrightness brightness = VersoBrightness::light,
                            QObject *parent = nullptr);

    QStringList preferredLanguages() const override { return _preferredLanguages; }
    QString currentLocale() const override { return _currentLocale; }
    VersoBrightness brightness() const override { return _brightness; }

    void setPreferredLanguages(const QStringList &languages) { _preferredLanguages = languages; }
    void setCurrentLocale(const QString &locale) { _currentLocale = locale; }
    // Emits brightnessChanged() when the value changes.
    void setBrightness(VersoBrightness brightness);

private:
    QStringList _preferredLanguages;
    QString _currentLocale;
    VersoBrightness _brightness;
};

} // namespace verso
