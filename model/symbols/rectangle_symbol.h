#pragma once
// A rectangle with an outline pen and a fill, drawn on a page or over the music.
#include "model/symbols/box_shape.h"

class CQVXRectangle : public CBoxShape {
  QVX_DECLARE_CLASS(CQVXRectangle, CQVXGraphic)
public:
  CQVXRectangle() : CBoxShape(static_cast<std::uint8_t>(SymbolType::Rectangle)) {}

protected:
  void DrawPrimitive(CDC* dc, const CRect& box) const override;
};
