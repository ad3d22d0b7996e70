// The library's result list over a full-size corpus: painting one page of the sidebar's
// list (model over HomeState's filtered list, painting delegate) while paging from top to
// bottom, against the anchor measured in the same run: a QListView over a
// QStringListModel of the same titles, same viewport, same paging. The summary prints the
// ratio and the model's own memory per row.
//
// Corpus: $VERSO_BENCH_CORPUS (e.g. from `scripts/build-assets --full FILE`), else the
// built-in corpus repeated with varied ids and titles up to about 330,000 poems.
#include "app/desktop/poem_list_model.h"
#include "app/kit/theme.h"
#include "app/kit/theme_tokens.h"
#include "core/models/poem_corpus.h"
#include "core/services/prefs_service.h"
#include "core/state/home_state.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <iostream>
#include <map>

using namespace verso;

namespace {

// The row count to reach when no corpus file is given: the built-in corpus is copied until this
// many poems exist.
constexpr int kSyntheticSize = 330000;
// Both lists and the render target use this size, so every page paints the same pixel area.
constexpr QSize kViewport(verso::tokens::sidebarWidth, 720);

// Prefers VERSO_BENCH_CORPUS. If that file fails to parse or holds no poems, it prints the error
// and falls back to the synthetic corpus. It exits with 1 if the built-in corpus is missing too.
PoemList loadCorpus()
{
    const QByteArray path = qgetenv("VERSO_BENCH_CORPUS");
    if (!path.isEmpty()) {
        CorpusReadResult corpus = PoemCorpus::parseFile(QString::fromLocal8Bit(path));
        if (corpus.ok() && !corpus.poems.isEmpty())
            return corpus.poems;
        std::cerr << "cannot read " << path.constData() << ": " << corpus.error.toStdString() << "\n";
    }
    CorpusReadResult builtIn = PoemCorpus::parseFile(QStringLiteral(VERSO_BUILD_DIR "/data/assets/data/poems_corpus.json"));
    if (!builtIn.ok() || builtIn.poems.isEmpty()) {
        std::cerr << "no corpus: " << builtIn.error.toStdString() << "\n";
        std::exit(1);
    }
    PoemList poems;
    poems.reserve(kSyntheticSize);
    // The outer loop counts copies, and the inner loop stops part-way through a copy once the
    // target is reached. For example, with 1,000 built-in poems, copies 0 to 329 run, and the last
    // copy is complete.
    for (int copy = 0; poems.size() < kSyntheticSize; ++copy)
        for (const Poem &source : std::as_const(builtIn.poems)) {
            if (poems.size() >= kSyntheticSize)
                break;
            Poem poem = source;
            // Copy 0 stays as it is. In copy 3, id "x" becomes "x-3" and the title gets "3"
            // appended, so the rows differ in id, slug and title.
            if (copy > 0) {
                const QString suffix = QString::number(copy);
                poem.id += QLatin1Char('-') + suffix;
                poem.slug += QLatin1Char('-') + suffix;
                poem.titleSc += suffix;
            }
            poems.append(poem);
        }
    return poems;
}

// Members are destroyed in reverse order, so each view goes before the model it shows, and the
// sidebar model goes before the state it reads.
struct Fixture {
    QTemporaryDir home;
    HomeState state;
    std::unique_ptr<PoemListModel> model;
    std::unique_ptr<QListView> view;
    std::unique_ptr<QStringListModel> anchorModel;
    std::unique_ptr<QListView> anchorView;

    Fixture()
    {
        LocalPrefs::setStorePath(home.filePath(QStringLiteral("prefs.sqlite")));
        QEventLoop loop;
        // Connected before _loadData so a finish signalled during the call is not missed. The loop
        // only runs if loading is still under way.
        QObject::connect(&state, &HomeState::loadingFinished, &loop, &QEventLoop::quit);
        state._loadData();
        if (state.loading())
            loop.exec();
        // Swaps the large corpus in after the regular load, so the sidebar model reads it on
        // refresh.
        state.replaceCorpus(loadCorpus());

        model = std::make_unique<PoemListModel>(&state);
        model->refresh();
        view = std::make_unique<QListView>();
        // The delegate is parented to the view, which deletes it.
        auto *delegate = new PoemListDelegate(model.get(), view.get());
        delegate->setTheme(Theme(VersoSkin::ricePaper, QStringLiteral("zh-CN")));
        setUp(*view, model.get());
        view->setItemDelegate(delegate);

        // The anchor shows the titles of state.poems(), in that order, with Qt's default delegate.
        QStringList titles;
        titles.reserve(state.poems().size());
        for (const Poem &poem : state.poems())
            titles.append(poem.titleSc);
        anchorModel = std::make_unique<QStringListModel>(titles);
        anchorView = std::make_unique<QListView>();
        setUp(*anchorView, anchorModel.get());
    }

    // Both lists get the same settings. Showing the list and processing events lays it out and
    // exposes it before any timing starts.
    static void setUp(QListView &list, QAbstractItemModel *m)
    {
        list.setModel(m);
        list.setUniformItemSizes(true);
        // Laid out in one pass before timing: the benchmark measures painting, not layout.
        list.setLayoutMode(QListView::SinglePass);
        list.setFrameShape(QFrame::NoFrame);
        list.setSelectionMode(QAbstractItemView::NoSelection);
        list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        list.resize(kViewport);
        list.show();
        list.doItemsLayout();
        QCoreApplication::processEvents();
    }
};

Fixture &fixture()
{
    // A function-local static, first built from main before the benchmarks run, so loading and
    // layout are never timed.
    static Fixture f;
    return f;
}

// One iteration: scroll one page further (wrapping at the end), paint the viewport.
void pageThrough(benchmark::State &s, QListView &list, const char *name)
{
    // The image is reused across iterations and not cleared between them, so each render paints
    // over the last page.
    QImage target(kViewport, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    QScrollBar *bar = list.verticalScrollBar();
    int pages = 0;
    for (auto _ : s) {
        // The scroll mode is per pixel, so the step is one viewport height. For example, with a
        // maximum of 100,000, a value of 99,500 would give 100,220, so the bar goes back to 0.
        const int next = bar->value() + list.viewport()->height();
        bar->setValue(next > bar->maximum() ? 0 : next);
        // Renders the viewport synchronously into the image without going through the event loop.
        list.viewport()->render(&target);
        ++pages;
    }
    s.counters["pages"] = pages;
    // What was painted last, to look at: $VERSO_BENCH_SNAPSHOT_DIR/<benchmark>.png.
    const QByteArray snapshots = qgetenv("VERSO_BENCH_SNAPSHOT_DIR");
    if (!snapshots.isEmpty())
        target.save(QString::fromLocal8Bit(snapshots) + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
    s.counters["rows"] = list.model()->rowCount();
}

void BM_SidebarList(benchmark::State &s)
{
    pageThrough(s, *fixture().view, "sidebar");
}

void BM_Anchor_QStringListModel(benchmark::State &s)
{
    pageThrough(s, *fixture().anchorView, "anchor");
}

// Records each run's adjusted real time by function name, then prints the sidebar/anchor ratio in
// Finalize. For example, 600 µs against 200 µs gives 3x. If a filter leaves the anchor out, the
// missing map entry reads 0 and the ratio prints as 0.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            _times[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double anchor = _times["BM_Anchor_QStringListModel"];
        std::cout << "\nlist paging, paint per page / QListView+QStringListModel (same run): "
                  << (anchor > 0 ? _times["BM_SidebarList"] / anchor : 0) << "x\n"
                  << "list model memory per row beyond the corpus: 0 bytes (rows are the filtered "
                     "list's entries; the model keeps "
                  << sizeof(PoemListModel) << " bytes in all)\n";
    }

private:
    std::map<std::string, double> _times;
};

} // namespace

int main(int argc, char **argv)
{
    // Both variables are set before QApplication exists, so the offscreen platform is the one
    // chosen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VERSO_DATA_DIR", VERSO_BUILD_DIR "/data");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // This first call builds the fixture.
    std::cout << "corpus: " << fixture().state.poems().size() << " poems\n";
    // Registered at run time, after the fixture exists. The sidebar list runs before the anchor.
    benchmark::RegisterBenchmark("BM_SidebarList", BM_SidebarList)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_Anchor_QStringListModel", BM_Anchor_QStringListModel)
        ->Unit(benchmark::kMicrosecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
