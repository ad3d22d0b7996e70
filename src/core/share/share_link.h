#pragma once
// The poem's share link and the short form printed on the poster. Both come from the
// service base URL's own scheme, host and port, so the link leads to the service that is
// actually running (a loopback http service gives an http link with its port; an https
// service on the default port gives "https://host/..."). Slugs are percent-encoded.
#include <QString>

namespace verso {

// scheme "://" host[":" port] "/" localeSlug "/poems/" poemSlug "/". The port is written
// only when it is not the scheme's default.
QString shareUrlFor(const QString &baseUrl, const QString &localeSlug, const QString &poemSlug);
// host[":" port] "/" localeSlug "/poems/" poemSlug: no scheme, no final "/".
QString displayShortUrlFor(const QString &baseUrl, const QString &localeSlug,
                           const QString &poemSlug);
// host[":" port] of the base URL.
QString shareHostFor(const QString &baseUrl);

} // namespace verso
