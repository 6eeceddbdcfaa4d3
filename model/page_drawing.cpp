/*
 * Sets up a black pen and brush for one page, draws the headings or the page number, and then lets
 * the page draw its own symbol list. Whatever is selected into the DC is put back before the local
 * pen and font are destroyed. A page index outside the list draws nothing.
 */
#include "model/page_drawing.h"

#include "model/pages/page.h"
#include "model/symbols/symbol.h"
#include "platform/core/bytestring.h"
#include "platform/gdi/dc.h"

namespace {
constexpr int kLineWidth = 12;
}  // namespace

void DrawLayoutPage(CDC* dc, const PageRenderSource& source, int page) {
  if (page < 0 || page >= static_cast<int>(source.pages.size())) return;
  CPen pen(PS_SOLID, kLineWidth, RGB(0, 0, 0));
  CPen* oldPen = dc->SelectObject(&pen);
  CGdiObject* oldBrush = dc->SelectStockObject(BLACK_BRUSH);  // beams fill with it
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  if (page == 0) {
    for (CQVXSymbol* h : source.headings) h->Draw(dc, source.margins.left, source.margins.top, 1.0f, 1.0f);
  } else {
    LOGFONT lf;
    lf.lfHeight = kPageNumberFontHeight;
    lf.lfWeight = FW_NORMAL;
    lf.SetFaceName("Times New Roman");
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* oldFont = dc->SelectObject(&font);
    const UINT oldAlign = dc->SetTextAlign(TA_RIGHT | TA_TOP);
    dc->TextOut(source.margins.right, source.margins.top, CString::Formatted("Page %d", page + 1));
    dc->SetTextAlign(oldAlign);
    // The font has to leave the DC here, because it is destroyed when this block ends.
    dc->SelectObject(oldFont);
  }
  source.pages[static_cast<std::size_t>(page)]->DrawSymbols(dc);
  dc->SetBkMode(oldMode);
  if (oldBrush) dc->SelectObject(oldBrush);
  if (oldPen) dc->SelectObject(oldPen);
}
