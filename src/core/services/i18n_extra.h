#pragma once
// Built-in interface texts that do not come from the locale file: reading and recitation
// labels, skin, era and form names (table T), settings texts (table S), source, emotion
// and theme names, the recitation voice of each locale, and the page title.
//
// Every lookup is total: a missing locale or key falls back (T: English, then the given
// fallback, then the key; S: English, then the key; labels: the value unchanged; voices:
// the zh-CN voice). Locale codes are compared exactly ("zh-HK", not "zh-hk").
// The tables are built once on first use; lookups are safe from any thread.
#include <QString>
#include <QStringList>
#include <optional>

namespace verso {

// A locale's recitation voice: the label shown in the settings, a sample sentence to
// preview it, and the speech service's voice identifier.
struct VoiceInfo {
    QString name;
    QString sample;
    QString voiceId;
    friend bool operator==(const VoiceInfo &, const VoiceInfo &) = default;
};

class I18nExtra {
public:
    // Table T: the locale's text for `key`, else English, else `fallback` when given,
    // else `key` itself.
    static QString t(const QString &code, const QString &key,
                     const std::optional<QString> &fallback = std::nullopt);
    // Table S (settings texts): the locale's text, else English, else `key`.
    static QString s(const QString &code, const QString &key);

    // A poem's source with known fragments translated piece by piece (unchanged for
    // Chinese locales; "de", "ja", "vi" have their own map, everything else English).
    static QString source(const QString &code, const QString &text);
    // Form and era labels: t(code, "form_"/"era_" + value), the value itself when unknown.
    static QString form(const QString &code, const QString &value);
    static QString era(const QString &code, const QString &value);
    // Emotion and theme labels: unchanged for Chinese locales, else English when known,
    // else unchanged.
    static QString emotion(const QString &code, const QString &value);
    static QString theme(const QString &code, const QString &value);

    // The locale's voice, or the zh-CN voice when the locale has none.
    static VoiceInfo voiceInfoFor(const QString &code);
    // Whether the locale has a voice record of its own.
    static bool hasVoice(const QString &code);

    // "<title> · <era label> · <author> · <form label> — <appName>".
    static QString buildPageTitle(const QString &appName, const QString &author,
                                  const QString &eraValue, const QString &formValue,
                                  const QString &code, const QString &title);

    // Introspection for tools and tests: the codes that have a table, and a table's keys.
    static QStringList tLocales();
    static QStringList tKeys(const QString &code);
    static QStringList sLocales();
    static QStringList sKeys(const QString &code);
    static QStringList voiceLocales();
};

} // namespace verso
