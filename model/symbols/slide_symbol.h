#pragma once
// A slide mark: a straight line rising or falling across its box.
#include <cstdint>
#include <string_view>

#include "model/symbols/symbol.h"

class CQVXSlideSymbol : public CQVXSymbol {
  QVX_DECLARE_CLASS(CQVXSlideSymbol, CQVXSymbol)
public:
  static constexpr std::int8_t kUp = 1;
  static constexpr std::int8_t kDown = -1;
  static constexpr std::size_t kRecordSize = 11;  // type byte included

  CQVXSlideSymbol();

  std::int8_t GetDirection() const { return m_direction; }
  void SetDirectionValue(std::int8_t direction) { m_direction = direction; }
  // "down" (exactly) slides downwards, anything else upwards.
  void SetDirection(std::string_view direction);

  // Reverses the direction in place.
  int EditProperties(int x, int y, CWnd* parent) override;
  // Drags and resizes, never inverting the box.
  BOOL Track(CWnd* wnd, CPoint point, BOOL allowInvert, CWnd* clipWnd) override;
  // The box normalised.
  CRect GetRect(BOOL withAnchor) const override;
  void CopyFrom(const CQVXSymbol& other) override;
  void CopyGeometry(const CQVXSymbol& other) override;
  // Draws with the caller's pen.
  void Draw(CDC* dc, int ox, int oy, float sx, float sy) override;

  // Own record: type 2, x, y, width, height, direction, reserved.
  BOOL Load(CArchive& ar) override;
  BOOL Save(CArchive& ar) const override;

private:
  std::int8_t m_direction = kUp;
};
