#pragma once
// A guitar neck of 25 fret positions (0 = the open string) and six strings, drawn once into
// an off-screen picture and shown from the start fret on. Presses are reported to the owner
// with the string, the fret and the button.
#include <QImage>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "model/theory/tuning.h"
#include "platform/core/bytestring.h"
#include "platform/core/types.h"

class CDC;

class CFretboardWnd : public QWidget {
public:
  static constexpr int kPositions = 25;
  static constexpr int kMaxFret = 24;
  static constexpr int kStrings = 6;
  static constexpr int kStringSpacing = 16;
  static constexpr int kMarkerWidth = 23, kMarkerHeight = 16;
  static constexpr COLORREF kMarkerColor = 0x00FFFF;  // yellow
  enum LabelMode { LabelNotes = 0, LabelFingers = 1, LabelNone = 2 };

  explicit CFretboardWnd(QWidget* parent = nullptr);
  ~CFretboardWnd() override;

  static constexpr UINT kMsgPress = 1114, kMsgRelease = 1115;
  static constexpr WPARAM kDragBit = 0x1000;
  // wParam of a press or release: string in bits 0-3, fret in 4-11, the drag bit, the
  // button (0 left, 1 right) in 16-23.
  static WPARAM PackCell(int string, int fret, bool drag, int button) {
    return static_cast<WPARAM>((string & 0xF) | ((fret & 0xFF) << 4) | (drag ? kDragBit : 0) | ((button & 0xFF) << 16));
  }
  static int CellString(WPARAM w) { return static_cast<int>(w & 0xF); }
  static int CellFret(WPARAM w) { return static_cast<int>((w >> 4) & 0xFF); }
  static bool CellDrag(WPARAM w) { return (w & kDragBit) != 0; }
  static int CellButton(WPARAM w) { return static_cast<int>((w >> 16) & 0xFF); }

  // Told of every press: string 0-5, fret 0-24, true for the right button.
  std::function<void(int string, int fret, bool right)> m_onPress;
  // Told of every press and release (kMsgPress, kMsgRelease) with the packed cell and the
  // key-state flags. A press comes at once; the release and press pairs of a drag into
  // another cell are queued, and so is the release that follows them.
  std::function<void(UINT message, WPARAM cell, LPARAM flags)> m_onCell;

  // The right edge x of each fret position.
  const std::array<int, kPositions>& GetFretX() const { return m_fretX; }
  // The cell under a point of the window.
  void HitTest(int& string, int& fret, QPoint point) const;
  // A marker at a cell, shown until the next Redraw; an empty text names the note, a
  // colour of 0 is yellow.
  void DrawNote(int string, int fret, const CString& text, COLORREF color);
  void SetStartFret(int fret);
  // Fret x table: x(0) = firstX, each later fret the larger of c and minWidth wide, c
  // starting at firstX and shrinking to 98% per fret when shrink is set. Draws the neck.
  virtual void SetFretPositions(int firstX, bool shrink, int minWidth);
  void SetFirstFret(int fret) { SetStartFret(fret); }
  int GetStartFret() const { return m_startFret; }
  // Draws the neck again and forgets the markers.
  void Redraw();
  void SetLabelMode(int mode) { m_labelMode = mode; }
  void SetOption(int value) { m_option = value; }
  // Colours of the next DrawBoard.
  void SetColors(COLORREF background, COLORREF fingerboard, COLORREF head) {
    m_background = background;
    m_fingerboard = fingerboard;
    m_head = head;
  }
  int GetLabelMode() const { return m_labelMode; }
  void SetTuning(const CQVXTuning& tuning) { m_tuning = tuning; }
  const CQVXTuning& GetTuning() const { return m_tuning; }
  int GetPressedString() const { return m_pressedString; }
  // What the window shows now.
  QImage Render();

protected:
  // Forgets every marker shown over the neck (the neck is drawn again).
  virtual void ClearMarkers() { m_markers.clear(); }
  // Drawn over the markers at every paint.
  virtual void DrawOverlay(CDC& dc) {}
  // Drawn last, straight onto the frame.
  virtual void PaintOverlay(QImage& frame) {}
  void DrawMarker(CDC& dc, int string, int fret, const CString& text, COLORREF color) const;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // The neck's picture, for markers drawn into it.
  QImage& Board() { return m_board; }
  int ShiftX() const { return m_startFret > 0 ? m_fretX[static_cast<std::size_t>(m_startFret - 1)] : 0; }
  void DrawBoard(CDC& dc) const;

private:
  struct Marker {
    int string, fret;
    CString text;
    COLORREF color;
  };
  void Post(UINT message, WPARAM cell, LPARAM flags);

  std::array<int, kPositions> m_fretX{};
  int m_startFret = 0;
  int m_labelMode = LabelNotes;
  int m_option = 0;
  COLORREF m_background = 0x140000, m_fingerboard = 0x1E416E, m_head = 0x9BC8E1;
  int m_pressedString = -1;
  int m_pressedFret = 0;
  int m_buttonState = 0;  // 0 none, 1 left, 2 right
  CQVXTuning m_tuning;
  QImage m_board;
  std::vector<Marker> m_markers;
};
