/*
 * Serves static HTML pages for poems at paths of the form /<locale slug>/poems/<poem slug>.
 * PoemPageSite::serve parses the path with parsePoemPagePath. Under its mutex it then loads the
 * locale list, the character lexicon and the corpus, and copies out the one poem, locale and
 * lexicon it needs. With the lock released it merges any notes file for that poem and language and
 * renders the page with poemPageHtml. Unknown paths, languages and poems get 404; data that cannot
 * be read gets 503 with the reason as the body.
 */
#include "poem_page.h"

#include "notes_store.h"
#include "text_checks.h"

#include "core/models/poem_corpus.h"
#include "core/models/poem_readings.h"
#include "core/services/i18n_extra.h"
#include "core/services/service_endpoints.h"
#include "core/services/tts/poem_spoken_text.h"
#include "core/services/tts/verso_tts_service.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace verso::service {

namespace {

// Replaces the five HTML-special characters with entities, so the result can sit in element text
// and in double- or single-quoted attributes; the reserve adds one eighth for the longer entities.
QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

// Paragraphs from blank-line separated text; single line breaks stay as <br>.
QString paragraphs(const QString &text)
{
    QString out;
    // Splitting on "\n\n" means "a\n\n\nb" gives "a" and "\nb"; trimming turns the second into
    // "b", and parts that are only whitespace produce no paragraph.
    const QStringList parts = text.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            out += QLatin1String("<p>") + escaped(trimmed).replace(QLatin1Char('\n'), QLatin1String("<br>"))
                   + QLatin1String("</p>\n");
    }
    return out;
}

// The recitation voice for the poem's own text: the locale's Chinese variant, else
// Mandarin (the poem is Chinese whatever the interface language).
QString speechLanguageFor(const LocaleItem &locale)
{
    // For example "zh-TW" is kept as it is, while "fr" or "en" gives "zh-CN".
    return locale.code.startsWith(QLatin1String("zh")) ? locale.code : QStringLiteral("zh-CN");
}

constexpr const char *kStyle =
    "body{margin:0;background:#f9f5ec;color:#1e1c1a;font-family:'Noto Serif CJK SC','Noto Sans CJK SC',serif}"
    "main{max-width:680px;margin:0 auto;padding:32px 20px 48px}"
    "h1{font-size:28px;text-align:center;letter-spacing:1px;margin:8px 0 4px}"
    ".byline{text-align:center;color:#6e655b;margin:0 0 24px}"
    ".poem{text-align:center;font-size:24px;line-height:2.4}"
    ".poem p{margin:0}"
    "rt{font-size:11px;color:#b83b2a}"
    ".listen{margin:24px 0;text-align:center}"
    "audio{width:100%;max-width:420px}"
    "section h2{font-size:16px;color:#b83b2a;margin:24px 0 8px}"
    "section p{line-height:1.7;margin:0 0 8px}"
    "footer{margin-top:32px;text-align:center;color:#6e655b;font-size:12px}";

// Only ASCII letters, digits, '-' and '_' pass, so '.', '/' and '%' can never reach a slug.
bool isSlugChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Accepts 1 to 160 slug characters; the empty slug is refused.
bool isPageSlug(std::string_view slug)
{
    if (slug.empty() || slug.size() > 160)
        return false;
    for (char c : slug)
        if (!isSlugChar(c))
            return false;
    return true;
}

} // namespace

// For "/en/poems/jing-ye-si/" this gives locale "en" and poem "jing-ye-si"; only one trailing
// slash is dropped. "/en/poems/" leaves an empty poem slug and "/en/poems/a/b" keeps a '/' in it,
// so both return nullopt.
std::optional<PoemPageAddress> parsePoemPagePath(std::string_view path)
{
    if (path.empty() || path.front() != '/')
        return std::nullopt;
    path.remove_prefix(1);
    const std::size_t first = path.find('/');
    if (first == std::string_view::npos)
        return std::nullopt;
    const std::string_view locale = path.substr(0, first);
    std::string_view rest = path.substr(first + 1);
    constexpr std::string_view poems = "poems/";
    if (rest.substr(0, poems.size()) != poems)
        return std::nullopt;
    rest.remove_prefix(poems.size());
    if (!rest.empty() && rest.back() == '/')
        rest.remove_suffix(1);
    if (!isPageSlug(locale) || !isPageSlug(rest))
        return std::nullopt;
    return PoemPageAddress{std::string(locale), std::string(rest)};
}

std::string poemPageHtml(const Poem &poem, const LocaleItem &locale, const CharLexicon &lexicon,
                         const std::optional<PoemNotesResult> &notes)
{
    const QString &code = locale.code;
    QString title = poem.titleFor(locale);
    // A notes title replaces the corpus title outright in Chinese locales or when the two are
    // equal; otherwise both are shown, as "Notes title (corpus title)".
    if (notes && !notes->title.isEmpty()) {
        if (code.startsWith(QLatin1String("zh")) || notes->title == title)
            title = notes->title;
        else
            title = notes->title + QStringLiteral(" (") + title + QLatin1Char(')');
    }
    // Each notes field overrides the corpus value only when it is non-empty, so a notes file can
    // fill in some fields and leave the rest to the corpus.
    const QString author = notes && !notes->author.isEmpty() ? notes->author : poem.authorFor(locale);
    const QString translation =
        notes && !notes->translation.isEmpty() ? notes->translation : poem.translationFor(locale);
    const QString appreciation =
        notes && !notes->appreciation.isEmpty() ? notes->appreciation : poem.appreciationFor(locale);
    const QString era = I18nExtra::era(code, poem.dynastySc);
    // The poem text is tagged with the locale's own Chinese code, or plain "zh" when the interface
    // language is not Chinese.
    const QString poemLang = code.startsWith(QLatin1String("zh")) ? code : QStringLiteral("zh");

    QString html;
    html.reserve(8192);
    // The Content-Security-Policy is sent as a meta tag inside the page, and the stylesheet is
    // inlined from kStyle, so the page needs no other request apart from the audio.
    html += QLatin1String("<!DOCTYPE html>\n<html lang=\"") + escaped(code) + QLatin1String("\" dir=\"")
            + (locale.rtl ? QLatin1String("rtl") : QLatin1String("ltr")) + QLatin1String("\">\n<head>\n")
            + QLatin1String("<meta charset=\"utf-8\">\n")
            + QLatin1String("<meta http-equiv=\"Content-Security-Policy\" content=\"")
            + QLatin1String(poemPageContentSecurityPolicy) + QLatin1String("\">\n")
            + QLatin1String("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n")
            + QLatin1String("<title>") + escaped(title + QStringLiteral(" · ") + author + QStringLiteral(" — ")
                                                 + locale.appName)
            + QLatin1String("</title>\n<style>") + QLatin1String(kStyle) + QLatin1String("</style>\n</head>\n<body>\n<main>\n");
    html += QLatin1String("<h1 class=\"title\">") + escaped(title) + QLatin1String("</h1>\n");
    html += QLatin1String("<p class=\"byline\">〔") + escaped(era) + QLatin1String("〕") + escaped(author)
            + QLatin1String("</p>\n");

    // The poem keeps its own language and reads left to right in every locale.
    html += QLatin1String("<div class=\"poem\" lang=\"") + escaped(poemLang) + QLatin1String("\" dir=\"ltr\">\n");
    const QStringList &lines = poem.linesFor(locale);
    for (int line = 0; line < lines.size(); ++line) {
        html += QLatin1String("<p class=\"line\">");
        // Each character gets ruby markup only when a reading exists for it; characters without
        // one, such as punctuation with an empty reading, are written as plain escaped text.
        const QStringList characters = PoemReadings::characters(lines[line]);
        for (int i = 0; i < characters.size(); ++i) {
            const QString &character = characters[i];
            // The poem's own reading in context where the corpus has one, else the lexicon's.
            const QString reading =
                PoemReadings::annotationAt(poem, lexicon, locale, line, characters, i).readingFor(locale);
            if (reading.isEmpty())
                html += escaped(character);
            else
                html += QLatin1String("<ruby>") + escaped(character) + QLatin1String("<rt>") + escaped(reading)
                        + QLatin1String("</rt></ruby>");
        }
        html += QLatin1String("</p>\n");
    }
    html += QLatin1String("</div>\n");

    // One player per piece the speech service accepts.
    const PoemSpokenData spoken = PoemSpokenText::_buildPoemSpokenData(poem, locale);
    const VersoTtsService::PieceSizes sizes = VersoTtsService::pieceSizesFor(QStringLiteral("poem"));
    const QString speechLang = speechLanguageFor(locale);
    html += QLatin1String("<div class=\"listen\">\n");
    // The spoken text is split with the same piece sizes the speech service uses for poems, and
    // each piece becomes its own preload="none" player. No audio is fetched until the reader
    // presses play.
    for (const SpokenChunk &piece : VersoTtsService::_splitIntoChunks(spoken.text, sizes.first, sizes.later)) {
        const QString src = QLatin1String("/api/tts?lang=") + ServiceEndpoints::encodeQueryComponent(speechLang)
                            + QLatin1String("&text=") + ServiceEndpoints::encodeQueryComponent(piece.text);
        // The query is percent-encoded first and then HTML-escaped, so the '&' between parameters
        // appears as "&amp;" inside the attribute.
        html += QLatin1String("<audio controls preload=\"none\" src=\"") + escaped(src)
                + QLatin1String("\"></audio>\n");
    }
    html += QLatin1String("</div>\n");

    // A translation or appreciation that is only whitespace leaves out its whole section, heading
    // included.
    if (!translation.trimmed().isEmpty())
        html += QLatin1String("<section class=\"translation\">\n<h2>")
                + escaped(locale.t(QStringLiteral("translationTitle"), QStringLiteral("译文")))
                + QLatin1String("</h2>\n") + paragraphs(translation) + QLatin1String("</section>\n");
    if (!appreciation.trimmed().isEmpty())
        html += QLatin1String("<section class=\"appreciation\">\n<h2>")
                + escaped(PoemNotesService::appreciationTitleFor(code)) + QLatin1String("</h2>\n")
                + paragraphs(appreciation) + QLatin1String("</section>\n");
    html += QLatin1String("<footer>") + escaped(locale.appName) + QLatin1String("</footer>\n");
    html += QLatin1String("</main>\n</body>\n</html>\n");
    return html.toStdString();
}

PoemPageSite::PoemPageSite(std::filesystem::path corpusFile, std::filesystem::path contentFolder,
                           std::filesystem::path dataFolder)
    : _corpusFile(std::move(corpusFile))
    , _contentFolder(std::move(contentFolder))
    , _dataFolder(std::move(dataFolder))
{
}

// Only checks the shape "/<something>/poems/" and not the slugs, so a path such as "/en/poems/a.b"
// still counts as a page and gets its 404 from serve. "/en/poems" without the final slash does not
// match.
bool PoemPageSite::isPageShaped(std::string_view path)
{
    const std::size_t first = path.find('/', 1);
    return path.size() > 1 && path.front() == '/' && first != std::string_view::npos
           && path.substr(first, 7) == "/poems/";
}

// Must be called with _mutex held. The locales and the lexicon are loaded once and then kept;
// after a failed load the optional stays empty, so the next call tries again. The corpus is
// checked with stat on every call.
bool PoemPageSite::ensureLoaded(std::string &error)
{
    auto readFile = [](const std::filesystem::path &path) -> std::optional<QByteArray> {
        QFile file(QString::fromStdString(path.string()));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    };
    if (!_locales) {
        const auto bytes = readFile(_dataFolder / "assets" / "i18n" / "locales_30.json");
        QString reason;
        if (bytes)
            _locales = LocaleItem::listFromJson(*bytes, &reason);
        if (!_locales) {
            error = "the locale list cannot be read";
            return false;
        }
    }
    if (!_lexicon) {
        const auto bytes = readFile(_dataFolder / "assets" / "data" / "char_lexicon.json");
        if (bytes)
            _lexicon = CharLexicon::fromJson(*bytes);
        if (!_lexicon) {
            error = "the lexicon cannot be read";
            return false;
        }
    }
    std::error_code status;
    const auto modified = std::filesystem::last_write_time(_corpusFile, status);
    // file_size is skipped when last_write_time already failed; either failure leaves status set
    // and reports that no corpus is published.
    const auto size = status ? 0 : std::filesystem::file_size(_corpusFile, status);
    if (status) {
        error = "no corpus is published";
        return false;
    }
    // The corpus is parsed again whenever its modification time or size differs from the last
    // successful parse. If that parse fails, the previous poems stay in memory but this call still
    // returns false.
    if (!_corpusKnown || modified != _corpusModified || size != _corpusSize) {
        const CorpusReadResult read = PoemCorpus::parseFile(QString::fromStdString(_corpusFile.string()));
        if (!read.ok()) {
            error = "the corpus cannot be read";
            return false;
        }
        _poems = read.poems;
        _bySlug.clear();
        for (qsizetype i = 0; i < _poems.size(); ++i)
            _bySlug.insert(_poems[i].slug, i); // the later of two equal slugs wins, like id lookups elsewhere
        _corpusModified = modified;
        _corpusSize = size;
        _corpusKnown = true;
    }
    return true;
}

PoemPageReply PoemPageSite::serve(std::string_view path)
{
    const std::optional<PoemPageAddress> address = parsePoemPagePath(path);
    if (!address)
        return {404, "text/plain; charset=utf-8", "no such page\n"};

    Poem poem;
    LocaleItem locale;
    CharLexicon lexicon;
    {
        // The lock covers loading and lookup only; the copies below let the notes read and the
        // HTML rendering run without holding it.
        std::lock_guard lock(_mutex);
        std::string error;
        if (!ensureLoaded(error))
            return {503, "text/plain; charset=utf-8", error + "\n"};
        const QString localeSlug = QString::fromStdString(address->localeSlug);
        const auto found = std::find_if(_locales->begin(), _locales->end(),
                                        [&](const LocaleItem &item) { return item.slug == localeSlug; });
        if (found == _locales->end())
            return {404, "text/plain; charset=utf-8", "no such language\n"};
        const auto index = _bySlug.constFind(QString::fromStdString(address->poemSlug));
        if (index == _bySlug.constEnd())
            return {404, "text/plain; charset=utf-8", "no such poem\n"};
        poem = _poems.at(*index);
        locale = *found;
        lexicon = *_lexicon;
    }

    std::optional<PoemNotesResult> notes;
    std::string json;
    // Notes are looked up only when the locale code has the shape lookUpNotes requires. The reply
    // it returns is parsed again into a record; if that parse fails, notes stays empty and the
    // page is rendered from the corpus alone.
    if (isLanguageCodeShape(locale.code.toStdString())
        && lookUpNotes(_contentFolder, address->poemSlug, locale.code.toStdString(), json) == NotesLookup::Found) {
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json));
        if (document.isObject())
            notes = PoemNotesResult::fromJson(document.object());
    }
    return {200, "text/html; charset=utf-8", poemPageHtml(poem, locale, lexicon, notes)};
}

} // namespace verso::service
