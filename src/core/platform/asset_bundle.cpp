/*
 * Maps asset paths to files under one data folder and reads them whole. The folder is resolved on
 * every call, so a change to the environment variable or to setDataDir applies to the next lookup.
 */
#include "core/platform/asset_bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>

namespace verso {

namespace {
// Set on the main thread at start-up, read from loader threads.
QMutex dataDirMutex;
// A function-local static created on first use; every access holds dataDirMutex.
QString &configuredDataDir()
{
    static QString directory;
    return directory;
}
} // namespace

void AssetBundle::setDataDir(const QString &directory)
{
    const QMutexLocker lock(&dataDirMutex);
    configuredDataDir() = directory;
}

QString AssetBundle::dataDir()
{
    const QString overridden = qEnvironmentVariable("VERSO_DATA_DIR");
    if (!overridden.isEmpty())
        return QDir::cleanPath(overridden);
    {
        const QMutexLocker lock(&dataDirMutex);
        if (!configuredDataDir().isEmpty())
            return QDir::cleanPath(configuredDataDir());
    }
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/data"));
}

QString AssetBundle::filePath(const QString &assetPath)
{
    if (assetPath.isEmpty() || QDir::isAbsolutePath(assetPath))
        return {};
    // cleanPath folds inner "..": "assets/x/../y" becomes "assets/y" and is kept, while
    // "assets/../../x" becomes "../x" and is refused.
    const QString cleaned = QDir::cleanPath(assetPath);
    if (cleaned.startsWith(QLatin1String("..")) || cleaned.contains(QLatin1String("/../")))
        return {};
    return dataDir() + QLatin1Char('/') + cleaned;
}

std::optional<QByteArray> AssetBundle::read(const QString &assetPath)
{
    const QString path = filePath(assetPath);
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // No size limit applies here; the whole file is read into memory.
    return file.readAll();
}

} // namespace verso
