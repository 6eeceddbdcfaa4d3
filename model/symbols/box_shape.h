#pragma once
// What rectangles and ellipses share: an outline pen, a fill, their record and their
// drawing into the box. The two differ only in their type and the primitive they draw.
#include <cstdint>

#include "model/symbols/graphic.h"

class CBoxShape : public CQVXGraphic {
public:
  static constexpr int kDefaultWidth = 720;    // half an inch on a page
  static constexpr int kDefaultHeight = -720;  // extending downwards, y up
  static constexpr int kDefaultPenWidth = 2;

  std::int32_t GetPenWidth() const { return m_penWidth; }
  void SetPenWidth(std::int32_t width) { m_penWidth = width; }
  COLORREF GetPenColor() const { return m_penColor; }
  void SetPenColor(COLORREF color) { m_penColor = color; }
  COLORREF GetFillColor() const { return m_fillColor; }
  void SetFillColor(COLORREF color) { m_fillColor = color; }
  // Stored pen style (shape_pen::kNoPen for no outline).
  std::int32_t GetPenStyle() const { return m_penStyle; }
  void SetPenStyle(std::int32_t style) { m_penStyle = style; }
  std::int32_t GetFillKind() const { return m_fillKind; }
  void SetFillKind(std::int32_t kind) { m_fillKind = kind; }

  // The box in logical units for an origin and scales.
  CRect GetDrawBox(int ox, int oy, float sx, float sy) const;
  void Draw(CDC* dc, int ox, int oy, float sx, float sy) override;
  void CopyFrom(const CQVXSymbol& other) override;

  // Record: type, x, y, width, height, pen style, pen width, fill kind, the pen colour when
  // there is a pen, the fill colour when there is a fill, a reserved byte.
  BOOL Load(CArchive& ar) override;
  BOOL Save(CArchive& ar) const override;

protected:
  explicit CBoxShape(std::uint8_t type);
  virtual void DrawPrimitive(CDC* dc, const CRect& box) const = 0;

private:
  std::int32_t m_penWidth = kDefaultPenWidth;
  COLORREF m_penColor = 0;
  COLORREF m_fillColor = 0;
  std::int32_t m_penStyle = 1;
  std::int32_t m_fillKind = 0;
};
