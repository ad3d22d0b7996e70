/*
 * Lays out a poem as paged output and sends it to a PDF file or a printer. paintPoemPages does all
 * the drawing on any QPagedPaintDevice: a centred title and byline, then each poem line as rows of
 * fixed-width character cells, with an optional reading above each cell and an optional code
 * below, starting a new page whenever a row would overflow. writePoemPdf wraps it in a QPdfWriter
 * over a QSaveFile, so a failed paint leaves any existing file at the path unchanged. printPoem
 * runs the print dialog and then paints to the chosen printer.
 */
#include "app/share/poem_page_painter.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>

namespace verso {

namespace {

// Sizes in points (1/72 inch): paper wants fixed sizes, not screen tokens.
struct PageMetrics {
    double margin = 56;
    double titleSize = 22;
    double bylineSize = 11;
    double charSize = 20;
    double readingSize = 8.5;
    double codeSize = 7.5;
    double cell = 30;      // width of one character cell
    double lineGap = 10;   // between two lines of cells
};

QFont fontOf(const QStringList &families, double points, bool bold = false)
{
    QFont font;
    font.setFamilies(families);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

const QStringList &hanFamilies()
{
    // A static list built once; the families are tried in this order.
    static const QStringList families{QStringLiteral("VersoSans"), QStringLiteral("Noto Serif CJK SC"),
                                      QStringLiteral("Noto Sans CJK SC")};
    return families;
}

const QStringList &latinFamilies()
{
    static const QStringList families{QStringLiteral("VersoLatin"), QStringLiteral("Noto Sans"),
                                      QStringLiteral("DejaVu Sans")};
    return families;
}

} // namespace

bool paintPoemPages(QPagedPaintDevice *device, const PoemExport::PageContent &content)
{
    QPainter painter;
    if (!device || !painter.begin(device))
        return false;
    const PageMetrics m;
    // Work in points whatever the device's resolution.
    const double scale = device->logicalDpiX() / 72.0;
    painter.scale(scale, scale);
    const QSizeF page(device->width() / scale, device->height() / scale);
    // With 56-point margins on a 595-point page, the area is about 483 points wide.
    const QRectF area(m.margin, m.margin, page.width() - 2 * m.margin, page.height() - 2 * m.margin);
    painter.setPen(Qt::black);
    double y = area.top();

    // Draws one centred band of the given height and moves y past it.
    auto text = [&](const QString &value, const QFont &font, double height) {
        painter.setFont(font);
        painter.drawText(QRectF(area.left(), y, area.width(), height), Qt::AlignHCenter | Qt::AlignVCenter, value);
        y += height;
    };
    text(content.title, fontOf(hanFamilies(), m.titleSize, true), m.titleSize * 1.8);
    text(content.byline, fontOf(hanFamilies(), m.bylineSize), m.bylineSize * 2.2);
    y += m.lineGap;

    // The reading and code rows take space only if some cell anywhere in the poem has them. This
    // keeps every row the same height on every page.
    bool anyReading = false, anyCode = false;
    for (const auto &line : content.lines)
        for (const PoemExport::PageCell &cell : line) {
            anyReading = anyReading || !cell.reading.isEmpty();
            anyCode = anyCode || !cell.code.isEmpty();
        }
    const double readingRow = anyReading ? m.readingSize * 1.8 : 0;
    const double charRow = m.charSize * 1.6;
    const double codeRow = anyCode ? m.codeSize * 1.8 : 0;
    // With both extra rows the height is 15.3 + 32 + 13.5 + 10 = 70.8 points.
    const double rowHeight = readingRow + charRow + codeRow + m.lineGap;
    // A 483-point area fits 16 cells; the row holds at least one cell even when the area is
    // narrower than a cell.
    const int perRow = std::max(1, int(area.width() / m.cell));
    const QFont charFont = fontOf(hanFamilies(), m.charSize);
    const QFont readingFont = fontOf(latinFamilies() + hanFamilies(), m.readingSize);
    const QFont codeFont = fontOf(latinFamilies(), m.codeSize);

    for (const auto &line : content.lines) {
        // The start == 0 test lets an empty line run once as a blank row, and the break below
        // stops it there. A 20-cell line with 16 per row draws cells 0 to 15 and then 16 to 19.
        for (qsizetype start = 0; start < line.size() || start == 0; start += perRow) {
            // The page break is checked before each row. If newPage fails, the whole paint returns
            // false.
            if (y + rowHeight > area.bottom()) {
                if (!device->newPage())
                    return false;
                y = area.top();
            }
            const qsizetype count = std::min<qsizetype>(perRow, line.size() - start);
            // Each chunk is centred: 4 cells on a 483-point area start 181.5 points in.
            double x = area.left() + (area.width() - count * m.cell) / 2;
            for (qsizetype i = start; i < start + count; ++i, x += m.cell) {
                const PoemExport::PageCell &cell = line.at(i);
                if (!cell.reading.isEmpty()) {
                    painter.setFont(readingFont);
                    // The reading box is two cells wide and centred on the cell, so a reading
                    // longer than one cell can extend over its neighbours.
                    painter.drawText(QRectF(x - m.cell / 2, y, m.cell * 2, readingRow), Qt::AlignCenter, cell.reading);
                }
                const QRectF box(x, y + readingRow, m.cell, charRow);
                // A hidden character is drawn as an empty square 23 points on a side, in place of
                // its text.
                if (cell.hidden) {
                    const double side = m.charSize * 1.15;
                    painter.drawRect(QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side));
                } else {
                    painter.setFont(charFont);
                    painter.drawText(box, Qt::AlignCenter, cell.text);
                }
                if (!cell.code.isEmpty()) {
                    painter.setFont(codeFont);
                    painter.drawText(QRectF(x - m.cell / 2, y + readingRow + charRow, m.cell * 2, codeRow),
                                     Qt::AlignCenter, cell.code);
                }
            }
            y += rowHeight;
            if (line.isEmpty())
                break;
        }
    }
    // The result of end() becomes the function's result.
    return painter.end();
}

bool writePoemPdf(const QString &path, const PoemExport::PageContent &content, QPageSize::PageSizeId size,
                  QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(size));
        // Zero device margins, because paintPoemPages applies its own 56-point margin from the
        // page edge.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(300);
        writer.setTitle(content.title);
        writer.setCreator(QStringLiteral("Verso"));
        if (!paintPoemPages(&writer, content)) {
            // cancelWriting discards the temporary output, and the function returns before
            // commit(), so the file at the path stays as it was.
            file.cancelWriting();
            if (error)
                *error = QStringLiteral("the pages could not be painted");
            return false;
        }
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool printPoem(QWidget *parent, const PoemExport::PageContent &content)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(content.title);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPrintDialog dialog(&printer, parent);
    dialog.setAccessibleName(QStringLiteral("Print"));
    // A cancelled dialog returns false, just as a failed paint does.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return paintPoemPages(&printer, content);
}

} // namespace verso
