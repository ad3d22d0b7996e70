#include "service_routes.h"

#include "notes_store.h"
#include "text_checks.h"
#include "voice_table.h"

#include <httplib.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace verso::service {

namespace {

constexpr const char *jsonType = "application/json; charset=utf-8";

// Start of the request being handled on this thread, for the log line.
thread_local std::chrono::steady_clock::time_point requestStart;
thread_local bool requestStarted = false;
thread_local bool requestLogged = false;

std::string errorJson(const std::string &message)
{
    const QJsonObject body{{QStringLiteral("error"), QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()))}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
}

void fail(httplib::Response &response, int status, const std::string &message)
{
    response.status = status;
    response.set_content(errorJson(message), jsonType);
}

// Log text with control characters replaced, so a request cannot forge log lines.
std::string printable(const std::string &text, std::size_t limit = 200)
{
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

bool readSpeechRequest(const httplib::Request &request, httplib::Response &response, SpeechRequest &speech)
{
    if (!request.has_param("lang") || !request.has_param("text")) {
        fail(response, 400, "the parameters \"lang\" and \"text\" are required");
        return false;
    }
    speech.lang = request.get_param_value("lang");
    speech.text = request.get_param_value("text");
    const auto voice = isLanguageCodeShape(speech.lang) ? espeakVoiceFor(speech.lang) : std::nullopt;
    if (!voice) {
        fail(response, 400, "unknown language code \"" + printable(speech.lang, 40) + "\"");
        return false;
    }
    speech.voice = std::string(*voice);
    if (speech.text.size() > maximumSpeechTextBytes) {
        fail(response, 413, "\"text\" is longer than " + std::to_string(maximumSpeechTextBytes) + " UTF-8 bytes");
        return false;
    }
    if (speech.text.empty()) {
        fail(response, 400, "\"text\" is empty");
        return false;
    }
    if (!isValidUtf8(speech.text)) {
        fail(response, 400, "\"text\" is not valid UTF-8");
        return false;
    }
    if (speech.text.find('\0') != std::string::npos) {
        fail(response, 400, "\"text\" contains a NUL character");
        return false;
    }
    return true;
}

// Answers one speech request with `write` filling the response from the result.
template <typename Write>
void answerSpeech(ServiceContext &context, const httplib::Request &request, httplib::Response &response, Write write)
{
    SpeechRequest speech;
    if (!readSpeechRequest(request, response, speech))
        return;
    const SpeechOutcome outcome = context.speech.get(speech.lang, speech.voice, speech.text);
    response.set_header("X-Verso-Synthesised", outcome.synthesised ? "1" : "0");
    if (!outcome.result) {
        fail(response, 500, "speech synthesis failed: " + outcome.error);
        return;
    }
    write(outcome.result, response);
}

void serveNotes(ServiceContext &context, const httplib::Request &request, httplib::Response &response)
{
    if (!request.has_param("slug") || !request.has_param("lang")) {
        fail(response, 400, "the parameters \"slug\" and \"lang\" are required");
        return;
    }
    const std::string slug = request.get_param_value("slug");
    const std::string lang = request.get_param_value("lang");
    if (!isSafeSlug(slug)) {
        fail(response, 400, "\"slug\" may hold only letters, digits, \"-\" and \"_\"");
        return;
    }
    if (!isLanguageCodeShape(lang)) {
        fail(response, 400, "\"lang\" is not a language code");
        return;
    }
    std::string json;
    switch (lookUpNotes(context.contentFolder, slug, lang, json)) {
    case NotesLookup::Found:
        response.set_content(json, jsonType);
        return;
    case NotesLookup::Missing:
        fail(response, 404, "no notes for this poem in this language");
        return;
    case NotesLookup::Damaged:
        std::fprintf(stderr, "verso-service: damaged notes file for %s/%s\n", slug.c_str(), lang.c_str());
        fail(response, 500, "the notes file is damaged");
        return;
    }
}

void serveManifest(ServiceContext &context, httplib::Response &response)
{
    CorpusManifest manifest;
    std::string error;
    switch (context.corpus.manifest(manifest, error)) {
    case CorpusStatus::Ready: {
        const QJsonObject body{{QStringLiteral("version"), QString::fromStdString(manifest.version)},
                               {QStringLiteral("count"), static_cast<qint64>(manifest.count)}};
        response.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), jsonType);
        return;
    }
    case CorpusStatus::Missing:
        fail(response, 404, "no corpus is published");
        return;
    case CorpusStatus::Invalid:
        fail(response, 500, error);
        return;
    }
}

// Closes the descriptor when the last copy of the provider goes.
struct OpenFile {
    int descriptor = -1;
    explicit OpenFile(int fd) : descriptor(fd) {}
    ~OpenFile()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;
};

void serveCorpus(ServiceContext &context, httplib::Response &response)
{
    auto file = std::make_shared<OpenFile>(::open(context.corpus.file().c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (file->descriptor < 0 || ::fstat(file->descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        fail(response, 404, "no corpus is published");
        return;
    }
    // The open descriptor pins this version of the file even if it is replaced meanwhile.
    const auto size = static_cast<std::size_t>(status.st_size);
    response.set_content_provider(size, "application/json; charset=utf-8",
        [file, size](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
            constexpr std::size_t blockSize = 256 * 1024;
            std::string block(std::min(blockSize, std::min(length, size - offset)), '\0');
            const ssize_t got = ::pread(file->descriptor, block.data(), block.size(), static_cast<off_t>(offset));
            if (got <= 0)
                return false;
            return sink.write(block.data(), static_cast<std::size_t>(got));
        });
}

void serveStats(ServiceContext &context, httplib::Response &response)
{
    const SpeechStoreStats stats = context.speech.stats();
    const QJsonObject body{{QStringLiteral("syntheses"), static_cast<qint64>(stats.syntheses)},
                           {QStringLiteral("memoryHits"), static_cast<qint64>(stats.memoryHits)},
                           {QStringLiteral("diskHits"), static_cast<qint64>(stats.diskHits)},
                           {QStringLiteral("shared"), static_cast<qint64>(stats.shared)}};
    response.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), jsonType);
}

void logRequest(const httplib::Request &request, const httplib::Response &response)
{
    if (requestLogged) {
        requestLogged = false;
        return;
    }
    double elapsedMs = 0;
    if (requestStarted) {
        elapsedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - requestStart).count();
        requestStarted = false;
    }
    const std::size_t bytes = response.content_length_ > 0 ? response.content_length_ : response.body.size();
    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::string detail;
    if (request.has_param("lang"))
        detail += " lang=" + printable(request.get_param_value("lang"), 20);
    if (request.has_param("slug"))
        detail += " slug=" + printable(request.get_param_value("slug"), 60);
    if (request.has_param("text"))
        detail += " text=" + std::to_string(request.get_param_value("text").size()) + "B";
    if (response.has_header("X-Verso-Synthesised"))
        detail += " synthesised=" + response.get_header_value("X-Verso-Synthesised");
    std::fprintf(stderr, "%s %s %s %d %.1fms %zuB%s\n", stamp, printable(request.method, 10).c_str(),
                 printable(request.path).c_str(), response.status, elapsedMs, bytes, detail.c_str());
}

} // namespace

void installRoutes(httplib::Server &server, ServiceContext &context)
{
    server.set_pre_routing_handler([](const httplib::Request &request, httplib::Response &response) {
        requestStart = std::chrono::steady_clock::now();
        requestStarted = true;
        requestLogged = false;
        // Every endpoint is read-only; HEAD too is refused so it can't start a synthesis.
        if (request.method != "GET") {
            response.set_header("Allow", "GET");
            fail(response, 405, "only GET is served");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Routed requests are logged before their reply is sent, so a client that has the
    // reply also finds its log line; the rest (unknown paths, unreadable requests) when
    // the reply has gone.
    server.set_post_routing_handler([](const httplib::Request &request, httplib::Response &response) {
        logRequest(request, response);
        requestLogged = true;
    });
    server.set_logger(logRequest);
    server.set_error_handler([](const httplib::Request &, httplib::Response &response) {
        if (response.body.empty() && !response.content_provider_)
            response.set_content(errorJson(response.status == 404 ? "no such endpoint"
                                                                  : "request refused (HTTP " + std::to_string(response.status) + ")"),
                                 jsonType);
    });
    server.set_exception_handler([](const httplib::Request &, httplib::Response &response, std::exception_ptr error) {
        std::string message = "internal error";
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const std::exception &exception) {
            message += std::string(": ") + exception.what();
        } catch (...) {
        }
        std::fprintf(stderr, "verso-service: %s\n", message.c_str());
        fail(response, 500, message);
    });

    server.Get("/api/tts", [&context](const httplib::Request &request, httplib::Response &response) {
        answerSpeech(context, request, response, [](std::shared_ptr<const SpeechResult> result, httplib::Response &out) {
            // Served straight from the shared result, without a copy per request.
            const std::size_t size = result->mp3.size();
            out.set_content_provider(size, "audio/mpeg",
                [result](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
                    return sink.write(result->mp3.data() + offset, length);
                });
        });
    });
    server.Get("/api/tts-timings", [&context](const httplib::Request &request, httplib::Response &response) {
        answerSpeech(context, request, response, [](std::shared_ptr<const SpeechResult> result, httplib::Response &out) {
            out.set_content(result->timingsJson, jsonType);
        });
    });
    server.Get("/api/poem-notes", [&context](const httplib::Request &request, httplib::Response &response) {
        serveNotes(context, request, response);
    });
    server.Get("/api/corpus/manifest", [&context](const httplib::Request &, httplib::Response &response) {
        serveManifest(context, response);
    });
    server.Get("/api/corpus/poems.json", [&context](const httplib::Request &, httplib::Response &response) {
        serveCorpus(context, response);
    });
    server.Get(R"(/[^/]+/poems/[^/]*/?)", [&context](const httplib::Request &request, httplib::Response &response) {
        const PoemPageReply reply = context.pages.serve(request.path);
        response.status = reply.status;
        if (reply.status == 200)
            response.set_header("Content-Security-Policy", poemPageContentSecurityPolicy);
        response.set_content(reply.body, reply.contentType.c_str());
    });
    server.Get("/api/stats", [&context](const httplib::Request &, httplib::Response &response) {
        serveStats(context, response);
    });
}

} // namespace verso::service
