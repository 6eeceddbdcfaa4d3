#pragma once
// A hairpin: two lines that meet at a point on one side and open towards the other.
#include <string_view>

#include "model/symbols/symbol.h"

class CQVXCrescendo : public CQVXSymbol {
  QVX_DECLARE_CLASS(CQVXCrescendo, CQVXSymbol)
public:
  // The side the point is on: 0 left (crescendo); any other value right (decrescendo).
  static constexpr std::uint8_t kPointLeft = 0;
  static constexpr std::uint8_t kPointRight = 1;

  CQVXCrescendo();

  std::uint8_t GetSide() const { return m_side; }
  void SetSide(std::uint8_t side) { m_side = side; }
  // "left" (exactly) puts the point on the left, anything else on the right.
  void SetDirection(std::string_view direction);

  // Width and height, each clamped to 16 bits.
  void SetSize(CSize size) override;
  void CopyGeometry(const CQVXSymbol& other) override;
  void CopyFrom(const CQVXSymbol& other) override;
  // Draws with the caller's pen.
  void Draw(CDC* dc, int ox, int oy, float sx, float sy) override;
  BOOL Load(CArchive& ar) override;
  BOOL Save(CArchive& ar) const override;

private:
  std::uint8_t m_side = kPointLeft;
};
