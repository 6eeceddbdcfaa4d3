#pragma once
// A DC on a printer or a PDF file. StartDoc opens the document, StartPage/EndPage frame each
// page, EndDoc finishes it. Device units are printer dots; the origin is the top-left
// corner of the printable area.
#include <memory>
#include <string>

#include "platform/gdi/dc.h"

class QPrinter;

class CPrinterDC : public CDC {
public:
  // Prints on a printer set up by the caller (it must outlive the DC).
  explicit CPrinterDC(QPrinter* printer);
  // Writes a PDF file of US Letter pages at the given resolution.
  explicit CPrinterDC(const std::string& pdfPath, int dpi = 600);
  ~CPrinterDC() override;
  QPrinter* GetPrinter() const;

private:
  std::unique_ptr<QPrinter> m_owned;
  QPrinter* m_printer = nullptr;
};
