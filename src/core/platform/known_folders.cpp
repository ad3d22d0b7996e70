/*
 * Resolves the application data and documents folders, letting a non-empty VERSO_HOME_ROOT replace
 * the platform's standard location for each.
 */
#include "core/platform/known_folders.h"

#include <QStandardPaths>

namespace verso {

namespace {
// An unset or empty variable gives an empty string, which callers read as no override; otherwise
// root and name are joined with a slash, so root "/tmp/t" gives "/tmp/t/appdata".
QString underRoot(const char *name)
{
    const QString root = qEnvironmentVariable("VERSO_HOME_ROOT");
    return root.isEmpty() ? QString() : root + QLatin1Char('/') + QLatin1String(name);
}
} // namespace

QString KnownFolders::applicationData()
{
    const QString rooted = underRoot("appdata");
    if (!rooted.isEmpty())
        return rooted;
    // When Qt reports no app-specific location, the generic data folder plus "/verso" is used
    // instead.
    QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (path.isEmpty())
        path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
               + QStringLiteral("/verso");
    return path;
}

QString KnownFolders::documents()
{
    const QString rooted = underRoot("documents");
    if (!rooted.isEmpty())
        return rooted;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace verso
