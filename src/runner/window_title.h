#pragma once
// The main window's initial title in the user's interface language: the reader's name
// in Traditional or Simplified Chinese, Japanese or Korean, else "Verso".
#include <QString>
#include <QStringList>

namespace verso {

// The title for one BCP 47 language tag such as "zh-HK" or "de-DE". Chinese for Taiwan,
// Hong Kong or Macau and Japanese give the Traditional name, other Chinese the
// Simplified one, Korean the Hangul one; anything else (including "") gives "Verso".
QString windowTitleForLanguage(const QString &languageTag);

// The title for the first of the user's interface languages (QLocale::uiLanguages order).
QString windowTitleForLanguages(const QStringList &uiLanguages);

} // namespace verso
