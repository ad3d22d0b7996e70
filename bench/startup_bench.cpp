// Start-up: process start to the first painted frame with the poem shown
// (`verso --first-poem-frame`, offscreen), against the anchor measured in the same run: a
// bare Qt Widgets program that opens a window with one label and reports its first
// painted frame (bench/bare_label_window.cpp), on the same platform plugin. Each
// iteration starts a fresh process and stops the clock at the line it prints. The
// summary prints the ratio.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <iostream>
#include <map>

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

void run(benchmark::State &s, const QString &program, const QStringList &arguments, const QByteArray &line)
{
    for (auto _ : s) {
        const double seconds = timeToLine(program, arguments, line);
        if (seconds == 0) {
            s.SkipWithError("the program did not report its first frame");
            return;
        }
        s.SetIterationTime(seconds);
    }
}

void BM_VersoFirstPoemFrame(benchmark::State &s)
{
    run(s, QStringLiteral(VERSO_BUILD_DIR "/verso"), {QStringLiteral("--first-poem-frame")}, "first-poem-frame");
}

void BM_Anchor_BareLabelWindow(benchmark::State &s)
{
    run(s, QStringLiteral(VERSO_BUILD_DIR "/bare_label_window"), {}, "first-frame");
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                _times[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double anchor = _times["BM_Anchor_BareLabelWindow"];
        std::cout << "\nstart-up to the first poem frame / bare label window (same run): "
                  << (anchor > 0 ? _times["BM_VersoFirstPoemFrame"] / anchor : 0) << "x\n";
    }

private:
    std::map<std::string, double> _times;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("BM_Anchor_BareLabelWindow", BM_Anchor_BareLabelWindow)
        ->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_VersoFirstPoemFrame", BM_VersoFirstPoemFrame)
        ->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
