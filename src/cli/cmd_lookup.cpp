// verso-cli lookup CHAR [--lexicon FILE]: the annotation the reading view shows for one
// character, from the built-in lexicon unless a file is given.
#include "cli/command.h"
#include "core/models/char_lexicon.h"
#include "core/models/input_limits.h"
#include "core/platform/asset_bundle.h"
#include "core/platform/bounded_file.h"

#include <QJsonObject>

namespace {

// The annotation is printed with exit 0 even when the character is not annotated; isAnnotated
// tells those answers apart.
int lookup(const QStringList &args)
{
    using namespace verso;
    const cli::Options options(args);
    if (const QStringList unknown = options.unknown({QStringLiteral("lexicon")});
        !unknown.isEmpty())
        return cli::fail(QStringLiteral("lookup: unknown option --%1").arg(unknown.first()));
    if (options.positional().size() != 1)
        return cli::fail(QStringLiteral("lookup: expected one CHAR"));

    QByteArray bytes;
    if (options.has(QStringLiteral("lexicon"))) {
        const QString path = options.value(QStringLiteral("lexicon"));
        // A lexicon file is read with the same size cap as the built-in one; on failure bytes is
        // empty and error holds the reason printed.
        BoundedRead file = BoundedFile::read(path, verso::limits::kMaxLexiconBytes);
        if (!file.bytes)
            return cli::fail(QStringLiteral("lookup: cannot read %1: %2").arg(path, file.error));
        bytes = std::move(*file.bytes);
    } else {
        const auto asset = AssetBundle::read(QStringLiteral("assets/data/char_lexicon.json"),
                                             verso::limits::kMaxLexiconBytes);
        // The built-in lexicon is used only when no --lexicon option is given, so a bad file never
        // falls back to it.
        if (!asset)
            return cli::fail(QStringLiteral("lookup: the built-in lexicon is missing"));
        bytes = *asset;
    }
    QString error;
    // A parse failure fills error, which is printed after the "lookup: " prefix.
    const std::optional<CharLexicon> lexicon = CharLexicon::fromJson(bytes, &error);
    if (!lexicon)
        return cli::fail(QStringLiteral("lookup: ") + error);

    // The single positional is passed to lookup unchanged.
    const CharAnnotation a = lexicon->lookup(options.positional().first());
    cli::printJson(QJsonObject{
        {QStringLiteral("char"), a.character},
        {QStringLiteral("pinyin"), a.pinyin},
        {QStringLiteral("bopomofo"), a.bopomofo},
        {QStringLiteral("jyutping"), a.jyutping},
        {QStringLiteral("cangjie"), a.cangjie},
        {QStringLiteral("quick"), a.quick},
        {QStringLiteral("definition"), a.definition},
        {QStringLiteral("isAnnotated"), a.isAnnotated()},
    });
    return 0;
}

} // namespace

VERSO_CLI_COMMAND("lookup", "CHAR [--lexicon FILE]  the annotation of one character", lookup);
