#pragma once
// The fretboard pane above the score: a fretboard of the current track that shows the
// notes of the events chosen in the score.
// For now it stands empty at its place in the song window.
#include "platform/ui/view.h"

class CEvent2;

class CFretView : public CView {
  QVX_DECLARE_CLASS(CFretView, CView)
public:
  CFretView();
  // Shows the notes of an event (only its selected ones when selectedOnly) on the board.
  virtual void ShowEventNotes(CEvent2* event, int selectedOnly) {}
};
