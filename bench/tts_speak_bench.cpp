// Time from speak() to "playing" with the real Qt Multimedia player against the companion
// service on loopback: with the piece's audio already in the speech cache (warm) and with
// an empty speech cache (cold: one download, the service having synthesised the text
// before). The cold case is the anchor; the warm case reads as a fraction of it.
#include "core/services/service_endpoints.h"
#include "core/services/tts/verso_tts_service.h"
#include "platform/platform_init.h"
#include "platform/qt_audio_player.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <memory>

using verso::PoemPlaybackState;
using verso::VersoTtsService;

namespace {

const QString kText = QStringLiteral("春眠不觉晓，处处闻啼鸟。");

QTemporaryDir &home()
{
    static QTemporaryDir dir;
    return dir;
}

QString cacheDir()
{
    return home().path() + QStringLiteral("/appdata/verso_tts_cache");
}

// Waits on the event loop until the service reaches `target` (at most 30 s).
bool waitForState(VersoTtsService &tts, PoemPlaybackState target)
{
    if (tts.state() == target)
        return true;
    QEventLoop loop;
    QObject::connect(&tts, &VersoTtsService::stateChanged, &loop, [&](PoemPlaybackState s) {
        if (s == target)
            loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    return tts.state() == target;
}

void speakToPlaying(benchmark::State &state, bool warm)
{
    VersoTtsService tts([] { return std::make_unique<verso::QtAudioPlayer>(); }, nullptr);
    // One recitation first: the service synthesises and caches the text, and the player
    // and network stack are set up, so only the reader's cache differs between cases.
    tts.playPoem(QStringLiteral("zh-CN"), kText);
    waitForState(tts, PoemPlaybackState::playing);
    tts.stop();
    waitForState(tts, PoemPlaybackState::idle);
    for (auto _ : state) {
        if (!warm)
            QDir(cacheDir()).removeRecursively();
        QElapsedTimer timer;
        timer.start();
        tts.playPoem(QStringLiteral("zh-CN"), kText);
        if (!waitForState(tts, PoemPlaybackState::playing)) {
            state.SkipWithError("never started playing");
            break;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        tts.stop();
        waitForState(tts, PoemPlaybackState::idle);
    }
}

void BM_Anchor_SpeakToPlayingColdCache(benchmark::State &state)
{
    speakToPlaying(state, false);
}
BENCHMARK(BM_Anchor_SpeakToPlayingColdCache)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_SpeakToPlayingWarmCache(benchmark::State &state)
{
    speakToPlaying(state, true);
}
BENCHMARK(BM_SpeakToPlayingWarmCache)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    verso::initProcessEnvironment();
    qputenv("VERSO_HOME_ROOT", home().path().toUtf8());
    QGuiApplication app(argc, argv);
    verso::initApplicationIdentity();

    QProcess service;
    service.setProgram(QStringLiteral(VERSO_BUILD_DIR "/verso-service"));
    service.setArguments({QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                          QStringLiteral("--cache"), home().path() + QStringLiteral("/service-cache")});
    service.start();
    if (!service.waitForStarted(10000) || !service.waitForReadyRead(30000)) {
        fprintf(stderr, "verso-service did not start (build it first)\n");
        return 1;
    }
    const QString url = QString::fromUtf8(service.readLine().trimmed());
    verso::ServiceEndpoints::setBaseUrlOverride(url);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    service.terminate();
    service.waitForFinished(10000);
    return 0;
}
