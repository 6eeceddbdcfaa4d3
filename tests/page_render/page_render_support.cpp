/*
 * Draws the pages of a laid-out score either into numbered PNG images or into one PDF through a
 * printer DC. Both ways use the same twips mapping and leave the drawing of each page to
 * DrawLayoutPage.
 */
#include "page_render/page_render_support.h"

#include <QImage>

#include "model/document.h"
#include "model/pages/page.h"
#include "model/symbols/symbol.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/painter_device.h"
#include "platform/gdi/printer_dc.h"

namespace {
constexpr int kTwipsPerInch = 1440;

void MapPageTwips(CDC* dc, int dpi, CPoint deviceOrigin) {
  // The mode comes first because GDI ignores extents under its fixed mapping modes. The negative y
  // extent makes y grow upward.
  dc->SetMapMode(MM_ANISOTROPIC);
  dc->SetWindowExt(kTwipsPerInch, -kTwipsPerInch);
  dc->SetViewportExt(dpi, dpi);
  dc->SetViewportOrg(deviceOrigin.x, deviceOrigin.y);
}
}  // namespace

std::vector<std::string> RenderPagesToPng(const PageRenderSource& source, const std::string& stem, int dpi) {
  std::vector<std::string> written;
  const int w = source.pageSize.cx * dpi / kTwipsPerInch;
  // The page height is negative in these units, hence the sign; 1440 twips at 200 dpi make 200
  // pixels.
  const int h = -source.pageSize.cy * dpi / kTwipsPerInch;
  for (int i = 0; i < static_cast<int>(source.pages.size()); ++i) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      CImageDC dc(&image, dpi);
      MapPageTwips(&dc, dpi, CPoint(0, 0));
      DrawLayoutPage(&dc, source, i);
    }
    const std::string path = stem + "-" + std::to_string(i + 1) + ".png";
    // One failed save returns an empty list, though images already saved stay on disk.
    if (!image.save(QString::fromStdString(path))) return {};
    written.push_back(path);
  }
  return written;
}

bool RenderPagesToPdf(const PageRenderSource& source, const std::string& path, int dpi) {
  CPrinterDC dc(path, dpi);
  if (dc.StartDoc("QVX20 pages") <= 0) return false;
  // Device units start at the printable area; the page is drawn from the paper's corner.
  const CPoint origin(-dc.GetDeviceCaps(PHYSICALOFFSETX), -dc.GetDeviceCaps(PHYSICALOFFSETY));
  for (int i = 0; i < static_cast<int>(source.pages.size()); ++i) {
    if (dc.StartPage() <= 0) return false;
    MapPageTwips(&dc, dpi, origin);
    DrawLayoutPage(&dc, source, i);
    dc.EndPage();
  }
  return dc.EndDoc() > 0;
}
