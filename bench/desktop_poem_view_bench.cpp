// The desktop poem view on the offscreen platform, with a poem of 600 characters (50 lines
// of 12) and readings and codes shown. The anchor paints the same characters as plain
// lines with QPainter::drawText into an image of the same size. Measured against it:
//   - a full paint of the view (readings, characters, code plates);
// and against the view's own full paint, measured in the same run:
//   - one karaoke step (the highlight moves one character): its repaint, with the share
//     of the view's area it repaints as the counter "area_share";
//   - one highlight step from the state change to the painted frame (lit cells worked
//     out, the two changed cells asked for, the event loop painting them).
#include "app/desktop/poem_card.h"
#include "app/desktop/poem_view.h"
#include "core/services/prefs_service.h"
#include "core/state/home_state.h"
#include "platform/font_registry.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <iostream>
#include <map>
#include <memory>

using namespace verso;

namespace {

constexpr int kLines = 50;
constexpr int kPerLine = 12;

QStringList poemLines()
{
    const QString pool = QStringLiteral("床前明月光疑是地上霜举头望明月低头思故乡春眠不觉晓处处闻啼鸟夜来风雨声花落知多少");
    QStringList lines;
    for (int l = 0; l < kLines; ++l) {
        QString line;
        for (int c = 0; c < kPerLine - 1; ++c)
            line += pool.at((l * 7 + c) % pool.size());
        line += l % 2 ? QStringLiteral("。") : QStringLiteral("，");
        lines.append(line);
    }
    return lines;
}

// A data folder with the built lexicon and locales and a corpus of the one long poem.
QString dataFolder()
{
    static QTemporaryDir dir;
    static const bool made = [] {
        const QString built = QStringLiteral(VERSO_BUILD_DIR "/data/assets");
        QDir(dir.path()).mkpath(QStringLiteral("assets/data"));
        QDir(dir.path()).mkpath(QStringLiteral("assets/i18n"));
        QFile::copy(built + QStringLiteral("/data/char_lexicon.json"),
                    dir.filePath(QStringLiteral("assets/data/char_lexicon.json")));
        QFile::copy(built + QStringLiteral("/i18n/locales_30.json"),
                    dir.filePath(QStringLiteral("assets/i18n/locales_30.json")));
        QJsonObject poem{{"id", "long"}, {"slug", "long-poem"}, {"titleSc", "长诗"}, {"authorSc", "佚名"},
                         {"dynastySc", "唐五代"}, {"form", "唐诗"},
                         {"linesSc", QJsonArray::fromStringList(poemLines())}};
        QFile corpus(dir.filePath(QStringLiteral("assets/data/poems_corpus.json")));
        corpus.open(QIODevice::WriteOnly);
        corpus.write(QJsonDocument(QJsonArray{poem}).toJson());
        return true;
    }();
    Q_UNUSED(made);
    return dir.path();
}

struct Fixture {
    std::unique_ptr<HomeState> state;
    std::unique_ptr<PoemCard> card;
    PoemView *view = nullptr;
};

Fixture &fixture()
{
    static Fixture f = [] {
        Fixture made;
        qputenv("VERSO_DATA_DIR", dataFolder().toUtf8());
        static QTemporaryDir home;
        qputenv("VERSO_HOME_ROOT", home.path().toUtf8());
        LocalPrefs::setStorePath(home.filePath(QStringLiteral("prefs.sqlite")));
        LocalPrefs::saveLocaleCode(QStringLiteral("zh-CN"));
        made.state = std::make_unique<HomeState>();
        QEventLoop loop;
        QObject::connect(made.state.get(), &HomeState::loadingFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        made.state->_loadData();
        if (made.state->loading())
            loop.exec();
        made.state->setShowPhonetic(true);
        made.state->setShowCangjie(true);
        // Tall enough for the whole poem: a step never scrolls, so it paints only itself.
        made.card = std::make_unique<PoemCard>(made.state.get());
        made.card->resize(900, 4600);
        made.card->show();
        made.view = made.card->horizontalView();
        made.view->refresh();
        QCoreApplication::processEvents();
        return made;
    }();
    return f;
}

QImage canvas()
{
    const QSize size = fixture().view->size();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

void BM_Anchor_PlainDrawTextLines(benchmark::State &state)
{
    QImage image = canvas();
    const QStringList lines = poemLines();
    QFont font = fixture().view->font();
    font.setPixelSize(26);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::white);
        painter.setFont(font);
        painter.setPen(Qt::black);
        int y = 40;
        for (const QString &line : lines) {
            painter.drawText(QPoint(20, y), line);
            y += 40;
        }
    }
    state.counters["characters"] = double(kLines * kPerLine);
}
BENCHMARK(BM_Anchor_PlainDrawTextLines)->Unit(benchmark::kMicrosecond);

void BM_PoemViewFullPaint(benchmark::State &state)
{
    PoemView *view = fixture().view;
    QImage image = canvas();
    for (auto _ : state) {
        image.fill(Qt::white);
        view->render(&image);
    }
    state.counters["cells"] = double(view->glyphLayout().cells.size());
}
BENCHMARK(BM_PoemViewFullPaint)->Unit(benchmark::kMicrosecond);

// The highlight walks the poem one character at a time, as a recitation does.
std::optional<HighlightSpan> stepSpan(int step)
{
    const PoemGlyphLayout &layout = fixture().view->glyphLayout();
    const GlyphCell &cell = layout.cells.at(step % layout.cells.size());
    return HighlightSpan{QStringLiteral("poem"), cell.karaokeOffset, cell.karaokeOffset + 1};
}

void BM_KaraokeStepRepaint(benchmark::State &state)
{
    PoemView *view = fixture().view;
    QImage image = canvas();
    int step = 0;
    double area = 0;
    int steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QRegion dirty;
        for (const QRect &rect : view->showHighlight(stepSpan(step++)))
            dirty += rect;
        QCoreApplication::processEvents();
        state.ResumeTiming();
        view->render(&image, dirty.boundingRect().topLeft(), dirty);
        state.PauseTiming();
        for (const QRect &rect : dirty)
            area += double(rect.width()) * rect.height();
        ++steps;
        state.ResumeTiming();
    }
    state.counters["area_share"] = area / steps / (double(view->width()) * view->height());
}
BENCHMARK(BM_KaraokeStepRepaint)->Unit(benchmark::kMicrosecond);

// Full frame through the event loop, the anchor of the step below.
void BM_PoemViewFullFrame(benchmark::State &state)
{
    PoemView *view = fixture().view;
    for (auto _ : state) {
        view->update();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_PoemViewFullFrame)->Unit(benchmark::kMicrosecond);

void BM_HighlightStepToFrame(benchmark::State &state)
{
    PoemView *view = fixture().view;
    int step = 0;
    for (auto _ : state) {
        view->showHighlight(stepSpan(step++));
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_HighlightStepToFrame)->Unit(benchmark::kMicrosecond);

// Prints each figure as a ratio to its anchor, both from this run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            _times[run.run_name.function_name] = run.GetAdjustedRealTime();
            if (const auto share = run.counters.find("area_share"); share != run.counters.end())
                _areaShare = share->second;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto ratio = [this](const char *figure, const char *anchor) {
            const double a = _times[anchor];
            return a > 0 ? _times[figure] / a : 0.0;
        };
        std::cout << "\nfull paint / plain drawText of the same characters: "
                  << ratio("BM_PoemViewFullPaint", "BM_Anchor_PlainDrawTextLines") << "x\n"
                  << "karaoke step repaint / full paint: "
                  << 100 * ratio("BM_KaraokeStepRepaint", "BM_PoemViewFullPaint") << " % (repainted area "
                  << 100 * _areaShare << " % of the view)\n"
                  << "highlight step to painted frame / full frame through the event loop: "
                  << ratio("BM_HighlightStepToFrame", "BM_PoemViewFullFrame") << "x\n";
    }

private:
    std::map<std::string, double> _times;
    double _areaShare = 0;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    qputenv("VERSO_DATA_DIR", QByteArray(VERSO_BUILD_DIR "/data"));
    FontRegistry::install();
    fixture();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
