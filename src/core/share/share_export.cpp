/*
 * Turns a rendered poster into a saved file and status texts. sharePixelRatio picks the render
 * scale from the poster's logical height, and shareFileName builds a name from sanitised slugs.
 * saveSharePng writes the PNG bytes into a share folder beneath the given documents folder.
 * Failures come back as text in ShareSaveResult, ready for shareExportErrorStatus; success gives
 * the native path for shareSavedStatus.
 */
#include "core/share/share_export.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace verso {

double sharePixelRatio(double logicalHeight)
{
    // The first branch applies only when h > 3333.3. Examples: h = 5000 gives 10000 / 5000 = 2.0;
    // h = 10000 gives 1.0, raised to 1.2; h = 2000 falls through to 2.0; h = 800 gives 3.0.
    if (3 * logicalHeight > 10000)
        return std::clamp(10000 / logicalHeight, 1.2, 2.5);
    return logicalHeight > 1200 ? 2.0 : 3.0;
}

QString shareSafeSlug(const QString &slug)
{
    QString safe;
    safe.reserve(slug.size());
    // Iterating code points makes a surrogate pair produce one "_" rather than two.
    for (char32_t c : slug.toUcs4()) {
        const bool keep = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')
                          || (c >= U'0' && c <= U'9') || c == U'-' || c == U'_';
        // The char16_t cast loses nothing because only ASCII code points are kept.
        safe.append(keep ? QChar(char16_t(c)) : QChar(u'_'));
    }
    return safe;
}

QString shareFileName(const QString &poemSlug, const QString &localeSlug, bool longPoem,
                      SharePlatformPreset preset)
{
    const QString kind = longPoem ? QStringLiteral("scroll") : sharePresetValueName(preset);
    return QLatin1String("Verso_") + shareSafeSlug(poemSlug) + QLatin1Char('_')
           + shareSafeSlug(localeSlug) + QLatin1Char('_') + kind + QLatin1String(".png");
}

QString shareFolderPath(const QString &documentsFolder)
{
    return QDir(documentsFolder).filePath(QStringLiteral("Verso_Shares"));
}

ShareSaveResult saveSharePng(const QByteArray &png, const QString &fileName,
                             const QString &documentsFolder)
{
    // Separators and dot names are refused so that the joined path cannot leave the share folder.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/'))
        || fileName.contains(QLatin1Char('\\')) || fileName == QLatin1String(".")
        || fileName == QLatin1String(".."))
        return {{}, QStringLiteral("not a plain file name: ") + fileName};
    if (documentsFolder.isEmpty())
        return {{}, QStringLiteral("no documents folder")};
    const QString folder = shareFolderPath(documentsFolder);
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return {{}, QStringLiteral("cannot create the folder ") + QDir::toNativeSeparators(folder)};
    const QString path = QDir(folder).filePath(fileName);
    // QSaveFile writes to a temporary file, and returning before commit() discards it, so a failed
    // save leaves any existing file of that name as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {{}, QStringLiteral("cannot write ") + QDir::toNativeSeparators(path) + QStringLiteral(": ")
                        + file.errorString()};
    // A short write counts as a failure just like a failed flush or rename.
    if (file.write(png) != png.size() || !file.flush() || !file.commit())
        return {{}, QStringLiteral("cannot write ") + QDir::toNativeSeparators(path) + QStringLiteral(": ")
                        + file.errorString()};
    return {QDir::toNativeSeparators(path), {}};
}

QString shareSavedStatus(const QString &filePath)
{
    return QStringLiteral("已保存至本地并调用系统分享：") + filePath;
}

QString shareExportErrorStatus(const QString &description)
{
    return QStringLiteral("Export error: ") + description;
}

QString shareText(const QString &title, const QString &appName, const QString &url)
{
    return title + QStringLiteral(" · ") + appName + QStringLiteral(" (") + url + QLatin1Char(')');
}

} // namespace verso
