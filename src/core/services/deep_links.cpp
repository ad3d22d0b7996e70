/*
 * Turns every way a poem can be named into a slug: a link, a bare slug, a start argument, or a
 * widget-channel call or reply. _extractSlug is the shared step; slugFromArguments, the
 * "onDeepLink" handler and the "getInitialDeepLink" reply all pass raw text through it and drop
 * empty results. parseInitialWebAppRoute and baseLanguageParameter read only the URL they are
 * given. The overload without arguments goes through applicationBaseAddress, whose empty URL gives
 * (none, none). initDeepLinkListener sets the call handler before it sends the request for the
 * initial link.
 */
#include "core/services/deep_links.h"

#include "core/platform/method_channel.h"

#include <QUrlQuery>

namespace verso {

std::optional<QString> DeepLinks::_extractSlug(const std::optional<QString> &raw)
{
    if (!raw)
        return std::nullopt;
    const QString text = raw->trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // StrictMode rejects malformed text. Anything invalid or of another scheme is taken whole as a
    // bare slug, so "  spring-dawn " gives "spring-dawn".
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("verso"))
        return text;
    const QStringList segments = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (url.host() == QLatin1String("poem") && !segments.isEmpty())
        return segments.first();
    // With no host, "verso:poem/spring-dawn" has the segments ["poem", "spring-dawn"] and yields
    // the second.
    if (segments.size() >= 2 && segments.first() == QLatin1String("poem"))
        return segments.at(1);
    return text;
}

std::pair<std::optional<QString>, std::optional<QString>>
DeepLinks::parseInitialWebAppRoute(const QUrl &baseAddress)
{
    const QStringList segments =
        baseAddress.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Only the first "app" counts: "/site/app/en/spring-dawn" gives ("en", "spring-dawn") and
    // "/app/en" gives ("en", none).
    const qsizetype app = segments.indexOf(QStringLiteral("app"));
    if (app < 0)
        return {std::nullopt, std::nullopt};
    // An index past the end reads as none rather than going out of range.
    auto at = [&](qsizetype i) -> std::optional<QString> {
        return i < segments.size() ? std::optional<QString>(segments.at(i)) : std::nullopt;
    };
    return {at(app + 1), at(app + 2)};
}

QUrl DeepLinks::applicationBaseAddress()
{
    // A desktop reader is not started from an address: taking the working directory for
    // one let any folder named "app" pick the interface locale. A route applies only when
    // an address is given explicitly.
    return QUrl();
}

std::pair<std::optional<QString>, std::optional<QString>> DeepLinks::parseInitialWebAppRoute()
{
    return parseInitialWebAppRoute(applicationBaseAddress());
}

std::optional<QString> DeepLinks::baseLanguageParameter(const QUrl &baseAddress)
{
    const QUrlQuery query(baseAddress);
    // Presence is tested first, so "?lang=" yields an empty text while a missing parameter yields
    // none.
    if (!query.hasQueryItem(QStringLiteral("lang")))
        return std::nullopt;
    return query.queryItemValue(QStringLiteral("lang"), QUrl::FullyDecoded);
}

std::optional<QString> DeepLinks::slugFromArguments(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        // Options such as "--verbose" or "-x" are never read as slugs.
        if (argument.startsWith(QLatin1Char('-')))
            continue;
        // Only the first argument that gives a non-empty slug is used; later ones are ignored.
        if (auto slug = _extractSlug(argument); slug && !slug->isEmpty())
            return slug;
    }
    return std::nullopt;
}

void DeepLinks::initDeepLinkListener(std::function<void(const QString &slug)> onSlug,
                                     BinaryMessenger *messenger)
{
    const MethodChannel channel(kChannel, messenger);
    channel.setMethodCallHandler([onSlug](const MethodCall &call) {
        if (call.method == QLatin1String("onDeepLink")) {
            const QVariant &argument = call.arguments;
            // A non-string argument becomes none, which _extractSlug maps to none. The call still
            // succeeds, but onSlug is not called.
            const std::optional<QString> raw = argument.typeId() == QMetaType::QString
                ? std::optional<QString>(argument.toString())
                : std::nullopt;
            if (auto slug = _extractSlug(raw); slug && !slug->isEmpty())
                onSlug(*slug);
            return MethodReply::success();
        }
        // Any other method on this shared channel is answered as not implemented.
        return MethodReply::notImplemented();
    });
    channel.invokeMethod(QStringLiteral("getInitialDeepLink"), QVariant(),
                         [onSlug](const MethodReply &reply) {
                             // An error, a missing peer or a non-string reply leaves onSlug
                             // uncalled.
                             if (!reply.isSuccess() || reply.value.typeId() != QMetaType::QString)
                                 return;
                             if (auto slug = _extractSlug(reply.value.toString());
                                 slug && !slug->isEmpty())
                                 onSlug(*slug);
                         });
}

} // namespace verso
