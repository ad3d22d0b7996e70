#pragma once
// The share dialog's own string table: nine keys ("copy", "copied", "save", "scan",
// "t0" ... "t4") for each locale code that has a map. Lookup falls back to English, then
// to the key itself. Codes are compared exactly. Pure and thread-safe.
#include <QString>
#include <QStringList>

namespace verso {

class ShareI18n {
public:
    static QString t(const QString &code, const QString &key);
    // The codes with a map of their own, in table order.
    static QStringList locales();
    // The nine keys, in table order.
    static QStringList keys();
};

} // namespace verso
