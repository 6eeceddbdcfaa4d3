#pragma once
// A freehand stroke, only carried through song files: its points and three values kept for
// the record. It draws as the plain symbol does and answers "CQVXGraphic" for its class.
#include <array>
#include <cstdint>
#include <vector>

#include "model/symbols/graphic.h"

class CFreehandGraphic : public CQVXGraphic {
public:
  static constexpr std::size_t kPointSize = 8;  // two i32 in the record

  CFreehandGraphic() : CQVXGraphic(static_cast<std::uint8_t>(SymbolType::Freehand)) {}

  const std::vector<CPoint>& GetPoints() const { return m_points; }
  void SetPoints(std::vector<CPoint> points) { m_points = std::move(points); }
  const std::array<std::int32_t, 3>& GetKeptValues() const { return m_kept; }

  // A copy carries the points and the kept values, so copying a page loses no stroke.
  void CopyFrom(const CQVXSymbol& other) override;

  // Record: the symbol header, the three kept values, the point count, the points (x, y).
  // A count of 0 or less gives no points.
  BOOL Load(CArchive& ar) override;
  BOOL Save(CArchive& ar) const override;

private:
  std::vector<CPoint> m_points;
  std::array<std::int32_t, 3> m_kept{};
};
