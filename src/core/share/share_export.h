#pragma once
// Saving a rendered poster: the pixel ratio it is rendered at, its file name, the share
// folder under the documents folder and the status texts the dialog shows afterwards.
#include "core/share/share_template.h"

#include <QByteArray>
#include <QString>

namespace verso {

// Logical height h -> pixel ratio: 10000 / h clamped to [1.2, 2.5] when 3h > 10000;
// otherwise 2 when h > 1200, else 3. Keeps a tall scroll near 10000 device pixels.
double sharePixelRatio(double logicalHeight);

// Every code point other than an ASCII letter, digit, "-" or "_" becomes "_".
QString shareSafeSlug(const QString &slug);
// "Verso_<poem>_<locale>_<scroll|preset value name>.png" with both slugs made safe.
QString shareFileName(const QString &poemSlug, const QString &localeSlug, bool longPoem,
                      SharePlatformPreset preset);

// "<documents>/Verso_Shares", joined with the platform's separator.
QString shareFolderPath(const QString &documentsFolder);

struct ShareSaveResult {
    QString filePath; // set on success
    QString error;    // set on failure: a short description of what went wrong
    bool ok() const { return error.isEmpty(); }
};
// Creates the share folder when missing and writes the bytes to <folder>/<fileName>
// (replacing a file of that name) under a temporary name, flushed, then renamed. A file
// name that is not a single plain name is refused. Safe to call from a worker thread.
ShareSaveResult saveSharePng(const QByteArray &png, const QString &fileName,
                             const QString &documentsFolder);

// "已保存至本地并调用系统分享：<path>" (the same in every locale).
QString shareSavedStatus(const QString &filePath);
// "Export error: <description>".
QString shareExportErrorStatus(const QString &description);
// The text handed to the share facility: "<title> · <appName> (<url>)".
QString shareText(const QString &title, const QString &appName, const QString &url);

} // namespace verso
