#pragma once
// LocaleItem: one interface locale as read from "assets/i18n/locales_30.json", with the
// interface texts of that locale. Immutable once read; copies are cheap (implicitly shared
// Qt containers). A default-constructed item equals the one read from an empty object.
#include <QByteArrayView>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace verso {

struct LocaleItem {
    QString code = QStringLiteral("zh-CN");
    QString slug = QStringLiteral("zh-cn");
    QString nativeName = QStringLiteral("简体中文");
    QString appName = QStringLiteral("Verso");
    QString flag = QStringLiteral("🌐");
    bool rtl = false;
    QString script = QStringLiteral("sc"); // "sc" or "tc": author and dynasty variant
    QString defaultPhonetic = QStringLiteral("pinyin"); // "pinyin", "bopomofo", "jyutping"
    bool defaultCangjie = false;
    QHash<QString, QString> ui;

    // ui[key] when the key is present (even when its text is empty), else fallback.
    QString t(const QString &key, const QString &fallback) const;

    // Reads one locale object. Missing or null keys take the defaults above; a present
    // text or "ui" value of the wrong type (including a non-string inside "ui") fails with
    // nothing and, when error is given, a one-line reason naming the key. The two flags are
    // on only for the JSON value true; any other value leaves them off.
    static std::optional<LocaleItem> fromJson(const QJsonObject &object, QString *error = nullptr);

    // Reads the locale list file: a JSON array of locale objects, in picker order. Fails on
    // malformed JSON, a non-array, a non-object element, any element fromJson rejects (the
    // reason names the element index and key) and on an empty list, since no active locale
    // can be chosen from it.
    static std::optional<QList<LocaleItem>> listFromJson(QByteArrayView json,
                                                         QString *error = nullptr);
};

using LocaleList = QList<LocaleItem>;

} // namespace verso

Q_DECLARE_TYPEINFO(verso::LocaleItem, Q_RELOCATABLE_TYPE);
