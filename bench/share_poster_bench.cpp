// Exporting the share poster: the long scroll of 琵琶行 (48 lines) painted and encoded as
// PNG, against the anchor measured in the same run: QImage::save of a blank image of the
// same pixel size, i.e. the PNG encoding alone. The goal is at most 2x: painting must not
// dominate the encoding.
#include "app/share/share_poster_export.h"
#include "core/models/poem_corpus.h"
#include "core/platform/asset_bundle.h"
#include "core/services/service_endpoints.h"
#include "core/share/share_card_state.h"
#include "core/share/share_export.h"
#include "platform/font_registry.h"

#include <QBuffer>
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <iostream>
#include <map>

namespace {

using namespace verso;

struct Fixture {
    std::unique_ptr<SharePosterPainter> painter;
    QSize pixels;
    double ratio = 0;

    Fixture()
    {
        // Setting the data directory comes before any of the file reads below, all of which go
        // through AssetBundle.
        qputenv("VERSO_DATA_DIR", VERSO_BUILD_DIR "/data");
        FontRegistry::install();
        ServiceEndpoints::setBaseUrlOverride(QStringLiteral("http://127.0.0.1:8765"));
        const PoemList poems =
            PoemCorpus::parseFile(AssetBundle::filePath(QStringLiteral("assets/data/poems_corpus.json"))).poems;
        const LocaleList locales =
            LocaleItem::listFromJson(*AssetBundle::read(QStringLiteral("assets/i18n/locales_30.json"))).value();
        const CharLexicon lexicon =
            CharLexicon::fromJson(*AssetBundle::read(QStringLiteral("assets/data/char_lexicon.json"))).value();
        // Keeps the last poem whose slug matches; if none matches, the painter is built from a
        // default-constructed Poem and the benchmark still runs.
        Poem poem;
        for (const Poem &p : poems)
            if (p.slug == QLatin1String("pipaxing-baijuyi"))
                poem = p;
        ShareCardState state({poem, locales.first(), lexicon, VersoSkin::ricePaper, true, true, false});
        painter = std::make_unique<SharePosterPainter>(state.posterContent(false), state.shareTemplate());
        // The device pixel ratio follows from the poster's logical height, and the rounded product
        // is the pixel size both benchmarks use. For example, a 400 by 3000 poster at ratio 2
        // gives 800 by 6000 pixels.
        const QSizeF size = painter->posterSize({});
        ratio = sharePixelRatio(size.height());
        pixels = (size * ratio).toSize();
    }
};

// Built on first call and then shared. main calls it before registering, so fonts, corpus and
// painter setup fall outside every timed iteration.
Fixture &fixture()
{
    static Fixture f;
    return f;
}

// Anchor: the image is allocated and filled once outside the loop, so each iteration times only
// the PNG encoding into a fresh in-memory buffer of the same pixel size as the poster.
void BM_Anchor_BlankImageSave(benchmark::State &state)
{
    QImage blank(fixture().pixels, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::white);
    for (auto _ : state) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        blank.save(&buffer, "PNG");
        // Using the encoded size keeps the save from being treated as dead work.
        benchmark::DoNotOptimize(png.size());
    }
}

// Each iteration paints and encodes with the one shared painter, so painting plus encoding is
// compared with encoding alone.
void BM_ExportLongScroll(benchmark::State &state)
{
    for (auto _ : state) {
        const SharePosterPng png = exportSharePosterPng(*fixture().painter, {});
        benchmark::DoNotOptimize(png.png.size());
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Records each benchmark's adjusted real time by function name, from plain iteration rows or a
    // median aggregate; a later row for the same name overwrites an earlier one.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                _times[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // Runs after every benchmark has reported. A name that was never recorded reads as 0 through
    // the map's operator[], so a missing anchor prints a ratio of 0 rather than dividing by zero.
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double anchor = _times["BM_Anchor_BlankImageSave"];
        std::cout << "\nlong scroll " << fixture().pixels.width() << "x" << fixture().pixels.height() << " px at ratio "
                  << fixture().ratio << "\nexport / blank PNG save (same run): "
                  << (anchor > 0 ? _times["BM_ExportLongScroll"] / anchor : 0) << "x\n";
    }

private:
    std::map<std::string, double> _times;
};

} // namespace

int main(int argc, char **argv)
{
    // The platform must be chosen before QGuiApplication is constructed; an explicit
    // QT_QPA_PLATFORM from the caller is left as it is.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    fixture();
    // A fixed count of 10 iterations for both keeps the two measurements comparable.
    benchmark::RegisterBenchmark("BM_Anchor_BlankImageSave", BM_Anchor_BlankImageSave)
        ->Unit(benchmark::kMillisecond)->Iterations(10);
    benchmark::RegisterBenchmark("BM_ExportLongScroll", BM_ExportLongScroll)->Unit(benchmark::kMillisecond)->Iterations(10);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
