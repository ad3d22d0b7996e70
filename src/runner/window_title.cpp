#include "runner/window_title.h"

#include <QLocale>

namespace verso {

QString windowTitleForLanguage(const QString &languageTag)
{
    if (languageTag.isEmpty())
        return QStringLiteral("Verso");
    // QLocale fills in the likely territory when a tag has none ("zh-Hant" is Taiwan,
    // "zh" is China), so script-only tags land on the matching form of the name.
    const QLocale locale(languageTag);
    switch (locale.language()) {
    case QLocale::Chinese:
        switch (locale.territory()) {
        case QLocale::Taiwan:
        case QLocale::HongKong:
        case QLocale::Macau:
            return QStringLiteral("墨韻軒");
        default:
            return QStringLiteral("墨韵轩");
        }
    case QLocale::Japanese:
        return QStringLiteral("墨韻軒");
    case QLocale::Korean:
        return QStringLiteral("묵운헌");
    default:
        return QStringLiteral("Verso");
    }
}

QString windowTitleForLanguages(const QStringList &uiLanguages)
{
    return windowTitleForLanguage(uiLanguages.value(0));
}

} // namespace verso
