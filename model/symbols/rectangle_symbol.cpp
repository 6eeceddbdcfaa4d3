/*
 * Outlines and fills the box with the dc's current pen and brush.
 */
#include "model/symbols/rectangle_symbol.h"

#include "platform/gdi/dc.h"

QVX_IMPLEMENT_DYNCREATE(CQVXRectangle)

void CQVXRectangle::DrawPrimitive(CDC* dc, const CRect& box) const { dc->Rectangle(box); }
