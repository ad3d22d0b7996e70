#pragma once
// The web service's base URL and the address of every endpoint the reader calls.
//
// The base URL is fixed at build time (CMake VERSO_SERVICE_BASE_URL) and can be
// overridden at run time by $VERSO_SERVICE_URL or a "--service-url=" argument. It must be
// https, or http for a loopback host; anything else falls back to the built-in URL with
// a logged warning. Query values are URL query components: UTF-8, percent-encoded,
// space as "+".
//
// The override set here is process-wide and owned by this class; every function is safe
// to call from any thread.
#include <QString>
#include <QStringList>

namespace verso {

class ServiceEndpoints {
public:
    // The effective base URL without a trailing slash, e.g. "https://verso.example".
    static QString baseUrl();
    // The host part of the base URL, shown in the sidebar footer and on posters.
    static QString hostName();
    // Picks up "--service-url=URL" from the process arguments (call once at start-up).
    static void applyArguments(const QStringList &arguments);
    // Overrides the base URL for this process (tests); an empty text restores the default.
    // Returns false, keeping the previous value, when the URL is not acceptable.
    static bool setBaseUrlOverride(const QString &url);

    // Whether a base URL is acceptable: https anywhere, http only for loopback hosts.
    static bool isAcceptableBaseUrl(const QString &url);
    // UTF-8, percent-encoded, space as "+".
    static QString encodeQueryComponent(const QString &value);

    static QString ttsUrl(const QString &lang, const QString &text);
    static QString ttsTimingsUrl(const QString &lang, const QString &text);
    static QString poemNotesUrl(const QString &slug, const QString &lang);
    static QString corpusManifestUrl();
    static QString corpusUrl();
    // The poem's page on the service's site (share links).
    static QString poemPageUrl(const QString &localeSlug, const QString &poemSlug);
};

} // namespace verso
