// verso-cli speak [--section NAME] --lang CODE TEXT: recites the text through the real
// audio player against the configured service, printing one JSON line per change of an
// observable value, and exits when the recitation is back to idle.
#include "cli/command.h"
#include "core/services/tts/verso_tts_service.h"
#include "platform/qt_audio_player.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonObject>

namespace verso::cli {
namespace {

// Null when nothing is highlighted, otherwise the section with its chunk and span offsets as the
// service reports them.
QJsonValue highlightJson(const std::optional<KaraokeHighlight> &highlight)
{
    if (!highlight)
        return QJsonValue(QJsonValue::Null);
    return QJsonObject{{QStringLiteral("section"), highlight->section},
                       {QStringLiteral("chunkStart"), highlight->chunkStart},
                       {QStringLiteral("chunkEnd"), highlight->chunkEnd},
                       {QStringLiteral("start"), highlight->start},
                       {QStringLiteral("end"), highlight->end}};
}

int runSpeak(const QStringList &args)
{
    const Options options(args);
    if (const QStringList unknown = options.unknown({QStringLiteral("section"), QStringLiteral("lang")});
        !unknown.isEmpty())
        return fail(QStringLiteral("unknown option --%1").arg(unknown.first()));
    if (options.positional().size() != 1)
        return fail(QStringLiteral("usage: speak [--section NAME] --lang CODE TEXT"));
    const QString lang = options.value(QStringLiteral("lang"));
    if (lang.isEmpty())
        return fail(QStringLiteral("--lang CODE is required"));
    const QString section = options.value(QStringLiteral("section"), QStringLiteral("poem"));
    const QString text = options.positional().first();
    if (text.trimmed().isEmpty())
        return fail(QStringLiteral("nothing to recite"));

    // The factory gives the service a real QtAudioPlayer whenever it asks for one.
    VersoTtsService service([] { return std::make_unique<QtAudioPlayer>(); }, nullptr);
    // Every connection uses the loop as its context, so none outlive the loop when this function
    // returns.
    QEventLoop loop;
    // Every state change is printed; idle is also the signal to stop, after its line has been
    // printed.
    QObject::connect(&service, &VersoTtsService::stateChanged, &loop, [&](PoemPlaybackState state) {
        printJson(QJsonObject{{QStringLiteral("state"), stateName(state)}});
        if (state == PoemPlaybackState::idle)
            loop.quit();
    });
    QObject::connect(&service, &VersoTtsService::sectionChanged, &loop, [](const QString &value) {
        printJson(QJsonObject{{QStringLiteral("section"), value}});
    });
    QObject::connect(&service, &VersoTtsService::progressChanged, &loop, [](int value) {
        printJson(QJsonObject{{QStringLiteral("progress"), value}});
    });
    // highlightChanged carries no value, so the current highlight is read back from the service.
    QObject::connect(&service, &VersoTtsService::highlightChanged, &loop, [&] {
        printJson(QJsonObject{{QStringLiteral("highlight"), highlightJson(service.highlight())}});
    });
    // The signals are connected before speak starts, so changes made as recitation begins are
    // printed too.
    service.speak(text, section, lang);
    // Returns after the idle state ends the loop; the exit status is 0 whatever states were seen.
    loop.exec();
    return 0;
}

} // namespace
} // namespace verso::cli

VERSO_CLI_COMMAND("speak", "[--section NAME] --lang CODE TEXT", verso::cli::runSpeak);
