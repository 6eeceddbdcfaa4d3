#pragma once
// The bend editor: the note's bend as a graph of pitch-bend values over its ticks, drawn
// with the mouse, cleared, kept upward, played; written into the note when applied.
#include <QWidget>

#include "dialogs/bend_table.h"
#include "platform/ui/property_sheet.h"

class CNote2;
class QScrollBar;

class CBendPropertyPage : public CPropertyPage {
public:
  static constexpr UINT IDD = 111;
  enum : UINT {
    IDC_FRAME = 1052,
    IDC_SCROLL = 1061,
    IDC_STANDARD = 1055,
    IDC_EXTEND_UP = 1056,
    IDC_EXTEND_DOWN = 1057,
    IDC_UP_ONLY = 1058,
    IDC_CLEAR = 1060,
    IDC_PLAY = 1000,
  };
  // Page pixels: the graph, the rectangle the mouse maps in, and the scales.
  static constexpr int kLeft = 13, kTop = 13, kRight = 459, kBottom = 203;
  static constexpr int kMouseLeft = 14, kMouseTop = 14, kMouseBottom = 202;
  static constexpr double kTickScale = 2.0;
  static constexpr double kValueScale = 1.453125;
  static constexpr int kVisibleTicks = 200;
  static constexpr int kLineStep = 30, kPageStep = 120;

  CBendPropertyPage();
  void SetNote(CNote2* note) { m_pNote = note; }

  CBendTable& GetTable() { return m_table; }
  int GetScrollPos() const { return m_scroll; }
  bool IsUpOnly() const;
  // The tick and value under a page point.
  int TickAt(int x) const { return static_cast<int>((x - kMouseLeft) / kTickScale) + m_scroll; }
  static int ValueAt(int y) { return static_cast<int>((y - kMouseBottom) / -kValueScale); }
  // The user's mouse on the graph, in page pixels.
  void Press(QPoint p);
  void Drag(QPoint p);
  void Release();
  // A scroll bar code: +-1 a line, +-2 a page.
  void Scroll(int code);

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  BOOL OnApply() override;

private:
  friend class CBendGraph;
  void Paint(class QPainter& p) const;
  void Redraw();
  void OnPlay();

  CNote2* m_pNote = nullptr;
  CBendTable m_table;
  QWidget* m_graph = nullptr;
  QScrollBar* m_bar = nullptr;
  BOOL m_upOnly = FALSE;
  int m_scroll = 0;
  bool m_dragging = false;
};
