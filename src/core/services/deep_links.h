#pragma once
// Deep links that open a poem: links of the "verso" scheme (verso://poem/SLUG, or an
// empty host with the path poem/SLUG), bare slugs, the start route (.../app/LOCALE/SLUG of
// the application's base address) and the widget channel's "onDeepLink" and
// "getInitialDeepLink". On the desktop a link also arrives as a command-line argument.
// Nothing here reports an error: a missing peer or a bad link yields nothing.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>
#include <utility>

namespace verso {

class BinaryMessenger;

class DeepLinks {
public:
    static inline const QString kChannel = QStringLiteral("verso/widget");

    // The slug a raw link names: none for none, empty or blank input; the trimmed text
    // when it is not a "verso" link; the first path segment for host "poem"; the second
    // segment when the path starts with "poem"; otherwise the trimmed text.
    static std::optional<QString> _extractSlug(const std::optional<QString> &raw);

    // (locale, slug) from the base address's path: the two segments after the first
    // non-empty segment "app", each absent when missing; (none, none) without "app".
    static std::pair<std::optional<QString>, std::optional<QString>>
    parseInitialWebAppRoute(const QUrl &baseAddress);
    // The same for this process: (none, none) on the desktop, which has no base address.
    static std::pair<std::optional<QString>, std::optional<QString>> parseInitialWebAppRoute();
    // The application base address: none (an empty URL) on the desktop; the working
    // directory is not an address and never selects a route.
    static QUrl applicationBaseAddress();
    // The base address's query parameter "lang", or none.
    static std::optional<QString> baseLanguageParameter(const QUrl &baseAddress);

    // The first command-line argument that names a poem (a "verso" link or a bare slug;
    // options starting with "-" are skipped), as a slug.
    static std::optional<QString> slugFromArguments(const QStringList &arguments);

    // Handles "onDeepLink" calls on the widget channel and asks the peer for the link the
    // application was started with; each non-empty slug goes to `onSlug`. Failures (no
    // peer) are ignored. `messenger` nullptr means the default messenger.
    static void initDeepLinkListener(std::function<void(const QString &slug)> onSlug,
                                     BinaryMessenger *messenger = nullptr);
};

} // namespace verso
