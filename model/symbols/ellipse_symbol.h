#pragma once
// An ellipse inside its box, with an outline pen and a fill.
#include "model/symbols/box_shape.h"

class CQVXEllipse : public CBoxShape {
  QVX_DECLARE_CLASS(CQVXEllipse, CQVXGraphic)
public:
  CQVXEllipse() : CBoxShape(static_cast<std::uint8_t>(SymbolType::Ellipse)) {}

protected:
  void DrawPrimitive(CDC* dc, const CRect& box) const override;
};
