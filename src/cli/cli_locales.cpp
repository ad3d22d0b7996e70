/*
 * Gets the locale list bytes from the --locales file or from the bundled asset, both capped at
 * kMaxLocaleListBytes. It then parses them with LocaleItem::listFromJson. Each failure becomes a
 * one-line error and an empty optional.
 */
#include "cli/cli_locales.h"

#include "cli/command.h"
#include "core/models/input_limits.h"
#include "core/platform/asset_bundle.h"
#include "core/platform/bounded_file.h"

namespace verso::cli {

std::optional<LocaleList> loadLocaleList(const Options &options, QString *error)
{
    QByteArray json;
    const QString file = options.value(QStringLiteral("locales"));
    // The source is chosen by whether the option is present, so "--locales" with an empty value
    // still goes to BoundedFile.
    if (options.has(QStringLiteral("locales"))) {
        BoundedRead in = BoundedFile::read(file, verso::limits::kMaxLocaleListBytes);
        if (!in.bytes) {
            *error = QStringLiteral("cannot read locale list \"%1\": %2").arg(file, in.error);
            return std::nullopt;
        }
        json = std::move(*in.bytes);
    } else {
        const auto asset = AssetBundle::read(QStringLiteral("assets/i18n/locales_30.json"),
                                             verso::limits::kMaxLocaleListBytes);
        if (!asset) {
            *error = QStringLiteral("built-in locale list is missing");
            return std::nullopt;
        }
        // Copied, because the asset optional is const.
        json = *asset;
    }
    QString reason;
    auto locales = LocaleItem::listFromJson(json, &reason);
    if (!locales)
        *error = QStringLiteral("bad locale list: %1").arg(reason);
    return locales;
}

} // namespace verso::cli
