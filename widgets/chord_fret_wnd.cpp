/*
 * Draws a chord's notes or fingers on the fretboard and stores a typed finger in the chord. The
 * pressed string comes from the base class, and TypeFinger changes that string alone. A key it
 * turns down goes on to the base class.
 */
#include "widgets/chord_fret_wnd.h"

#include <QKeyEvent>
#include <cstring>

#include "model/chord.h"
#include "model/theory/music_theory.h"

CChordFretWnd::CChordFretWnd(QWidget* parent) : CFretboardWnd(parent) {}

void CChordFretWnd::DrawOverlay(CDC& dc) {
  if (!m_pChord) return;
  const auto& strings = m_pChord->GetStrings();
  for (int i = 0; i < kStrings && i < static_cast<int>(strings.size()); ++i) {
    const ChordString& s = strings[static_cast<std::size_t>(i)];
    if (s.note == 0) {
      DrawMarker(dc, i, 0, "x", kUnplayedColor);
      continue;
    }
    // Frets count from the fretboard's own tuning, which the editor sets.
    const int fret = s.note - GetTuning().GetStringNote(i);
    CString text;
    if (GetLabelMode() == LabelNotes) text = CMusicTheory::GetNoteName(s.note, s.spelling & 3);
    else if (GetLabelMode() == LabelFingers && s.finger != 0) text = CString(1, s.finger);
    // A marker without a finger shows a blank rather than the note name.
    if (text.IsEmpty()) text = " ";
    DrawMarker(dc, i, fret, text, kMarkerColor);
  }
}

void CChordFretWnd::mousePressEvent(QMouseEvent* event) {
  CFretboardWnd::mousePressEvent(event);
  Redraw();
}

bool CChordFretWnd::TypeFinger(char key) {
  // The test for 0 is needed because strchr also finds the closing null; keyPressEvent passes 0
  // for a character outside Latin-1.
  if (!m_pChord || key == 0 || !std::strchr(kFingerKeys, key)) return false;
  if (GetPressedString() < 0 || GetLabelMode() != LabelFingers) return false;
  ChordString s;
  const auto& strings = m_pChord->GetStrings();
  if (GetPressedString() >= static_cast<int>(strings.size())) return false;
  // Works on a copy, so the string's note and spelling go back unchanged along with the new
  // finger.
  s = strings[static_cast<std::size_t>(GetPressedString())];
  s.finger = key == 't' ? 'T' : key;  // the thumb is stored in upper case
  m_pChord->SetString(GetPressedString(), s);
  update();
  return true;
}

void CChordFretWnd::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  if (text.size() == 1 && TypeFinger(text[0].toLatin1())) return;
  CFretboardWnd::keyPressEvent(event);
}
