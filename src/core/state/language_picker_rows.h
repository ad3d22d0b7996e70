#pragma once
// The rows of the language picker for a search text: the follow-system entry and the
// locales that match, in list order. Pure.
#include "core/models/locale_item.h"

#include <QList>
#include <QString>

namespace verso {

// The row standing for "follow the system language".
inline constexpr int kFollowSystemRow = -1;

// With a blank search text (after trimming): the follow-system row, then every locale
// index in order. Otherwise the indexes of the locales whose native name, code or app
// name contains the trimmed, lower-cased text ignoring case; no follow-system row.
QList<int> languagePickerRows(const LocaleList &locales, const QString &searchText);

// Whether a row carries the check: the follow-system row while following the system,
// otherwise the locale whose code is the active one (never while following the system).
bool isCheckedLanguageRow(const LocaleList &locales, int row, const QString &activeCode,
                          bool followSystem);

} // namespace verso
