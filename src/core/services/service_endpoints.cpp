/*
 * Resolves the web service's base URL and builds each endpoint address from it. baseUrl() checks
 * three sources in order: a run-time override (set by setBaseUrlOverride directly or through
 * applyArguments), then $VERSO_SERVICE_URL if it passes isAcceptableBaseUrl, then the built-in
 * URL. Each endpoint function appends a fixed path to that base and adds query pairs encoded by
 * encodeQueryComponent. The override and a one-time warning flag sit in one mutex-guarded static,
 * so every baseUrl() call takes that lock.
 */
#include "core/services/service_endpoints.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QUrl>

Q_LOGGING_CATEGORY(lcEndpoints, "verso.endpoints")

namespace verso {

namespace {

// The override is the process's one copy of the base URL choice; any thread may read it
// (share links and downloads are built on workers too), so it sits behind a lock.
struct Override {
    QMutex mutex;
    QString url;
    // Set after the first rejected environment value is logged, so repeated baseUrl() calls warn
    // only once per process.
    bool warned = false;
};

Override &overrideState()
{
    // Function-local static: it is built on first use, its initialisation is thread-safe in C++11
    // and later, and it lives until the process exits.
    static Override state;
    return state;
}

QString trimmed(QString url)
{
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

QString builtInUrl()
{
    // The built-in value is trimmed the same way as overrides, so every source yields the same
    // form.
    return trimmed(QStringLiteral(VERSO_SERVICE_BASE_URL_DEFAULT));
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

QString queryPair(const char *name, const QString &value)
{
    return QLatin1String(name) + QLatin1Char('=') + ServiceEndpoints::encodeQueryComponent(value);
}

} // namespace

bool ServiceEndpoints::isAcceptableBaseUrl(const QString &url)
{
    // StrictMode rejects malformed percent-escapes and invalid characters instead of repairing
    // them.
    const QUrl parsed(url, QUrl::StrictMode);
    // The endpoint builders append "/api/..." and "?" directly, so a base carrying a query,
    // fragment or user info is refused outright.
    if (!parsed.isValid() || parsed.host().isEmpty() || parsed.hasQuery() || parsed.hasFragment()
        || !parsed.userInfo().isEmpty())
        return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isLoopbackHost(parsed.host());
}

bool ServiceEndpoints::setBaseUrlOverride(const QString &url)
{
    // Empty input skips validation and clears the override; baseUrl() then falls back to the
    // environment and the built-in URL.
    if (!url.isEmpty() && !isAcceptableBaseUrl(url)) {
        qCWarning(lcEndpoints) << "ignoring service URL (https, or http on loopback only):" << url;
        return false;
    }
    Override &state = overrideState();
    QMutexLocker locker(&state.mutex);
    state.url = trimmed(url);
    return true;
}

void ServiceEndpoints::applyArguments(const QStringList &arguments)
{
    // Every matching argument is applied in order, so a later acceptable one replaces an earlier
    // one, and a rejected one leaves the previous value in place.
    static const QLatin1String prefix("--service-url=");
    for (const QString &argument : arguments)
        if (argument.startsWith(prefix))
            setBaseUrlOverride(argument.mid(prefix.size()));
}

QString ServiceEndpoints::baseUrl()
{
    Override &state = overrideState();
    QMutexLocker locker(&state.mutex);
    if (!state.url.isEmpty())
        return state.url;
    // The environment is read on every call, under the lock, rather than remembered.
    const QString fromEnvironment = qEnvironmentVariable("VERSO_SERVICE_URL");
    if (!fromEnvironment.isEmpty()) {
        if (isAcceptableBaseUrl(fromEnvironment))
            return trimmed(fromEnvironment);
        if (!state.warned) {
            state.warned = true;
            qCWarning(lcEndpoints) << "VERSO_SERVICE_URL is not https or loopback http; using"
                                   << builtInUrl();
        }
    }
    return builtInUrl();
}

QString ServiceEndpoints::hostName()
{
    // QUrl returns an empty host when the base has none.
    return QUrl(baseUrl()).host();
}

QString ServiceEndpoints::encodeQueryComponent(const QString &value)
{
    // Unreserved characters stay; everything else, including "+", is percent-encoded,
    // then the encoded space becomes "+".
    QByteArray encoded = value.toUtf8().toPercentEncoding(QByteArray(" "));
    encoded.replace(' ', '+');
    return QString::fromLatin1(encoded);
}

QString ServiceEndpoints::ttsUrl(const QString &lang, const QString &text)
{
    // Both values are encoded, so a text containing "&" becomes "%26" and cannot split the query
    // into extra pairs.
    return baseUrl() + QLatin1String("/api/tts?") + queryPair("lang", lang) + QLatin1Char('&')
           + queryPair("text", text);
}

QString ServiceEndpoints::ttsTimingsUrl(const QString &lang, const QString &text)
{
    return baseUrl() + QLatin1String("/api/tts-timings?") + queryPair("lang", lang)
           + QLatin1Char('&') + queryPair("text", text);
}

QString ServiceEndpoints::poemNotesUrl(const QString &slug, const QString &lang)
{
    return baseUrl() + QLatin1String("/api/poem-notes?") + queryPair("slug", slug)
           + QLatin1Char('&') + queryPair("lang", lang);
}

QString ServiceEndpoints::corpusManifestUrl()
{
    return baseUrl() + QLatin1String("/api/corpus/manifest");
}

QString ServiceEndpoints::corpusUrl()
{
    return baseUrl() + QLatin1String("/api/corpus/poems.json");
}

QString ServiceEndpoints::poemPageUrl(const QString &localeSlug, const QString &poemSlug)
{
    // Both slugs are inserted without encoding, and the page URL ends with a slash.
    return baseUrl() + QLatin1Char('/') + localeSlug + QLatin1String("/poems/") + poemSlug
           + QLatin1Char('/');
}

} // namespace verso
