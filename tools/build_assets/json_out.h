#pragma once
// Small helpers that write JSON with a fixed key order and one record per line, so the
// committed files diff well and are byte-for-byte reproducible.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace verso::tools {

inline QByteArray jsonString(const QString &s)
{
    const QByteArray array = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

inline QByteArray jsonStrings(const QStringList &list)
{
    return QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact);
}

// An object whose members keep the order they were added in.
class OrderedObject {
public:
    OrderedObject &add(const QString &key, const QByteArray &jsonValue)
    {
        _members.append({key, jsonValue});
        return *this;
    }
    OrderedObject &addString(const QString &key, const QString &value)
    {
        return add(key, jsonString(value));
    }
    OrderedObject &addBool(const QString &key, bool value)
    {
        return add(key, value ? QByteArrayLiteral("true") : QByteArrayLiteral("false"));
    }
    QByteArray toJson() const
    {
        QByteArray out = "{";
        for (qsizetype i = 0; i < _members.size(); ++i) {
            if (i)
                out += ',';
            out += jsonString(_members[i].first) + ':' + _members[i].second;
        }
        return out + '}';
    }

private:
    QList<QPair<QString, QByteArray>> _members;
};

} // namespace verso::tools
