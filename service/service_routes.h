#pragma once
// The HTTP endpoints of verso-service:
//   GET /api/tts?lang=&text=            MP3 speech (X-Verso-Synthesised: 1 when this
//                                       request ran the synthesis, 0 otherwise)
//   GET /api/tts-timings?lang=&text=    {"timings":[{"t":ms,"d":ms,"s":word}]} of the same synthesis
//   GET /api/poem-notes?slug=&lang=     the eight keys of the reader's notes record
//   GET /api/corpus/manifest            {"version":V,"count":N}
//   GET /api/corpus/poems.json          the corpus file
//   GET /api/stats                      counters of the speech store
//   GET /<locale slug>/poems/<poem slug>/  the poem page of share links (HTML)
// Errors are JSON {"error":"…"} with a 4xx status for bad requests and 5xx for faults
// of the service; a fresh text that finds the synthesis queue full gets 429 with
// Retry-After. Every request is logged on one stderr line.
#include "corpus_publisher.h"
#include "http_server.h"
#include "poem_page.h"
#include "route_table.h"
#include "speech_store.h"

#include <filesystem>

namespace verso::service {

// Longest text, in UTF-8 bytes, that the speech endpoints accept.
constexpr std::size_t maximumSpeechTextBytes = 2000;

struct ServiceContext {
    std::filesystem::path contentFolder;
    SpeechStore &speech;
    CorpusPublisher &corpus;
    PoemPageSite &pages;
};

// Adds the endpoints above to `routes`. `context` must outlive the server.
void installRoutes(RouteTable &routes, ServiceContext &context);

// The server's handler: only GET is served (others get 405 with Allow: GET), and paths
// without a route get 404. `routes` must outlive the server.
Handler dispatchTo(const RouteTable &routes);

// Writes the request's log line to stderr.
void logRequest(const HttpRequest &request, const HttpReply &reply, std::uint64_t bodyBytes, double elapsedMs);

} // namespace verso::service
