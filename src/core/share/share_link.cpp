/*
 * Builds the share link and its printed short form from a service base URL. Both go through
 * authorityOf for host and port and through pagePath for the slug path, so the two forms always
 * agree on host, port and path.
 */
#include "core/share/share_link.h"

#include <QUrl>

namespace verso {

namespace {

QString authorityOf(const QUrl &url)
{
    QString host = url.host(QUrl::FullyEncoded);
    // An IPv6 literal contains ':' and needs brackets before a port can follow; for example, host
    // ::1 becomes [::1].
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    const QString scheme = url.scheme().toLower();
    const int port = url.port();
    // port() is -1 when the URL names none. Example: http on 8080 gives "host:8080", while https
    // on 443 gives the bare host.
    const bool defaultPort = port < 0 || (scheme == QLatin1String("https") && port == 443)
                             || (scheme == QLatin1String("http") && port == 80);
    return defaultPort ? host : host + QLatin1Char(':') + QString::number(port);
}

QString encoded(const QString &segment)
{
    // toPercentEncoding escapes "/" as well, so each slug stays a single path segment; "a b"
    // becomes "a%20b".
    return QString::fromLatin1(QUrl::toPercentEncoding(segment));
}

QString pagePath(const QString &localeSlug, const QString &poemSlug)
{
    return QLatin1Char('/') + encoded(localeSlug) + QLatin1String("/poems/") + encoded(poemSlug);
}

} // namespace

QString shareHostFor(const QString &baseUrl)
{
    return authorityOf(QUrl(baseUrl));
}

QString shareUrlFor(const QString &baseUrl, const QString &localeSlug, const QString &poemSlug)
{
    const QUrl url(baseUrl);
    return url.scheme().toLower() + QLatin1String("://") + authorityOf(url)
           + pagePath(localeSlug, poemSlug) + QLatin1Char('/');
}

QString displayShortUrlFor(const QString &baseUrl, const QString &localeSlug,
                           const QString &poemSlug)
{
    return authorityOf(QUrl(baseUrl)) + pagePath(localeSlug, poemSlug);
}

} // namespace verso
