#pragma once
// A straight line from (x, y) to (x + width, y + height) in its owner's units. Its tracker
// shows two handles, on the line's ends, and its ends are dragged with the line-end
// tracker.
#include <cstdint>

#include "model/symbols/graphic.h"

class CQVXLine : public CQVXGraphic {
  QVX_DECLARE_CLASS(CQVXLine, CQVXGraphic)
public:
  static constexpr std::size_t kRecordSize = 23;  // type byte included
  static constexpr int kDefaultWidth = 720;
  static constexpr int kDefaultHeight = -720;
  static constexpr int kDefaultPenWidth = 2;
  static constexpr UINT kEndHandles = (1u << hitTopLeft) | (1u << hitBottomRight);

  CQVXLine();

  std::int32_t GetPenWidth() const { return m_penWidth; }
  void SetPenWidth(std::int32_t width) { m_penWidth = width; }
  COLORREF GetPenColor() const { return m_penColor; }
  void SetPenColor(COLORREF color) { m_penColor = color; }
  // Stored pen style (shape_pen::kNoPen: the line is invisible).
  std::int32_t GetPenStyle() const { return m_penStyle; }
  void SetPenStyle(std::int32_t style) { m_penStyle = style; }
  std::uint8_t GetSpareByte() const { return m_spare; }

  void Draw(CDC* dc, int ox, int oy, float sx, float sy) override;
  // True near the line; the point is compared with the line's own x and y, whatever the
  // anchor flag says.
  BOOL HitTest(CPoint point, BOOL withAnchor) const override;
  // Drags the end under the point; the tracker rectangle becomes (start, end), not
  // normalised. Returns TRUE, also when nothing moved.
  BOOL Track(CWnd* wnd, CPoint point, BOOL allowInvert, CWnd* clipWnd) override;
  // Draws a new line out from the point; the tracker rectangle becomes (press, release).
  BOOL TrackRubberBand(CWnd* wnd, CPoint point, BOOL allowInvert) override;
  // The cross cursor over either end, for the client-area hit code only.
  BOOL SetCursor(CWnd* wnd, UINT nHitTest) const override;
  void CopyFrom(const CQVXSymbol& other) override;

  UINT GetHandleMask() const override { return kEndHandles; }

  // Record: type, x, y, width, height, pen width, pen colour, pen style, spare byte,
  // reserved byte.
  BOOL Load(CArchive& ar) override;
  BOOL Save(CArchive& ar) const override;

private:
  std::int32_t m_penWidth = kDefaultPenWidth;
  std::uint8_t m_spare = 0;  // only carried through records and copies
  COLORREF m_penColor = 0;
  std::int32_t m_penStyle = 1;
};
