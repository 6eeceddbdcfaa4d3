/*
 * Creates and selects a shape's pen and brush in the caller's objects, which must outlive their
 * selection, and returns the previous object so that the caller can put it back.
 */
#include "model/symbols/shape_pen.h"

#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_objects.h"

namespace shape_pen {

CGdiObject* SelectPen(CDC* dc, CPen& pen, std::int32_t storedStyle, int width, COLORREF color) {
  if (storedStyle == kNoPen) return dc->SelectStockObject(NULL_PEN);
  // Computed unsigned so that a damaged style cannot overflow.
  const auto style = static_cast<int>(static_cast<std::uint32_t>(storedStyle) - 1u);
  // Stored 1 gives 0, PS_SOLID, and stored 3 gives 2, PS_DOT.
  pen.CreatePen(style, width, color);
  return dc->SelectObject(&pen);
}

CGdiObject* SelectBrush(CDC* dc, CBrush& brush, std::int32_t fillKind, COLORREF color) {
  if (fillKind == kNoFill) return dc->SelectStockObject(NULL_BRUSH);
  if (fillKind == kHorizontalHatch) {
    brush.CreateHatchBrush(HS_HORIZONTAL, color);
  } else {
    brush.CreateSolidBrush(color);
  }
  return dc->SelectObject(&brush);
}

}  // namespace shape_pen
