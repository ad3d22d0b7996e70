/*
 * Checks a remote manifest and, when needed, downloads and installs a new poem corpus.
 * checkAndUpdate fetches the manifest with HttpGet, reads it with readManifest, and then does one
 * of three things: nothing, record the bundled corpus as the remote version, or call download.
 * download fetches the corpus and hands the text to _parsePoemsInBackground on a worker. Every
 * network continuation runs on the application object's thread, so the preferences and the cache
 * file are written there. The request limits live in one shared store that setLimits replaces, and
 * loadCachedPoems reads and parses the cache file on a worker.
 */
#include "core/services/corpus_ota_service.h"

#include "core/models/poem_corpus.h"
#include "core/platform/bounded_file.h"
#include "core/platform/http_get.h"
#include "core/platform/known_folders.h"
#include "core/services/prefs_service.h"
#include "core/services/service_endpoints.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <cstdio>
#include <simdjson.h>

Q_LOGGING_CATEGORY(lcOta, "verso.ota")

namespace verso {

namespace {

const QString &kVersionKey = LocalPrefs::kCorpusOtaVersion;
const QString kBundled = QStringLiteral("bundled");

// A function-local static shared by every request. Each request reads it when it starts, so
// setLimits only affects requests made afterwards.
CorpusOtaService::Limits &limitsStore()
{
    static CorpusOtaService::Limits limits;
    return limits;
}

// Continuations hop back to the application's thread: the store and the files are
// touched there only.
QObject *uiContext()
{
    // A continuation given this context runs on the thread that owns the application object,
    // whichever thread finished the request.
    return QCoreApplication::instance();
}

QString orBundled(const QString &version)
{
    // An empty string means no version was ever recorded, and it reads as "bundled".
    return version.isEmpty() ? kBundled : version;
}

// Failures always report "bundled", whatever version is saved, unlike the HTTP-status results,
// which keep the saved version through orBundled.
CorpusOtaResult failure(const QString &why)
{
    qCDebug(lcOta) << "corpus update check failed:" << why;
    return {false, kBundled, std::nullopt, why};
}

QString savedVersion()
{
    return LocalPrefs::getText(kVersionKey).value_or(QString());
}


// The cache file exists and holds more than 100 characters. A UTF-8 character takes at
// most 4 bytes, so only short files need reading and counting. Safe on any thread.
bool cachedCorpusAcceptable(const QString &path)
{
    // Only a regular file within the corpus limit: opening a FIFO would wait on it.
    QString why;
    const std::optional<qint64> size =
        BoundedFile::regularFileSize(path, verso::limits::kMaxCorpusBytes, &why);
    if (!size) {
        if (QFileInfo::exists(path))
            qCDebug(lcOta) << "ignoring the cached corpus:" << why;
        return false;
    }
    // A character takes at most 4 bytes, so a file over 400 bytes must hold at least 101
    // characters and is accepted without being read.
    if (*size > 4 * CorpusOtaService::kMinimumCacheCharacters)
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only files of 400 bytes or less get here, so reading 401 bytes takes the whole file. For
    // example, 300 bytes of 3-byte characters gives 100 characters, which is not more than 100, so
    // the file is rejected.
    return QString::fromUtf8(file.read(4 * CorpusOtaService::kMinimumCacheCharacters + 1)).size()
           > CorpusOtaService::kMinimumCacheCharacters;
}

// saved is the version recorded before this check, and remoteVersion is the manifest's version,
// possibly empty.
QFuture<CorpusOtaResult> download(const QString &saved, const QString &remoteVersion)
{
    return HttpGet::get(ServiceEndpoints::corpusUrl(), limitsStore().download,
                        limitsStore().downloadBytes)
        .then(uiContext(), [saved, remoteVersion](HttpResponse response) -> QFuture<CorpusOtaResult> {
            if (!response.error.isEmpty())
                return QtFuture::makeReadyFuture(failure(response.error));
            // A 200 response shorter than 1000 bytes also lands here. For example, a 500-byte body
            // gives "Download HTTP 200" and keeps the saved version.
            if (response.status != 200 || response.body.size() < CorpusOtaService::kMinimumDownloadBytes)
                return QtFuture::makeReadyFuture(CorpusOtaResult{false, orBundled(saved), std::nullopt,
                                             QStringLiteral("Download HTTP %1").arg(response.status)});
            // The body is captured by both continuations so the exact downloaded bytes can be
            // written to the cache once they have parsed.
            const QByteArray text = response.body;
            return CorpusOtaService::_parsePoemsInBackground(text).then(
                uiContext(), [saved, remoteVersion, text](CorpusParseOutcome outcome) {
                    if (!outcome.error.isEmpty())
                        return failure(outcome.error);
                    // Text that parses to no poems is not an error, but the cache and the saved
                    // version are left as they were.
                    if (outcome.poems.isEmpty())
                        return CorpusOtaResult{false, orBundled(saved), std::nullopt, std::nullopt};
                    // The cache is written before the version key is set, and the result reports
                    // an update whatever this call returns.
                    CorpusOtaService::writeCachedCorpusJsonImpl(text);
                    if (!remoteVersion.isEmpty())
                        LocalPrefs::setText(kVersionKey, remoteVersion);
                    // When the manifest carried no version, the result is labelled "ota" and no
                    // version is saved.
                    return CorpusOtaResult{true,
                                           remoteVersion.isEmpty() ? QStringLiteral("ota") : remoteVersion,
                                           std::move(outcome.poems), std::nullopt};
                });
        })
        .unwrap();
}

} // namespace

// error must point to a string: it is written on every failure path without a null check.
std::optional<CorpusManifest> CorpusOtaService::readManifest(const QByteArray &body,
                                                            qint64 currentCount, QString *error)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("manifest: ") + parseError.errorString();
        return std::nullopt;
    }
    if (!document.isObject()) {
        *error = QStringLiteral("manifest: not a JSON object");
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    // count starts as the caller's count, so a manifest without "count" always agrees with it.
    CorpusManifest manifest{QString(), currentCount};
    const QJsonValue version = object.value(QLatin1String("version"));
    if (version.isString())
        manifest.version = version.toString();
    else if (!version.isUndefined() && !version.isNull()) {
        *error = QStringLiteral("manifest: \"version\" is not a string");
        return std::nullopt;
    }
    // A fraction is truncated toward zero. For example, 42.9 becomes 42 and -3.5 becomes -3.
    const QJsonValue count = object.value(QLatin1String("count"));
    // The range check keeps the cast defined; no real manifest counts 2^53 poems.
    if (count.isDouble() && std::isfinite(count.toDouble()) && std::abs(count.toDouble()) < 9.0e15)
        manifest.count = qint64(std::trunc(count.toDouble()));
    else if (!count.isUndefined() && !count.isNull()) {
        *error = QStringLiteral("manifest: \"count\" is not a number");
        return std::nullopt;
    }
    return manifest;
}

QFuture<CorpusOtaResult> CorpusOtaService::checkAndUpdate(qsizetype currentCount, bool force)
{
    const QString saved = savedVersion();
    // The onFailed at the end of the chain turns an exception thrown anywhere in it into a failure
    // result, so the future never ends in an exception.
    return HttpGet::get(ServiceEndpoints::corpusManifestUrl(), limitsStore().manifest,
                        limitsStore().manifestBytes)
        .then(uiContext(),
              [saved, currentCount, force](HttpResponse response) -> QFuture<CorpusOtaResult> {
                  if (!response.error.isEmpty())
                      return QtFuture::makeReadyFuture(failure(response.error));
                  if (response.status != 200)
                      return QtFuture::makeReadyFuture(CorpusOtaResult{false, orBundled(saved), std::nullopt,
                                                   QStringLiteral("HTTP %1").arg(response.status)});
                  QString error;
                  const auto manifest = CorpusOtaService::readManifest(response.body, currentCount, &error);
                  if (!manifest)
                      return QtFuture::makeReadyFuture(failure(error));

                  const QString &remote = manifest->version;
                  const bool countsAgree = manifest->count == currentCount;
                  // For example, with saved "v3", a manifest "v3" and matching counts, an unforced
                  // check returns version "v3" with no download.
                  if (!force && !remote.isEmpty() && remote == saved && countsAgree)
                      return QtFuture::makeReadyFuture(CorpusOtaResult{false, remote, std::nullopt, std::nullopt});
                  // This downloads when forced, when the counts differ, or when a download was
                  // installed before and the versions differ or the remote one is empty.
                  if (force || !saved.isEmpty() || !countsAgree)
                      return download(saved, remote);
                  // Nothing downloaded yet and the counts agree: the bundled corpus is that version.
                  if (!remote.isEmpty())
                      LocalPrefs::setText(kVersionKey, remote);
                  // The version is recorded only when the manifest named one, so a later check
                  // with the same version and count stops at the early return.
                  return QtFuture::makeReadyFuture(CorpusOtaResult{false, orBundled(remote), std::nullopt, std::nullopt});
              })
        .unwrap()
        .onFailed(uiContext(), [] { return failure(QStringLiteral("unexpected failure")); });
}

// The path is built on the calling thread and captured by value; the worker only touches the file.
QFuture<std::optional<PoemList>> CorpusOtaService::loadCachedPoems()
{
    // Reading and parsing both run on the worker: a full corpus is hundreds of megabytes.
    return QtConcurrent::run([path = _otaFile()]() -> std::optional<PoemList> {
        if (!cachedCorpusAcceptable(path))
            return std::nullopt;
        CorpusReadResult read = PoemCorpus::parseFile(path);
        if (!read.ok()) {
            qCDebug(lcOta) << "ignoring the cached corpus:" << read.error;
            return std::nullopt;
        }
        return std::move(read.poems);
    });
}

QFuture<QString> CorpusOtaService::getSavedVersion()
{
    return QtFuture::makeReadyFuture(orBundled(savedVersion()));
}

QString CorpusOtaService::_otaFile()
{
    return KnownFolders::documents() + QStringLiteral("/verso_poems_corpus_ota.json");
}

// Acceptability and the bounded read are two separate looks at the file, so the read reports its
// own error if the file changes in between.
std::optional<QByteArray> CorpusOtaService::readCachedCorpusJsonImpl()
{
    const QString path = _otaFile();
    if (!cachedCorpusAcceptable(path))
        return std::nullopt;
    BoundedRead file = BoundedFile::read(path, verso::limits::kMaxCorpusBytes);
    if (!file.bytes) {
        qCDebug(lcOta) << "ignoring the cached corpus:" << file.error;
        return std::nullopt;
    }
    return std::move(*file.bytes);
}

bool CorpusOtaService::writeCachedCorpusJsonImpl(const QByteArray &text)
{
    const QString path = _otaFile();
    // A failure here is not checked separately; it shows up when the temporary file fails to open.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString temporary = path + QStringLiteral(".tmp");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(text) != text.size() || !file.flush()) {
        // Removes the partly written temporary file so that it cannot be taken for a cache.
        file.remove();
        qCDebug(lcOta) << "could not write the corpus cache" << temporary;
        return false;
    }
    // The file is closed before the rename so the rename sees all the written bytes.
    file.close();
    // std::rename replaces the old cache in one step on POSIX, so a reader sees the old
    // text or the new one, never a gap. Where it refuses to replace, fall back.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0)
        return true;
    // On this path the old cache is removed first. If the Qt rename then fails, the temporary file
    // is removed too and no cache file remains.
    QFile::remove(path);
    if (!QFile::rename(temporary, path)) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

QFuture<CorpusParseOutcome> CorpusOtaService::_parsePoemsInBackground(QByteArray text)
{
    // The text is moved into the worker lambda, so the worker owns its own handle to the bytes.
    return QtConcurrent::run([text = std::move(text)]() {
        // Invalid UTF-8 is rejected here, before PoemCorpus::parse sees the text.
        if (!simdjson::validate_utf8(text.constData(), size_t(text.size())))
            return CorpusParseOutcome{{}, QStringLiteral("corpus is not valid UTF-8")};
        CorpusReadResult read = PoemCorpus::parse(text);
        if (!read.ok())
            return CorpusParseOutcome{{}, read.error};
        return CorpusParseOutcome{std::move(read.poems), QString()};
    });
}

void CorpusOtaService::setLimits(Limits limits)
{
    limitsStore() = limits;
}

CorpusOtaService::Limits CorpusOtaService::limits()
{
    return limitsStore();
}

} // namespace verso
