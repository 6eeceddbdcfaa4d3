#pragma once
// The chord editor's fretboard: labels the strings of one chord diagram with note names
// or fingers, and sets the finger of the pressed string from a typed "0"-"4", "T" or "t"
// (both store the thumb as "T").
#include "widgets/fretboard_wnd.h"

class CQVXChord;

class CChordFretWnd : public CFretboardWnd {
public:
  static constexpr COLORREF kUnplayedColor = 0xFF9B9B;
  static constexpr const char* kFingerKeys = "01234Tt";

  explicit CChordFretWnd(QWidget* parent = nullptr);
  void SetChord(CQVXChord* chord) { m_pChord = chord; }
  // Relabels the strings from the chord.
  void ShowChord() { update(); }
  // A typed finger for the pressed string; false when the key is none or nothing is pressed.
  bool TypeFinger(char key);

protected:
  void DrawOverlay(CDC& dc) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  CQVXChord* m_pChord = nullptr;  // not owned
};
