#pragma once
// A guitar neck of 25 fret positions (0 = the open string) and six strings, drawn once into
// an off-screen picture and shown from the start fret on. Presses are reported to the owner
// with the string, the fret and the button.
#include <QImage>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "model/tuning.h"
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

  // Told of every press: string 0-5, fret 0-24, true for the right button.
  std::function<void(int string, int fret, bool right)> m_onPress;

  // The right edge x of each fret position.
  const std::array<int, kPositions>& GetFretX() const { return m_fretX; }
  // The cell under a point of the window.
  void HitTest(int& string, int& fret, QPoint point) const;
  // A marker at a cell, shown until the next Redraw; an empty text names the note, a
  // colour of 0 is yellow.
  void DrawNote(int string, int fret, const CString& text, COLORREF color);
  void SetStartFret(int fret);
  void SetFirstFret(int fret) { SetStartFret(fret); }
  int GetStartFret() const { return m_startFret; }
  // Draws the neck again and forgets the markers.
  void Redraw();
  void SetLabelMode(int mode) { m_labelMode = mode; }
  int GetLabelMode() const { return m_labelMode; }
  void SetTuning(const CQVXTuning& tuning) { m_tuning = tuning; }
  const CQVXTuning& GetTuning() const { return m_tuning; }
  int GetPressedString() const { return m_pressedString; }
  // What the window shows now.
  QImage Render();

protected:
  // Drawn over the markers at every paint.
  virtual void DrawOverlay(CDC& dc) {}
  void DrawMarker(CDC& dc, int string, int fret, const CString& text, COLORREF color) const;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  struct Marker {
    int string, fret;
    CString text;
    COLORREF color;
  };
  void DrawBoard(CDC& dc) const;
  // The x the picture starts at: the right edge of the fret before the start fret.
  int ShiftX() const { return m_startFret > 0 ? m_fretX[static_cast<std::size_t>(m_startFret - 1)] : 0; }

  std::array<int, kPositions> m_fretX{};
  int m_startFret = 0;
  int m_labelMode = LabelNotes;
  int m_pressedString = -1;
  CQVXTuning m_tuning;
  QImage m_board;
  std::vector<Marker> m_markers;
};
