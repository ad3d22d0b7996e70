/*
 * Wires the service's HTTP endpoints into a RouteTable and builds their replies. installRoutes
 * registers the speech, timings, notes, corpus and stats endpoints by exact path and the poem
 * pages by matcher. Each handler captures the shared ServiceContext by reference, so the context
 * must outlive the routes. dispatchTo wraps the table in one handler that refuses methods other
 * than GET, answers 404 for unknown paths and turns a thrown exception into a 500. Speech
 * endpoints check their parameters, hand the text to the speech store and reply from its callback;
 * logRequest writes one stderr line per finished request.
 */
#include "service_routes.h"

#include "notes_store.h"
#include "text_checks.h"
#include "voice_table.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace verso::service {

namespace {

constexpr const char *jsonType = "application/json; charset=utf-8";

// Serialises the object as one line with no whitespace. The manifest and stats replies use this
// form.
std::string compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// Log text with control characters replaced, so a request cannot forge log lines.
std::string printable(const std::string &text, std::size_t limit = 200)
{
    // Truncation counts bytes, not characters: a 250-byte path logs its first 200 bytes followed
    // by "...". Only bytes below 0x20 and 0x7F are replaced; bytes from 0x80 up pass unchanged.
    std::string out;
    for (char c : text.substr(0, limit))
        out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
    if (text.size() > limit)
        out += "...";
    return out;
}

struct SpeechRequest {
    std::string lang;
    std::string voice;
    std::string text;
};

// The checked speech parameters, or the error reply in `refusal`.
bool readSpeechRequest(const HttpRequest &request, SpeechRequest &speech, HttpReply &refusal)
{
    // The checks run in a fixed order and the reply names the first one that fails: missing
    // parameters, then unknown language, oversize text (413), empty text, invalid UTF-8 and an
    // embedded NUL.
    if (!request.hasParam("lang") || !request.hasParam("text")) {
        refusal = HttpReply::error(400, "the parameters \"lang\" and \"text\" are required");
        return false;
    }
    speech.lang = request.param("lang");
    speech.text = request.param("text");
    // The shape test runs first, so only well-formed codes reach the voice lookup. A failure in
    // either gives the same "unknown language code" reply, with the code cut to 40 bytes.
    const auto voice = isLanguageCodeShape(speech.lang) ? espeakVoiceFor(speech.lang) : std::nullopt;
    if (!voice) {
        refusal = HttpReply::error(400, "unknown language code \"" + printable(speech.lang, 40) + "\"");
        return false;
    }
    speech.voice = std::string(*voice);
    // Size is checked before emptiness and UTF-8 validity, so an oversize text is refused without
    // being scanned.
    if (speech.text.size() > maximumSpeechTextBytes) {
        refusal = HttpReply::error(413, "\"text\" is longer than " + std::to_string(maximumSpeechTextBytes) + " UTF-8 bytes");
        return false;
    }
    if (speech.text.empty()) {
        refusal = HttpReply::error(400, "\"text\" is empty");
        return false;
    }
    if (!isValidUtf8(speech.text)) {
        refusal = HttpReply::error(400, "\"text\" is not valid UTF-8");
        return false;
    }
    if (speech.text.find('\0') != std::string::npos) {
        refusal = HttpReply::error(400, "\"text\" contains a NUL character");
        return false;
    }
    return true;
}

using SpeechReply = HttpReply (*)(const SpeechResult &result, const std::shared_ptr<const SpeechResult> &shared);

// Ignores its first argument and builds the body as an aliasing shared_ptr. It points at the mp3
// string but shares ownership of the whole SpeechResult, which stays alive as long as the body is
// held.
HttpReply audioReply(const SpeechResult &, const std::shared_ptr<const SpeechResult> &shared)
{
    HttpReply reply;
    reply.contentType = "audio/mpeg";
    // Served straight from the shared result, without a copy per request.
    reply.body = std::shared_ptr<const std::string>(shared, &shared->mp3);
    return reply;
}

// Uses the same aliasing as audioReply, but points at the timings JSON instead of the audio.
HttpReply timingsReply(const SpeechResult &, const std::shared_ptr<const SpeechResult> &shared)
{
    HttpReply reply;
    reply.contentType = jsonType;
    reply.body = std::shared_ptr<const std::string>(shared, &shared->timingsJson);
    return reply;
}

// Answers a speech request, at once when the result is known, else when its synthesis
// ends; never on the request's thread while it waits.
void answerSpeech(ServiceContext &context, const HttpRequest &request, const Respond &respond, SpeechReply write)
{
    SpeechRequest speech;
    HttpReply refusal;
    if (!readSpeechRequest(request, speech, refusal)) {
        respond(std::move(refusal));
        return;
    }
    // The callback captures only `respond` and `write`, both by value, because it may run after
    // this function and the request are gone.
    const bool accepted = context.speech.get(speech.lang, speech.voice, speech.text, [respond, write](SpeechOutcome outcome) {
        HttpReply reply;
        // A timed-out synthesis becomes 503 and any other failure 500. Every outcome, success or
        // not, carries X-Verso-Synthesised, which logRequest picks up.
        if (outcome.result) {
            reply = write(*outcome.result, outcome.result);
        } else if (outcome.timedOut) {
            reply = HttpReply::error(503, "speech synthesis failed: " + outcome.error);
        } else {
            reply = HttpReply::error(500, "speech synthesis failed: " + outcome.error);
        }
        reply.headers.emplace_back("X-Verso-Synthesised", outcome.synthesised ? "1" : "0");
        respond(std::move(reply));
    });
    // A refused text is answered at once with 429, and its Retry-After value comes from the store.
    if (!accepted) {
        HttpReply busy = HttpReply::error(429, "too many new texts are waiting to be spoken; ask again later");
        busy.headers.emplace_back("Retry-After", std::to_string(context.speech.retryAfterSeconds()));
        respond(std::move(busy));
    }
}

// Checks the shapes of slug and lang before touching the content folder, so only slugs of letters,
// digits, "-" and "_" reach lookUpNotes. The JSON text it returns is sent unchanged.
HttpReply notesReply(ServiceContext &context, const HttpRequest &request)
{
    if (!request.hasParam("slug") || !request.hasParam("lang"))
        return HttpReply::error(400, "the parameters \"slug\" and \"lang\" are required");
    const std::string slug = request.param("slug");
    const std::string lang = request.param("lang");
    if (!isSafeSlug(slug))
        return HttpReply::error(400, "\"slug\" may hold only letters, digits, \"-\" and \"_\"");
    if (!isLanguageCodeShape(lang))
        return HttpReply::error(400, "\"lang\" is not a language code");
    std::string json;
    switch (lookUpNotes(context.contentFolder, slug, lang, json)) {
    case NotesLookup::Found:
        return HttpReply::content(200, std::move(json), jsonType);
    case NotesLookup::Missing:
        return HttpReply::error(404, "no notes for this poem in this language");
    case NotesLookup::Damaged:
        // A damaged file is logged on the server with its slug and lang, while the client only
        // gets a generic 500 message.
        std::fprintf(stderr, "verso-service: damaged notes file for %s/%s\n", slug.c_str(), lang.c_str());
        return HttpReply::error(500, "the notes file is damaged");
    }
    // Reached only if lookUpNotes returns a value outside the three cases above.
    return HttpReply::error(500, "notes lookup failed");
}

HttpReply manifestReply(ServiceContext &context)
{
    CorpusManifest manifest;
    std::string error;
    // Ready yields {version, count}. Missing means nothing is published and gives 404. Invalid
    // passes the store's error text to the client as a 500.
    switch (context.corpus.manifest(manifest, error)) {
    case CorpusStatus::Ready:
        return HttpReply::content(200,
                                  compact({{QStringLiteral("version"), QString::fromStdString(manifest.version)},
                                           {QStringLiteral("count"), static_cast<qint64>(manifest.count)}}),
                                  jsonType);
    case CorpusStatus::Missing:
        return HttpReply::error(404, "no corpus is published");
    case CorpusStatus::Invalid:
        return HttpReply::error(500, error);
    }
    return HttpReply::error(500, "no manifest");
}

HttpReply corpusReply(ServiceContext &context)
{
    // Opens the corpus file instead of reading it into memory. O_CLOEXEC keeps the descriptor out
    // of any process this service starts.
    const int fd = ::open(context.corpus.file().c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    // Any failure, including a path that names a directory, is reported as 404. An opened
    // descriptor is closed before returning.
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        return HttpReply::error(404, "no corpus is published");
    }
    HttpReply reply;
    reply.contentType = jsonType;
    // The open descriptor pins this version of the file even if it is replaced meanwhile.
    reply.file = std::make_shared<const OpenFile>(fd, static_cast<std::uint64_t>(status.st_size));
    return reply;
}

HttpReply statsReply(ServiceContext &context)
{
    // All counters come from one stats() call. Each is cast to qint64, the integer type QJsonValue
    // takes.
    const SpeechStoreStats stats = context.speech.stats();
    return HttpReply::content(200,
                              compact({{QStringLiteral("syntheses"), static_cast<qint64>(stats.syntheses)},
                                       {QStringLiteral("memoryHits"), static_cast<qint64>(stats.memoryHits)},
                                       {QStringLiteral("diskHits"), static_cast<qint64>(stats.diskHits)},
                                       {QStringLiteral("shared"), static_cast<qint64>(stats.shared)},
                                       {QStringLiteral("refused"), static_cast<qint64>(stats.refused)},
                                       {QStringLiteral("timedOut"), static_cast<qint64>(stats.timedOut)},
                                       {QStringLiteral("queued"), static_cast<qint64>(stats.queued)},
                                       {QStringLiteral("engineMessagesDropped"),
                                        static_cast<qint64>(stats.engineMessagesDropped)}}),
                              jsonType);
}

} // namespace

void installRoutes(RouteTable &routes, ServiceContext &context)
{
    // Both speech routes share answerSpeech and differ only in which part of the result they send.
    routes.add("/api/tts", [&context](const HttpRequest &request, Respond respond) {
        answerSpeech(context, request, respond, audioReply);
    });
    routes.add("/api/tts-timings", [&context](const HttpRequest &request, Respond respond) {
        answerSpeech(context, request, respond, timingsReply);
    });
    // Notes, manifest, corpus and stats answer synchronously, inside the handler call.
    routes.add("/api/poem-notes", [&context](const HttpRequest &request, Respond respond) {
        respond(notesReply(context, request));
    });
    routes.add("/api/corpus/manifest", [&context](const HttpRequest &, Respond respond) {
        respond(manifestReply(context));
    });
    routes.add("/api/corpus/poems.json", [&context](const HttpRequest &, Respond respond) {
        respond(corpusReply(context));
    });
    routes.add("/api/stats", [&context](const HttpRequest &, Respond respond) { respond(statsReply(context)); });
    // The raw path goes to the page: a percent escape is never part of a slug, so an
    // encoded "../" cannot turn into a path step.
    routes.addMatching(&PoemPageSite::isPageShaped, [&context](const HttpRequest &request, Respond respond) {
        // serve parses the path itself and returns status, type and body. Only a 200 page gets the
        // Content-Security-Policy header; 404 and 503 replies go without it.
        const PoemPageReply page = context.pages.serve(request.path);
        HttpReply reply = HttpReply::content(page.status, page.body, page.contentType);
        if (page.status == 200)
            reply.headers.emplace_back("Content-Security-Policy", poemPageContentSecurityPolicy);
        respond(std::move(reply));
    });
}

Handler dispatchTo(const RouteTable &routes)
{
    // The returned handler keeps a reference to `routes`, so the table must outlive it.
    return [&routes](const HttpRequest &request, Respond respond) {
        // Every endpoint is read-only; HEAD too is refused so it can't start a synthesis.
        if (request.method != "GET") {
            HttpReply refusal = HttpReply::error(405, "only GET is served");
            // Allow tells the client which method this service accepts.
            refusal.headers.emplace_back("Allow", "GET");
            respond(std::move(refusal));
            return;
        }
        // Lookup uses the raw request path, so "/api/tts/" with a trailing slash matches no exact
        // route.
        const Handler *handler = routes.find(request.path);
        if (!handler) {
            respond(HttpReply::error(404, "no such endpoint"));
            return;
        }
        // Only exceptions thrown while the handler runs are caught here. Their message is both
        // logged and returned in the 500 body.
        try {
            (*handler)(request, respond);
        } catch (const std::exception &error) {
            std::fprintf(stderr, "verso-service: internal error: %s\n", error.what());
            respond(HttpReply::error(500, std::string("internal error: ") + error.what()));
        }
    };
}

void logRequest(const HttpRequest &request, const HttpReply &reply, std::uint64_t bodyBytes, double elapsedMs)
{
    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    // gmtime_r fills a local struct instead of a shared static one, since requests may be logged
    // from several threads.
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    // The text parameter is logged only as its byte length, never its content. lang and slug are
    // cut to 20 and 60 bytes.
    std::string detail;
    if (request.hasParam("lang"))
        detail += " lang=" + printable(request.param("lang"), 20);
    if (request.hasParam("slug"))
        detail += " slug=" + printable(request.param("slug"), 60);
    if (request.hasParam("text"))
        detail += " text=" + std::to_string(request.param("text").size()) + "B";
    // The synthesis flag and Content-Range, when present on the reply, are added to the detail.
    for (const auto &[name, value] : reply.headers) {
        if (name == "X-Verso-Synthesised")
            detail += " synthesised=" + value;
        else if (name == "Content-Range")
            detail += " range=" + printable(value, 60);
    }
    // An empty method or path is logged as "-", so that field is never blank in the line.
    const std::string method = request.method.empty() ? "-" : printable(request.method, 10);
    const std::string path = request.path.empty() ? "-" : printable(request.path);
    std::fprintf(stderr, "%s %s %s %d %.1fms %lluB%s\n", stamp, method.c_str(), path.c_str(), reply.status, elapsedMs,
                 static_cast<unsigned long long>(bodyBytes), detail.c_str());
}

} // namespace verso::service
