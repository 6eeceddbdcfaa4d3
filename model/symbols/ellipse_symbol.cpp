/*
 * Fills in the box shape's drawing step with an ellipse inscribed in the box.
 */
#include "model/symbols/ellipse_symbol.h"

#include "platform/gdi/dc.h"

QVX_IMPLEMENT_DYNCREATE(CQVXEllipse)

void CQVXEllipse::DrawPrimitive(CDC* dc, const CRect& box) const { dc->Ellipse(box); }
