#pragma once
// The piano roll under the score: each note as a bar of its pitch and length, bar by bar
// as the score shows them.
// For now it stands empty at its place in the song window.
#include "platform/ui/view.h"

class CPianoRollView : public CView {
  QVX_DECLARE_CLASS(CPianoRollView, CView)
public:
  CPianoRollView();
};
