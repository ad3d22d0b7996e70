#pragma once
// The poem page that share links and QR codes lead to: GET /<locale slug>/poems/<poem slug>/
// answers a small, self-contained HTML page with the poem in the locale's script, <ruby>
// readings by the locale's phonetic system, the byline, the translation and appreciation
// when the notes or the corpus have them, and <audio> elements on /api/tts for the poem's
// spoken text. Every text is escaped; the page loads nothing from elsewhere and runs no
// script (its Content-Security-Policy says so too).
#include "core/models/char_lexicon.h"
#include "core/models/locale_item.h"
#include "core/models/poem.h"
#include "core/services/poem_notes_service.h"

#include <QHash>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace verso::service {

struct PoemPageAddress {
    std::string localeSlug;
    std::string poemSlug;
};

// "/<locale slug>/poems/<poem slug>/" (the final "/" may be left out). Both slugs must be
// 1 to 160 of [A-Za-z0-9_-]; anything else, percent escapes included, is not a page.
std::optional<PoemPageAddress> parsePoemPagePath(std::string_view path);

// The page for one poem in one locale (pure).
std::string poemPageHtml(const Poem &poem, const LocaleItem &locale, const CharLexicon &lexicon,
                         const std::optional<PoemNotesResult> &notes);

// The policy sent with the page: nothing from elsewhere, no script, inline style only,
// audio from this origin.
constexpr const char *poemPageContentSecurityPolicy =
    "default-src 'none'; style-src 'unsafe-inline'; media-src 'self'; base-uri 'none'; form-action 'none'";

struct PoemPageReply {
    int status = 404;
    std::string contentType;
    std::string body;
};

// The data behind the pages: the published corpus (read again when the file changes), the
// locale list and the lexicon (read once), and the notes in the content folder.
// Thread-safe.
class PoemPageSite {
public:
    PoemPageSite(std::filesystem::path corpusFile, std::filesystem::path contentFolder,
                 std::filesystem::path dataFolder);

    // Whether `path` is shaped like a poem page at all (the route's first test).
    static bool isPageShaped(std::string_view path);
    // 200 with the page; 404 for an unknown locale or poem or a path that is not a page;
    // 503 when the corpus, the locale list or the lexicon cannot be read.
    PoemPageReply serve(std::string_view path);

private:
    bool ensureLoaded(std::string &error);

    std::filesystem::path _corpusFile;
    std::filesystem::path _contentFolder;
    std::filesystem::path _dataFolder;
    std::mutex _mutex;
    std::filesystem::file_time_type _corpusModified;
    std::uintmax_t _corpusSize = 0;
    bool _corpusKnown = false;
    PoemList _poems;
    QHash<QString, qsizetype> _bySlug;
    std::optional<LocaleList> _locales;
    std::optional<CharLexicon> _lexicon;
};

} // namespace verso::service
