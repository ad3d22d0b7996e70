/*
 * Turns a search text into picker rows and decides which row carries the check. Rows are locale
 * indexes plus kFollowSystemRow. isCheckedLanguageRow reads those same row values, so the two must
 * be used together.
 */
#include "core/state/language_picker_rows.h"

namespace verso {

QList<int> languagePickerRows(const LocaleList &locales, const QString &searchText)
{
    // Both sides are lower-cased, so matching ignores case. A search of only whitespace counts as
    // blank and lists everything.
    const QString query = searchText.trimmed().toLower();
    QList<int> rows;
    if (query.isEmpty()) {
        rows.reserve(locales.size() + 1);
        rows.append(kFollowSystemRow);
        for (int i = 0; i < int(locales.size()); ++i)
            rows.append(i);
        return rows;
    }
    for (int i = 0; i < int(locales.size()); ++i) {
        const LocaleItem &item = locales.at(i);
        if (item.nativeName.toLower().contains(query) || item.code.toLower().contains(query)
            || item.appName.toLower().contains(query))
            rows.append(i);
    }
    return rows;
}

bool isCheckedLanguageRow(const LocaleList &locales, int row, const QString &activeCode,
                          bool followSystem)
{
    if (row == kFollowSystemRow)
        return followSystem;
    // Rows out of range are never checked. While following the system, only the follow-system row
    // is checked.
    if (followSystem || row < 0 || row >= int(locales.size()))
        return false;
    return locales.at(row).code == activeCode;
}

} // namespace verso
