#pragma once
// The bracket over the bars of a repeat ending: a horizontal line with a hook at either
// end and a label. Bit 0 of the char code draws the left hook, bit 1 the right one. It
// answers "CQVXGraphic" for its class and is drawn on every track's staff.
#include <cstdint>

#include "model/symbols/graphic.h"
#include "platform/core/bytestring.h"

class CBracketGraphic : public CQVXGraphic {
public:
  static constexpr std::uint8_t kLeftHook = 0x01;
  static constexpr std::uint8_t kRightHook = 0x02;
  static constexpr int kLabelHeight = 220;
  static constexpr int kLabelIndent = 60;
  static constexpr char kLabelFace[] = "Times New Roman";
  static constexpr int kMinTrackSize = 5;  // device pixels

  CBracketGraphic();

  CString GetLabel() const { return m_label; }
  void SetLabel(std::string_view label) { m_label = CString(label); }
  // Stored pen style (shape_pen::kNoPen: the lines are not drawn, the label still is).
  std::uint8_t GetPenStyle() const { return m_penStyle; }
  void SetPenStyle(std::uint8_t style) { m_penStyle = style; }

  int GetTrack() const override { return kAllTracks; }
  void Draw(CDC* dc, int ox, int oy, float sx, float sy) override;
  void CopyGeometry(const CQVXSymbol& other) override;
  // Dragging moves and stretches the bracket horizontally only.
  void OnChangedRect(const CRect& oldRect) override;

  // Record: the symbol header, the pen style byte, the label.
  BOOL Load(CArchive& ar) override;
  BOOL Save(CArchive& ar) const override;

private:
  std::uint8_t m_penStyle = 1;
  CString m_label;
};
