// Start-up: process start to the first painted frame with the poem shown
// (`verso --first-poem-frame`, offscreen), against the anchor measured in the same run: a
// bare Qt Widgets program that opens a window with one label and reports its first
// painted frame (bench/bare_label_window.cpp), on the same platform plugin. Each
// iteration starts both programs afresh, one after the other (so a shared machine's load
// weighs on both alike), and stops each clock at the line the program prints. The summary
// prints the ratio of the medians.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <iostream>
#include <algorithm>
#include <vector>

namespace {

constexpr int kLimitMs = 60000;

// Starts `program`, returns the seconds until it prints `line` (0 on failure).
double timeToLine(const QString &program, const QStringList &arguments, const QByteArray &line)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("VERSO_HOME_ROOT"), home.path());
    // Nothing listens there: the start-up update check fails at once.
    environment.insert(QStringLiteral("VERSO_SERVICE_URL"), QStringLiteral("http://127.0.0.1:9"));
    QProcess process;
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    const QDeadlineTimer deadline(kLimitMs);
    double seconds = 0;
    while (!deadline.hasExpired() && seconds == 0) {
        if (!process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            break;
        while (process.canReadLine())
            if (process.readLine().trimmed() == line)
                seconds = double(clock.nsecsElapsed()) / 1e9;
    }
    process.kill();
    process.waitForFinished();
    return seconds;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Each iteration starts the anchor and then the reader, one after the other, so that both
// meet the same load on a shared machine; the iteration's time is the reader's.
void BM_PairedStarts(benchmark::State &s)
{
    std::vector<double> bare, verso;
    for (auto _ : s) {
        const double anchor =
            timeToLine(QStringLiteral(VERSO_BUILD_DIR "/bare_label_window"), {}, "first-frame");
        const double reader = timeToLine(QStringLiteral(VERSO_BUILD_DIR "/verso"),
                                         {QStringLiteral("--first-poem-frame")}, "first-poem-frame");
        if (anchor == 0 || reader == 0) {
            s.SkipWithError("a program did not report its first frame");
            return;
        }
        bare.push_back(anchor);
        verso.push_back(reader);
        s.SetIterationTime(reader);
    }
    const double b = median(bare), v = median(verso);
    s.counters["bare_ms"] = b * 1e3;
    s.counters["verso_ms"] = v * 1e3;
    s.counters["ratio"] = b > 0 ? v / b : 0;
    std::cout << "\nstart-up to the first poem frame / bare label window (medians of " << verso.size()
              << " paired starts): " << (b > 0 ? v / b : 0) << "x (" << v * 1e3 << " ms against "
              << b * 1e3 << " ms)\n";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("BM_PairedStarts", BM_PairedStarts)
        ->UseManualTime()->Iterations(12)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
