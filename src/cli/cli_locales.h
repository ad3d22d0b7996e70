#pragma once
// The locale list for verso-cli commands: the file given with "--locales FILE", else the
// built-in "assets/i18n/locales_30.json".
#include "core/models/locale_item.h"

#include <QString>

namespace verso::cli {

class Options;

// The list, or nothing with a one-line reason in `error`.
std::optional<LocaleList> loadLocaleList(const Options &options, QString *error);

} // namespace verso::cli
