#include "cli/cli_locales.h"

#include "cli/command.h"
#include "core/platform/asset_bundle.h"

#include <QFile>

namespace verso::cli {

std::optional<LocaleList> loadLocaleList(const Options &options, QString *error)
{
    QByteArray json;
    const QString file = options.value(QStringLiteral("locales"));
    if (options.has(QStringLiteral("locales"))) {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read locale list \"%1\"").arg(file);
            return std::nullopt;
        }
        json = in.readAll();
    } else {
        const auto asset = AssetBundle::read(QStringLiteral("assets/i18n/locales_30.json"));
        if (!asset) {
            *error = QStringLiteral("built-in locale list is missing");
            return std::nullopt;
        }
        json = *asset;
    }
    QString reason;
    auto locales = LocaleItem::listFromJson(json, &reason);
    if (!locales)
        *error = QStringLiteral("bad locale list: %1").arg(reason);
    return locales;
}

} // namespace verso::cli
