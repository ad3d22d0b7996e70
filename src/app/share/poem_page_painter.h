#pragma once
// The poem on paper, for printing (Ctrl+P), "Export PDF" and verso-cli export-pdf: one
// painter lays out PoemExport::PageContent on A4 or Letter pages in points, breaking long
// lines at the right margin and continuing on a new page when a page is full.
//
//   ┌──────────── margin ────────────┐
//   │            title                │
//   │            byline               │
//   │   chuáng qián míng  …           │  reading row   (readings on)
//   │    床    前    明   …           │  character row (a worksheet draws □ boxes)
//   │    ID    TBM   AB   …           │  code row      (codes on)
//   └─────────────────────────────────┘
#include "core/state/poem_export.h"

#include <QPageSize>
#include <QString>

class QPagedPaintDevice;
class QWidget;

namespace verso {

// Paints every page on `device` (its first page must be current). False when the device
// cannot be painted on.
bool paintPoemPages(QPagedPaintDevice *device, const PoemExport::PageContent &content);

// Writes the pages as a PDF file (under a temporary name, then renamed); `error` says why
// not.
bool writePoemPdf(const QString &path, const PoemExport::PageContent &content, QPageSize::PageSizeId size,
                  QString *error = nullptr);

// The platform's print dialog, then the pages on the chosen printer. False when cancelled.
bool printPoem(QWidget *parent, const PoemExport::PageContent &content);

} // namespace verso
