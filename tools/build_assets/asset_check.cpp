/*
 * Each check parses a written asset with the project's own readers and returns false, with the
 * path prefixed to the reason, when the parse fails. The corpus goes through
 * PoemCorpus::parseFile. The lexicon and locale files are first read whole through readAll, which
 * writes its own message when the file cannot be opened, and are then given to
 * CharLexicon::fromJson and LocaleItem::listFromJson. error is written only on failure and is
 * dereferenced without a check, so it must not be null.
 */
#include "asset_check.h"

#include "core/models/char_lexicon.h"
#include "core/models/locale_item.h"
#include "core/models/poem_corpus.h"

#include <QFile>

namespace verso::tools {

namespace {

// Only a failed open is an error here. An empty file comes back as empty bytes and is left for the
// parser to judge.
std::optional<QByteArray> readAll(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + path;
        return std::nullopt;
    }
    return f.readAll();
}

} // namespace

bool checkCorpusFile(const QString &path, QString *error)
{
    const CorpusReadResult result = PoemCorpus::parseFile(path);
    if (!result.ok()) {
        *error = path + QStringLiteral(": ") + result.error;
        return false;
    }
    return true;
}

bool checkLexiconFile(const QString &path, QString *error)
{
    const auto bytes = readAll(path, error);
    if (!bytes)
        return false;
    QString reason;
    if (!CharLexicon::fromJson(QByteArrayView(*bytes), &reason)) {
        *error = path + QStringLiteral(": ") + reason;
        return false;
    }
    return true;
}

bool checkLocalesFile(const QString &path, QString *error)
{
    const auto bytes = readAll(path, error);
    if (!bytes)
        return false;
    QString reason;
    if (!LocaleItem::listFromJson(QByteArrayView(*bytes), &reason)) {
        *error = path + QStringLiteral(": ") + reason;
        return false;
    }
    return true;
}

} // namespace verso::tools
