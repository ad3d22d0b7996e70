/*
 * Looks a locale up in two passes, so an exact code match wins over a case-insensitive code or
 * slug match that appears earlier in the list.
 */
#include "cli/cli_home.h"

namespace verso::cli {

std::optional<LocaleItem> findLocale(const LocaleList &locales, const QString &code)
{
    for (const LocaleItem &item : locales)
        if (item.code == code)
            return item;
    for (const LocaleItem &item : locales)
        if (item.code.compare(code, Qt::CaseInsensitive) == 0
            || item.slug.compare(code, Qt::CaseInsensitive) == 0)
            return item;
    return std::nullopt;
}

} // namespace verso::cli
