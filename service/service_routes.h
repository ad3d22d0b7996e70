#pragma once
// The HTTP endpoints of verso-service, installed on a cpp-httplib server:
//   GET /api/tts?lang=&text=            MP3 speech (X-Verso-Synthesised: 1 when this
//                                       request ran the synthesis, 0 otherwise)
//   GET /api/tts-timings?lang=&text=    {"timings":[{"t":ms,"d":ms,"s":word}]} of the same synthesis
//   GET /api/poem-notes?slug=&lang=     the eight keys of the reader's notes record
//   GET /api/corpus/manifest            {"version":V,"count":N}
//   GET /api/corpus/poems.json          the corpus file, streamed
//   GET /<locale slug>/poems/<poem slug>/  the poem page of share links (HTML)
//   GET /api/stats                      {"syntheses":N,"diskHits":N,"shared":N}
// Errors are JSON {"error":"…"} with a 4xx status for bad requests and 5xx for faults
// of the service. Every request is logged on one stderr line.
#include "corpus_publisher.h"
#include "poem_page.h"
#include "speech_store.h"

#include <filesystem>

namespace httplib {
class Server;
}

namespace verso::service {

// Longest text, in UTF-8 bytes, that the speech endpoints accept.
constexpr std::size_t maximumSpeechTextBytes = 2000;

struct ServiceContext {
    std::filesystem::path contentFolder;
    SpeechStore &speech;
    CorpusPublisher &corpus;
    PoemPageSite &pages;
};

// `context` must outlive the server.
void installRoutes(httplib::Server &server, ServiceContext &context);

} // namespace verso::service
