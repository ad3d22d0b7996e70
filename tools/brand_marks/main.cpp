// verso-brand-marks OUT_DIR: draws one brand mark per skin, a square seal in the skin's
// accent colour with the character 韵 cut out in its surface colour, and writes them as
// OUT_DIR/verso_logo_<skin>.webp. Runs on the offscreen platform; the output depends only
// on the palettes and the installed Noto Serif CJK font.
// verso-brand-marks --icons OUT_DIR: the default skin's mark as the application icon in
// the desktop's icon-theme sizes, OUT_DIR/hicolor/<n>x<n>/apps/inc.quoven.verso.png.
#include "core/theme/app_themes.h"

#include <QColor>
#include <QDir>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSize = 128;

QImage drawMark(const verso::VersoPalette &palette, int size = kSize)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // The mark is designed on a 128-pixel grid; other sizes scale that drawing.
    p.scale(double(size) / kSize, double(size) / kSize);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    //  +----------------+   seal: accent square, rounded corners
    //  | +------------+ |   inner frame: surface colour, 3 px, inset 9 px
    //  | |     韵     | |   glyph: surface colour, centred
    //  | +------------+ |
    //  +----------------+
    const QColor accent = QColor::fromRgba(palette.accent);
    const QColor surface = QColor::fromRgba(palette.surface);
    const QRectF outer(4, 4, kSize - 8, kSize - 8);
    QPainterPath seal;
    seal.addRoundedRect(outer, 14, 14);
    p.fillPath(seal, accent);

    p.setPen(QPen(surface, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(outer.adjusted(9, 9, -9, -9), 8, 8);

    QFont font(u"Noto Serif CJK SC"_s);
    font.setPixelSize(70);
    font.setWeight(QFont::Bold);
    p.setFont(font);
    p.setPen(surface);
    p.drawText(outer, Qt::AlignCenter, u"韵"_s);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const bool icons = argc == 3 && QByteArray(argv[1]) == "--icons";
    if (argc != 2 && !icons) {
        err << "usage: verso-brand-marks [--icons] OUT_DIR" << Qt::endl;
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[argc - 1]);
    QDir().mkpath(outDir);
    if (QFontInfo(QFont(u"Noto Serif CJK SC"_s)).family() != u"Noto Serif CJK SC"_s) {
        err << "Noto Serif CJK SC is not installed (Debian fonts-noto-cjk)" << Qt::endl;
        return 1;
    }
    if (icons) {
        for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
            const QString folder = outDir + u"/hicolor/%1x%1/apps"_s.arg(size);
            QDir().mkpath(folder);
            const QString path = folder + u"/inc.quoven.verso.png"_s;
            if (!drawMark(verso::paletteFor(verso::VersoSkin::ricePaper), size).save(path, "png")) {
                err << path << ": cannot write" << Qt::endl;
                return 1;
            }
        }
        return 0;
    }
    for (verso::VersoSkin skin : verso::kAllSkins) {
        const QString path = outDir + u"/verso_logo_"_s + verso::skinValueName(skin) + u".webp"_s;
        QImageWriter writer(path, "webp");
        writer.setQuality(90);
        if (!writer.write(drawMark(verso::paletteFor(skin)))) {
            err << path << ": " << writer.errorString() << Qt::endl;
            return 1;
        }
    }
    return 0;
}
