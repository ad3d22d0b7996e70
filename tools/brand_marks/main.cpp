// verso-brand-marks OUT_DIR: draws one brand mark per skin, a square seal in the skin's
// accent colour with the character 韵 cut out in its surface colour, and writes them as
// OUT_DIR/verso_logo_<skin>.webp. Runs on the offscreen platform; the output depends only
// on the palettes and the installed Noto Serif CJK font.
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

QImage drawMark(const verso::VersoPalette &palette)
{
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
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
    if (argc != 2) {
        err << "usage: verso-brand-marks OUT_DIR" << Qt::endl;
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outDir);
    if (QFontInfo(QFont(u"Noto Serif CJK SC"_s)).family() != u"Noto Serif CJK SC"_s) {
        err << "Noto Serif CJK SC is not installed (Debian fonts-noto-cjk)" << Qt::endl;
        return 1;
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
