#include "views/song_printing.h"

#include <QDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>

#include "model/document.h"
#include "model/note.h"
#include "model/page_drawing.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/printer_dc.h"

namespace {
constexpr int kTwipsPerInch = 1440;
}  // namespace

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
  const int logicalInch = kTwipsPerInch * 100 / SongPrintScale(doc);
  dc->SetMapMode(MM_ISOTROPIC);
  dc->SetWindowExt(logicalInch, logicalInch);
  dc->SetViewportExt(dpi, -dpi);
  dc->SetWindowOrg(0, 0);
  // Device units start at the printable area; the page is drawn from the paper's corner.
  dc->SetViewportOrg(-dc->GetDeviceCaps(PHYSICALOFFSETX), -dc->GetDeviceCaps(PHYSICALOFFSETY));
  const UINT oldAlign = dc->SetTextAlign(TA_CENTER | TA_TOP);
  DrawLayoutPage(dc, SourceOf(doc), page);
  dc->SetTextAlign(oldAlign);
}

void PrintSongPages(CQVX20Doc& doc, QPrinter* printer, int first, int last) {
  if (!printer) return;
  doc.EnsureLayout();
  last = std::min(last, doc.GetPageCount() - 1);
  first = std::max(first, 0);
  CPrintSelectionHider hide(doc);
  CPrinterDC dc(printer);
  const int dpi = printer->resolution();
  if (dc.StartDoc("QVX20") <= 0) return;
  for (int p = first; p <= last; ++p) {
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
  QPrintDialog dialog(&printer, parent);
  dialog.setMinMax(1, doc.GetPageCount());
  dialog.setFromTo(1, doc.GetPageCount());
  if (dialog.exec() != QDialog::Accepted) return;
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
  QPrintPreviewDialog dialog(&printer, parent);
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                   [&doc](QPrinter* p) { PrintSongPages(doc, p, 0, doc.GetPageCount() - 1); });
  dialog.exec();
}

bool PrintSongToPdf(CQVX20Doc& doc, const std::string& path) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(path));
  printer.setPageSize(QPageSize(QPageSize::Letter));
  doc.EnsureLayout();
  if (doc.GetPageCount() == 0) return false;
  PrintSongPages(doc, &printer, 0, doc.GetPageCount() - 1);
  return printer.printerState() != QPrinter::Error;
}
