/*
 * Sends a song's laid-out pages to a QPrinter through a GDI-style device context. The print
 * dialog, the preview and the PDF export each give the printer the song's paper and then go
 * through PrintSongPages, which brings the layout up to date, hides the selection and draws page
 * by page. The print scale enters twice, in the paper size and in the mapping of each page, and
 * both must use the same value or the drawing no longer fits the sheet.
 */
#include "views/song_printing.h"

#include <QDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPageSize>
#include <QPrinter>
#include <algorithm>
#include <cstdlib>

#include "model/document.h"
#include "model/note.h"
#include "model/page_drawing.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/printer_dc.h"

namespace {
constexpr int kTwipsPerInch = 1440;
constexpr int kTwipsPerPoint = 20;
constexpr long long kLetterWidth = 12240, kLetterHeight = 15840;
}  // namespace

// Each note's mark is read before it is cleared, so the destructor can put it back. The list holds
// plain pointers: the notes must not be deleted while this object lives.
CPrintSelectionHider::CPrintSelectionHider(CQVX20Doc& doc) {
  for (CEvent2* e : doc.GetSelectedEvents())
    for (int i = 0; e && i < e->GetNoteCount(); ++i) {
      CNote2* n = e->GetNoteAt(i);
      m_marks.emplace_back(n, n->GetSelected());
      n->SetSelected(0);
    }
}

CPrintSelectionHider::~CPrintSelectionHider() {
  for (auto& [note, state] : m_marks) note->SetSelected(state);
}

int SongPrintScale(const CQVX20Doc& doc) {
  const int s = doc.GetPrintScale();
  return s > 0 ? s : 100;
}

void PrintSongPage(CDC* dc, CQVX20Doc& doc, int dpi, int page) {
  // A smaller scale puts more logical units into an inch. At 100 percent it is 1440, at 50 percent
  // 1440 * 100 / 50 = 2880, so the same drawing comes out half as large.
  const int logicalInch = kTwipsPerInch * 100 / SongPrintScale(doc);
  dc->SetMapMode(MM_ISOTROPIC);
  dc->SetWindowExt(logicalInch, logicalInch);
  // The negative height turns the y axis upwards, so the page's content lies at negative y. In
  // MM_ISOTROPIC the window extent has to be set before the viewport extent, because GDI fits the
  // viewport to it.
  dc->SetViewportExt(dpi, -dpi);
  dc->SetWindowOrg(0, 0);
  // Device units start at the printable area; the page is drawn from the paper's corner.
  dc->SetViewportOrg(-dc->GetDeviceCaps(PHYSICALOFFSETX), -dc->GetDeviceCaps(PHYSICALOFFSETY));
  const UINT oldAlign = dc->SetTextAlign(TA_CENTER | TA_TOP);
  DrawLayoutPage(dc, SourceOf(doc), page);
  dc->SetTextAlign(oldAlign);
}

// Works in twips and ends in points: a layout page 24480 wide at 50 percent gives 12240 twips,
// which is 612 points. Negative extents count by their size, and long long keeps the product with
// the scale from overflowing.
QPageSize SongPaperSize(const CQVX20Doc& doc) {
  // The layout's page is the paper divided by the print scale.
  const CSize page = doc.GetPageSize();
  const long long scale = SongPrintScale(doc);
  long long w = std::llabs(static_cast<long long>(page.cx)) * scale / 100;
  long long h = std::llabs(static_cast<long long>(page.cy)) * scale / 100;
  // A page size no program lays out (a damaged file) prints on the default page.
  if (w <= 0 || h <= 0 || w > 10 * kLetterWidth || h > 10 * kLetterHeight) {
    w = kLetterWidth;
    h = kLetterHeight;
  }
  return QPageSize(QSizeF(static_cast<double>(w) / kTwipsPerPoint, static_cast<double>(h) / kTwipsPerPoint),
                   QPageSize::Point, QString(), QPageSize::FuzzyMatch);
}

// A page of 792 x 612 points is set as 612 x 792 paper with landscape orientation.
void UseSongPaper(QPrinter& printer, const CQVX20Doc& doc) {
  const QSizeF size = SongPaperSize(doc).size(QPageSize::Point);
  // Paper sizes are upright; a wide page is that paper turned.
  const bool wide = size.width() > size.height();
  printer.setPageSize(QPageSize(wide ? size.transposed() : size, QPageSize::Point, QString(), QPageSize::FuzzyMatch));
  printer.setPageOrientation(wide ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void PrintSongPages(CQVX20Doc& doc, QPrinter* printer, int first, int last) {
  if (!printer) return;
  // The page count below is only meaningful once the layout is current, so this comes before the
  // limits are applied.
  doc.EnsureLayout();
  last = std::min(last, doc.GetPageCount() - 1);
  first = std::max(first, 0);
  // Declared before the device context, so the marks come back on every way out, after the context
  // has gone.
  CPrintSelectionHider hide(doc);
  CPrinterDC dc(printer);
  const int dpi = printer->resolution();
  if (dc.StartDoc("QVX20") <= 0) return;
  for (int p = first; p <= last; ++p) {
    // A page that cannot be started ends the loop but still reaches EndDoc, which closes the
    // document.
    if (dc.StartPage() <= 0) break;
    PrintSongPage(&dc, doc, dpi, p);
    dc.EndPage();
  }
  dc.EndDoc();
}

void RunSongPrintDialog(CQVX20Doc& doc, QWidget* parent, int currentPage) {
  doc.EnsureLayout();
  if (doc.GetPageCount() == 0) return;
  QPrinter printer(QPrinter::HighResolution);
  UseSongPaper(printer, doc);
  QPrintDialog dialog(&printer, parent);
  dialog.setMinMax(1, doc.GetPageCount());
  dialog.setFromTo(1, doc.GetPageCount());
  if (dialog.exec() != QDialog::Accepted) return;
  // The pages are laid out for one paper; another would cut them or leave them short.
  UseSongPaper(printer, doc);
  // The dialog counts pages from 1, the layout from 0: pages 2 to 4 become 1 to 3. Ranges other
  // than the two tested below print the whole song.
  int first = 0, last = doc.GetPageCount() - 1;
  if (printer.printRange() == QPrinter::PageRange) {
    first = printer.fromPage() - 1;
    last = printer.toPage() - 1;
  } else if (printer.printRange() == QPrinter::CurrentPage) {
    first = last = currentPage;
  }
  PrintSongPages(doc, &printer, first, last);
}

void RunSongPrintPreview(CQVX20Doc& doc, QWidget* parent) {
  doc.EnsureLayout();
  if (doc.GetPageCount() == 0) return;
  QPrinter printer(QPrinter::HighResolution);
  UseSongPaper(printer, doc);
  QPrintPreviewDialog dialog(&printer, parent);
  // The preview may ask for its pages more than once, so the page count is read anew on each
  // request. The captured reference holds because exec returns before doc can go out of reach.
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                   [&doc](QPrinter* p) { PrintSongPages(doc, p, 0, doc.GetPageCount() - 1); });
  dialog.exec();
}

bool PrintSongToPdf(CQVX20Doc& doc, const std::string& path) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(path));
  UseSongPaper(printer, doc);
  doc.EnsureLayout();
  if (doc.GetPageCount() == 0) return false;
  PrintSongPages(doc, &printer, 0, doc.GetPageCount() - 1);
  // A song without pages has already returned false; otherwise the printer's own state after the
  // run decides.
  return printer.printerState() != QPrinter::Error;
}
