// The wide reader with the full corpus as its cached update, on the offscreen platform,
// watched by the stall monitor (the loop's timer that notices when it fires late):
//
//   loading      the shell created, the corpus read, parsed and made listable off the
//                loop, the state applied and the poem painted; against the anchor, the
//                reader's own parse of the same file (PoemCorpus::parseFile) in the same
//                process; then the time until the index also searches text (built on a
//                worker while the window is up);
//   stalls       the longest stall of the event loop while loading, while typing a
//                two-character search (one key every 100 ms, until the list shows the
//                result and has painted), while paging through the result list and while
//                stepping from poem to poem; each against the longest stall of the same
//                window left idle for as long (what the machine itself adds);
//   memory       peak and resident memory of the loaded reader.
//
//   build-bench/desktop_full_corpus_bench [--corpus FILE]
//
// Corpus: --corpus, else $VERSO_FULL_CORPUS, else build-bench/full_corpus.json
// (scripts/build-assets --full). Prints one line per figure.
#include "app/desktop/library_sidebar.h"
#include "app/home_shell.h"
#include "core/models/poem_corpus.h"
#include "core/platform/stall_monitor.h"
#include "core/services/prefs_service.h"
#include "core/state/home_state.h"
#include "platform/font_registry.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

using namespace verso;

namespace {

constexpr int kLimitMs = 15 * 60 * 1000;
constexpr int kKeyIntervalMs = 100;
constexpr int kSettleMs = 300;

long residentKiB()
{
    long pages = 0, resident = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs the event loop until `done` holds or the limit passes; false on the limit.
template <typename Predicate>
bool runUntil(Predicate done, int limitMs = kLimitMs)
{
    const QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

void runFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    runUntil([&] { return clock.elapsed() >= ms; });
}

// Reads the file once so that the load and the anchor both find it in the page cache.
void warmPageCache(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    while (!file.read(1 << 24).isEmpty()) {
    }
}

void typeText(QWidget *field, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &release);
        runFor(kKeyIntervalMs);
    }
}

void sendKey(QWidget *target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

void report(const char *what, const StallMonitor::Stall &stall, const StallMonitor::Stall &idle, double goalMs)
{
    std::printf("longest stall %-34s %7.1f ms (UI-thread CPU %6.1f ms) = %5.2fx the idle window's %5.1f ms; goal <= %.0f ms\n",
                what, stall.lateMs, stall.cpuMs, idle.lateMs > 0 ? stall.lateMs / idle.lateMs : 0.0,
                idle.lateMs, goalMs);
}

} // namespace

int main(int argc, char **argv)
{
    QString corpus;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--corpus") == 0 && i + 1 < argc)
            corpus = QString::fromLocal8Bit(argv[++i]);
    if (corpus.isEmpty())
        corpus = qEnvironmentVariableIsEmpty("VERSO_FULL_CORPUS")
            ? QStringLiteral(VERSO_BUILD_DIR "/full_corpus.json")
            : qEnvironmentVariable("VERSO_FULL_CORPUS");
    corpus = QFileInfo(corpus).absoluteFilePath();
    if (!QFileInfo(corpus).isFile()) {
        std::fprintf(stderr, "no corpus at %s (scripts/build-assets --full FILE)\n", qPrintable(corpus));
        return 2;
    }

    // A private home whose cached update is the full corpus; the update check fails at once.
    QTemporaryDir home;
    qputenv("VERSO_HOME_ROOT", home.path().toUtf8());
    qputenv("VERSO_SERVICE_URL", "http://127.0.0.1:9");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The notes fetches that fail against the closed port are expected here.
    qputenv("QT_LOGGING_RULES", "verso.*.warning=false;qt.qpa.*=false");
    QDir().mkpath(home.filePath(QStringLiteral("documents")));
    if (!QFile::link(corpus, home.filePath(QStringLiteral("documents/verso_poems_corpus_ota.json")))) {
        std::fprintf(stderr, "cannot link the corpus into %s\n", qPrintable(home.path()));
        return 2;
    }
    QApplication application(argc, argv);
    LocalPrefs::setStorePath(home.filePath(QStringLiteral("prefs.sqlite")));
    FontRegistry::install();
    warmPageCache(corpus);

    // Loading: from the shell's creation (loading starts there) to the first painted
    // frame with the poem.
    const long beforeKiB = residentKiB();
    QElapsedTimer clock;
    clock.start();
    auto shell = std::make_unique<HomeShell>(QStringList());
    // Loading ends once the poem is on screen; the index's text search follows on a
    // worker, and loadingFinished() says it is in.
    bool searchable = false;
    QObject::connect(shell->state(), &HomeState::loadingFinished, [&searchable] { searchable = true; });
    shell->resize(1366, 768);
    shell->show();
    // Started once the window is up, as the runner's is: the first turn of the loop is
    // measured from here.
    StallMonitor monitor;
    monitor.setLogging(false);
    HomeState *state = shell->state();
    if (!runUntil([&] { return !state->loading() || !state->loadFailure().isEmpty(); })
        || state->loading()) {
        std::fprintf(stderr, "the reader did not load the corpus: %s\n", qPrintable(state->loadFailure()));
        return 1;
    }
    shell->repaint();
    const double loadedMs = double(clock.nsecsElapsed()) / 1e6;
    const StallMonitor::Stall loadingStall = monitor.takeLongestStall();
    const qsizetype poems = state->poems().size();

    // The text search becomes ready while the window is up (and is watched for stalls).
    if (!runUntil([&] { return searchable; })) {
        std::fprintf(stderr, "the index did not finish\n");
        return 1;
    }
    const double searchableMs = double(clock.nsecsElapsed()) / 1e6;
    const StallMonitor::Stall indexingStall = monitor.takeLongestStall();
    // Memory once everything is in, the index included.
    const long loadedKiB = residentKiB() - beforeKiB;
    const long loadPeakKiB = peakKiB() - beforeKiB;

    // What the machine adds: the same window, idle, for as long as one typing run.
    runFor(1000);
    monitor.takeLongestStall();
    runFor(3 * kKeyIntervalMs + 2 * kSettleMs);
    const StallMonitor::Stall idle = monitor.takeLongestStall();

    // Typing: two characters, then the list shows the result and paints.
    QLineEdit *field = shell->sidebar()->searchField();
    QListView *list = shell->sidebar()->resultList();
    field->setFocus();
    StallMonitor::Stall typing;
    double slowestResultMs = 0;
    for (const QString &query : {QStringLiteral("明月"), QStringLiteral("春风"), QStringLiteral("li")}) {
        field->clear();
        state->_onSearchChanged(QString());
        runFor(kSettleMs);
        monitor.takeLongestStall();
        QElapsedTimer typed;
        typed.start();
        typeText(field, query);
        const qint64 lastKeyMs = typed.elapsed() - kKeyIntervalMs;
        runUntil([&] { return state->searchQuery() == query && !state->searchPending(); });
        list->viewport()->repaint();
        slowestResultMs = std::max(slowestResultMs, double(typed.elapsed() - lastKeyMs));
        runFor(kSettleMs);
        const StallMonitor::Stall stall = monitor.takeLongestStall();
        typing.lateMs = std::max(typing.lateMs, stall.lateMs);
        typing.cpuMs = std::max(typing.cpuMs, stall.cpuMs);
    }

    // Paging through the whole-corpus list and stepping from poem to poem.
    field->clear();
    state->_onSearchChanged(QString());
    runFor(kSettleMs);
    list->setFocus();
    monitor.takeLongestStall();
    for (int page = 0; page < 20; ++page) {
        sendKey(list, Qt::Key_PageDown);
        runFor(30);
    }
    sendKey(list, Qt::Key_End);
    runFor(kSettleMs);
    const StallMonitor::Stall paging = monitor.takeLongestStall();
    for (int step = 0; step < 20; ++step) {
        state->stepPoem(step % 4 == 3 ? -1 : 1);
        runFor(30);
    }
    runFor(kSettleMs);
    const StallMonitor::Stall stepping = monitor.takeLongestStall();
    shell.reset();

    // The anchor: the reader's own parse of the same file, nothing else.
    double parseMs = 0;
    {
        QElapsedTimer parse;
        parse.start();
        const CorpusReadResult read = PoemCorpus::parseFile(corpus);
        parseMs = double(parse.nsecsElapsed()) / 1e6;
        if (!read.ok()) {
            std::fprintf(stderr, "the anchor cannot parse %s: %s\n", qPrintable(corpus), qPrintable(read.error));
            return 1;
        }
    }

    std::printf("corpus: %lld poems, %s\n", qlonglong(poems), qPrintable(corpus));
    std::printf("loaded (shell created to the poem painted) %.0f ms / plain parse of the file %.0f ms = %.2fx; goal <= 1.2x\n",
                loadedMs, parseMs, parseMs > 0 ? loadedMs / parseMs : 0.0);
    std::printf("search ready (the index's text part built on a worker) %.0f ms = %.2fx the plain parse\n",
                searchableMs, parseMs > 0 ? searchableMs / parseMs : 0.0);
    report("while loading:", loadingStall, idle, 50);
    report("while the index is completed:", indexingStall, idle, 50);
    report("while typing a two-character search:", typing, idle, 33);
    report("while paging the list:", paging, idle, 33);
    report("while stepping from poem to poem:", stepping, idle, 33);
    std::printf("last key to the result shown: %.0f ms (the search waits %d ms after the last key)\n",
                slowestResultMs, int(HomeState::kSearchDebounceMs));
    std::printf("memory: loaded (index complete) %.0f MiB, peak while loading %.0f MiB = %.2fx the loaded; goal <= 1.3x\n",
                double(loadedKiB) / 1024.0, double(loadPeakKiB) / 1024.0,
                loadedKiB > 0 ? double(loadPeakKiB) / double(loadedKiB) : 0.0);
    return 0;
}
