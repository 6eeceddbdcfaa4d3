#pragma once
// The saved-loops pane beside the fretboard pane.
// For now it stands empty at its place in the song window.
#include "platform/ui/view.h"

class CTabPropertyView : public CView {
  QVX_DECLARE_CLASS(CTabPropertyView, CView)
public:
  CTabPropertyView();
};
