#pragma once
// The module's fretboard window: six strings and 25 positions (open string and frets 1-24)
// drawn once into a 1000 x 120 board image; each paint shows the board from the first shown
// fret on, then the note markers drawn since the cell was last repainted. Presses and
// releases of either button are sent to the owner, drag steps posted, cell by cell.
#include <QImage>
#include <QWidget>
#include <array>
#include <vector>

#include "controls/scale_note.h"
#include "model/theory/tuning.h"
#include "platform/core/geometry.h"
#include "platform/core/messages.h"

class CDC;

namespace qvxtools {

// Right edges of the 25 positions: 36, then widths from 43, each the last x 0.97 cut down.
constexpr std::array<int, 25> FretTable() {
  std::array<int, 25> t{};
  t[0] = 36;
  int width = 43;
  for (int i = 1; i < 25; ++i) {
    t[i] = t[i - 1] + width;
    width = width * 97 / 100;
  }
  return t;
}

constexpr UINT WM_FRETBOARD_PRESS = 1114;
constexpr UINT WM_FRETBOARD_RELEASE = 1115;

// Mouse key flags of lParam.
constexpr LPARAM MK_LBUTTON = 0x1;
constexpr LPARAM MK_RBUTTON = 0x2;
constexpr LPARAM MK_SHIFT = 0x4;
constexpr LPARAM MK_CONTROL = 0x8;
constexpr LPARAM MK_MBUTTON = 0x10;

// wParam of the fretboard messages: string bits 0-3, fret bits 4-11, drag field bits 12-15,
// right-button flag bit 16.
namespace FretMessage {
constexpr WPARAM kRightButton = 0x10000;
constexpr WPARAM Pack(int string, int fret, bool drag, bool right) {
  return (static_cast<WPARAM>(string) & 0xF) | ((static_cast<WPARAM>(fret) & 0xFF) << 4) |
         (drag ? WPARAM{1} << 12 : 0) | (right ? kRightButton : 0);
}
constexpr int String(WPARAM w) { return static_cast<int>(w & 0xF); }
constexpr int Fret(WPARAM w) { return static_cast<int>((w >> 4) & 0xFF); }
constexpr int Drag(WPARAM w) { return static_cast<int>((w >> 12) & 0xF); }
constexpr bool IsRight(WPARAM w) { return (w & kRightButton) != 0; }
}  // namespace FretMessage

struct FretCell {
  int string = 0;
  int fret = 0;
  bool operator==(const FretCell&) const = default;
};

// A plain note record of the scale fretboard.
class CFretNote : public CObject {
public:
  CFretNote() = default;
  CFretNote(int string, int fret, int midi, const CString& name, COLORREF back, COLORREF fore)
      : m_fret(fret), m_string(string), m_midi(midi), m_name(name), m_backColor(back), m_foreColor(fore) {}
  int m_fret = 0;
  int m_string = 0;
  int m_midi = 0;
  CString m_name;
  COLORREF m_backColor = 0;
  COLORREF m_foreColor = 0;
};

class CFretboardWnd : public QWidget {
public:
  static constexpr int kStrings = 6;
  static constexpr int kPositions = 25;
  static constexpr int kBoardWidth = 1000;
  static constexpr int kBoardHeight = 120;
  static constexpr int kStringSpacing = 16;
  static constexpr int kMarkerWidth = 23;
  static constexpr int kMarkerHeight = 15;
  static constexpr COLORREF kBackground = RGB(0, 0, 20);
  static constexpr COLORREF kFingerboard = RGB(110, 65, 30);
  static constexpr COLORREF kHeadstock = RGB(225, 200, 155);
  static constexpr COLORREF kDefaultMarker = RGB(255, 255, 0);  // for a back colour of 0

  // Entry i is the right edge of position i (entry 0 the nut).
  static constexpr std::array<int, kPositions> kFretX = FretTable();
  static constexpr int kBoardLength = kFretX[kPositions - 1];

  CFretboardWnd();
  ~CFretboardWnd() override;

  // Makes the window a child of parent at rect; the owner receives the messages.
  virtual BOOL Create(QWidget* parent, const CRect& rect, HWND owner);
  // Draws a marker at the cell with the name (empty: the note's sharp spelling) until the
  // cell is repainted; returns the cell's MIDI note, or -1 for a cell off the board.
  virtual int DrawNote(int string, int fret, const CString& name, COLORREF back, COLORREF text);
  int DrawScaleNote(const CScaleNote& note, COLORREF back, COLORREF text);
  // Clamped to 0-24; the board is shown from there at the next paint.
  virtual int SetStartFret(int fret);
  virtual void DrawBoard(CDC* dc);
  virtual void InvalidateAll();
  // The board drawn afresh (string lines go) and shown at once; markers go too.
  virtual void Redraw();
  // The board from the base x, at the window's size.
  virtual void CopyBoardTo(CDC* dc) const;
  // Repaints one cell from the board, which removes its marker.
  void InvalidateCell(int string, int fret);
  // Never fails: points off the board go to the nearest string and position.
  FretCell HitTest(CPoint point) const;
  // The fret of the named note on the string at or above the first shown fret, or -1.
  int FindFret(int string, const CString& name) const;
  // Open note + fret; -1 off the board.
  int GetMidiNote(int string, int fret) const;
  // A red line along a string, kept in the board until Redraw.
  void DrawStringLine(int string);
  const CQVXTuning& GetTuning() const { return m_tuning; }

  int GetStartFret() const { return m_firstFret; }
  int GetBaseX() const { return m_firstFret == 0 ? 0 : kFretX[m_firstFret - 1]; }
  const QImage& GetBoard() const { return m_board; }
  // What the window shows now: the board and the markers.
  QImage Render() const;
  static bool IsCell(int string, int fret) {
    return string >= 0 && string < kStrings && fret >= 0 && fret < kPositions;
  }

protected:
  virtual void OnLButtonDown(LPARAM flags, CPoint point);
  virtual void OnLButtonUp(LPARAM flags, CPoint point);
  virtual void OnRButtonDown(LPARAM flags, CPoint point);
  virtual void OnRButtonUp(LPARAM flags, CPoint point);
  virtual void OnMouseMove(LPARAM flags, CPoint point);

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  // A fast second click is no press; its release is reported.
  void mouseDoubleClickEvent(QMouseEvent* event) override {}

  // A marker's drawing (an empty name: the note's sharp spelling), for subclasses that
  // paint markers of their own over the board.
  void PaintMarker(CDC& dc, int string, int fret, const CString& name, COLORREF back, COLORREF text) const;

private:
  struct Marker {
    FretCell cell;
    CString name;
    COLORREF back;
    COLORREF text;
  };
  void Press(LPARAM flags, CPoint point, bool right);
  void Release(LPARAM flags, CPoint point, bool right);
  CRect CellRect(int string, int fret) const;
  void DrawMarker(CDC& dc, const Marker& m) const;

  HWND m_owner = nullptr;
  int m_lastString = -1;
  int m_lastFret = 0;
  int m_firstFret = 0;
  int m_mouseState = 0;  // 0 none, 1 left held, 2 right held
  QImage m_board;
  CQVXTuning m_tuning;
  std::vector<Marker> m_markers;
};

}  // namespace qvxtools
