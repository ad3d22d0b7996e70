#include "asset_check.h"

#include <QFile>
#include <QJsonDocument>

namespace verso::tools {

namespace {

bool parses(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + path;
        return false;
    }
    QJsonParseError e;
    if (QJsonDocument::fromJson(f.readAll(), &e).isNull()) {
        *error = path + QStringLiteral(": ") + e.errorString();
        return false;
    }
    return true;
}

} // namespace

bool checkCorpusFile(const QString &path, QString *error) { return parses(path, error); }
bool checkLexiconFile(const QString &path, QString *error) { return parses(path, error); }
bool checkLocalesFile(const QString &path, QString *error) { return parses(path, error); }

} // namespace verso::tools
