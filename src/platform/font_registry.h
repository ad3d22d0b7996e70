#pragma once
// The nine Verso* font families and the icon font. The application names only the
// Verso* families (VersoSans, VersoLatin, VersoKR, VersoArabic, VersoHebrew,
// VersoDevanagari, VersoBengali, VersoThai, VersoMyanmar); this registry maps each to the
// installed font that covers its script, as a family substitution, and loads the
// Material Icons font shipped in "assets/fonts". Call install() once after the
// QGuiApplication exists, on the GUI thread; later calls do nothing.
#include <QString>
#include <QStringList>

namespace verso {

class FontRegistry {
public:
    // Installs the substitutions and loads the icon font. True when every Verso* family
    // has an installed font behind it and the icon font loaded.
    static bool install();

    // The nine family names in the order of the fallback chain.
    static QStringList versoFamilies();
    // Installed families tried for a Verso* family, best first (empty for other names).
    static QStringList candidatesFor(const QString &versoFamily);
    // A line of the script a Verso* family must draw (used by tests and diagnostics).
    static QString sampleTextFor(const QString &versoFamily);

    // The icon font's family name ("Material Icons"); icons are drawn by ligature name.
    static QString iconFamily();
};

} // namespace verso
