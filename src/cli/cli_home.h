#pragma once
// Locale lookup shared by the reading commands of verso-cli.
#include "core/models/locale_item.h"

#include <optional>

namespace verso::cli {

// The entry whose code equals `code`, else whose code or slug equals it ignoring case.
std::optional<LocaleItem> findLocale(const LocaleList &locales, const QString &code);

} // namespace verso::cli
