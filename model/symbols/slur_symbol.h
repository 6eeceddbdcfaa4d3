#pragma once
// A slur or phrase mark: a filled crescent between two Bezier curves. Its whole geometry is
// in four control points; the base position and size are not used.
#include <array>
#include <cstdint>
#include <string_view>

#include "model/symbols/symbol.h"

class CQVXSlur : public CQVXSymbol {
  QVX_DECLARE_CLASS(CQVXSlur, CQVXSymbol)
public:
  static constexpr std::int8_t kBowUp = -1;
  static constexpr std::int8_t kBowDown = 1;
  static constexpr int kDownStartY = 13;    // P0.y of a slur set below the strings
  static constexpr int kThickness = 3;      // between the two curves, in symbol units
  static constexpr std::size_t kRecordSize = 14;  // type byte included

  // The proportions of the marks that older note records bring.
  struct OldNoteShape {};

  CQVXSlur();
  explicit CQVXSlur(OldNoteShape);

  std::int8_t GetDirection() const { return m_direction; }
  void SetDirectionValue(std::int8_t direction) { m_direction = direction; }
  // "up" bows upwards from the top, "down" downwards from below the strings; any other
  // text changes nothing.
  void SetDirection(std::string_view direction);
  // P0 is the start in the owner's units; P1 to P3 are offsets from it whose vertical parts
  // are bow amounts, turned by the direction when drawn.
  CPoint GetPoint(int k) const { return m_points[static_cast<std::size_t>(k)]; }
  void SetPoint(int k, CPoint p) { m_points[static_cast<std::size_t>(k)] = p; }

  // Spans the width with the bow height.
  void SetSize(CSize size) override;
  // Flips the bow, keeping the box's top.
  int EditProperties(int x, int y, CWnd* parent) override;
  CPoint GetPosition(BOOL withAnchor) const override;
  void SetPosition(int x, int y, BOOL absolute) override;
  void Offset(int dx, int dy) override;
  CRect GetRect(BOOL withAnchor) const override;
  void SetCharCode(std::uint8_t) override {}
  // Drags and resizes, never inverting the box.
  BOOL Track(CWnd* wnd, CPoint point, BOOL allowInvert, CWnd* clipWnd) override;
  void CopyFrom(const CQVXSymbol& other) override;
  void CopyGeometry(const CQVXSymbol& other) override;
  // Fills with the stock black brush, which stays selected.
  void Draw(CDC* dc, int ox, int oy, float sx, float sy) override;

  // Own record: type 4, each point as a 16-bit x and an 8-bit y, then the direction flag.
  // Points beyond those ranges are written at the bound.
  BOOL Load(CArchive& ar) override;
  BOOL Save(CArchive& ar) const override;

private:
  int Top() const;

  std::int8_t m_direction = kBowUp;
  std::array<CPoint, 4> m_points{CPoint(5, 0), CPoint(25, 5), CPoint(40, 5), CPoint(60, 0)};
};
