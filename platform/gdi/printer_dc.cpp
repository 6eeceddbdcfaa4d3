/*
 * Lets CDC drawing calls go to a QPrinter, either the caller's or one set up here to write a PDF.
 * The device holds one QPainter for the whole document: StartDoc opens it, and EndDoc or AbortDoc
 * closes it. The base class's m_painter doubles as the "document open" flag, so page calls outside
 * a document return -1.
 */
#include "platform/gdi/printer_dc.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <cmath>

#include "platform/gdi/painter_device.h"

namespace {

class CPrinterDevice : public CPainterDevice {
public:
  explicit CPrinterDevice(QPrinter* printer)
      : CPainterDevice(&m_painterStore, printer, printer->resolution()), m_printer(printer) {
    m_painter = nullptr;  // opened by StartDoc
    m_painterOwned = true;
  }
  ~CPrinterDevice() override {
    // A document left open is ended here, so the printer must still exist.
    if (m_painterStore.isActive()) m_painterStore.end();
  }

  bool IsPrinting() const override { return true; }

  int StartDoc(const char* name) override {
    if (m_painterStore.isActive()) return -1;
    if (name) m_printer->setDocName(QString::fromUtf8(name));
    if (!m_painterStore.begin(m_printer)) return -1;
    m_painter = &m_painterStore;
    m_pages = 0;
    return 1;
  }
  int StartPage() override {
    if (!m_painter) return -1;
    // Opening the painter already gives the first page, so only later pages call newPage: the
    // first StartPage just moves m_pages from 0 to 1.
    if (m_pages > 0 && !m_printer->newPage()) return -1;
    ++m_pages;
    return 1;
  }
  // The page break waits for the next StartPage, so no blank page follows the last one.
  int EndPage() override { return m_painter ? 1 : -1; }
  int EndDoc() override {
    if (!m_painter) return -1;
    bool ok = m_painterStore.end();
    m_painter = nullptr;
    return ok ? 1 : -1;
  }
  int AbortDoc() override {
    if (!m_painter) return -1;
    // Abort comes before end, because ending the painter first would complete the document.
    m_printer->abort();
    if (m_painterStore.isActive()) m_painterStore.end();
    m_painter = nullptr;
    return 1;
  }

  int GetDeviceCaps(int index) const override {
    int dpi = m_printer->resolution();
    QRect page = m_printer->pageLayout().paintRectPixels(dpi);
    QRect paper = m_printer->pageLayout().fullRectPixels(dpi);
    switch (index) {
      case LOGPIXELSX:
      case LOGPIXELSY: return dpi;
      case HORZRES: return page.width();
      case VERTRES: return page.height();
      // Dots to millimetres, rounded: 4800 dots at 600 dpi give 203.2, so 203.
      case HORZSIZE: return static_cast<int>(std::lround(page.width() * 25.4 / dpi));
      case VERTSIZE: return static_cast<int>(std::lround(page.height() * 25.4 / dpi));
      case PHYSICALWIDTH: return paper.width();
      case PHYSICALHEIGHT: return paper.height();
      case PHYSICALOFFSETX: return page.left() - paper.left();
      case PHYSICALOFFSETY: return page.top() - paper.top();
      case BITSPIXEL: return 24;
      default: return 0;
    }
  }

private:
  QPainter m_painterStore;
  QPrinter* m_printer;
  int m_pages = 0;
};

}  // namespace

CPrinterDC::CPrinterDC(QPrinter* printer)
    : CDC(std::make_unique<CPrinterDevice>(printer)), m_printer(printer) {}

CPrinterDC::CPrinterDC(const std::string& pdfPath, int dpi) {
  m_owned = std::make_unique<QPrinter>(QPrinter::HighResolution);
  m_owned->setOutputFormat(QPrinter::PdfFormat);
  m_owned->setOutputFileName(QString::fromStdString(pdfPath));
  // Must precede the device, whose constructor reads the resolution.
  m_owned->setResolution(dpi);
  m_owned->setPageSize(QPageSize(QPageSize::Letter));
  m_owned->setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
  m_printer = m_owned.get();
  SetDevice(std::make_unique<CPrinterDevice>(m_printer));
}

CPrinterDC::~CPrinterDC() {
  // Members die before the base class, so the device goes first, while m_owned still lives.
  SetDevice(nullptr);
}

QPrinter* CPrinterDC::GetPrinter() const { return m_printer; }
