#pragma once
// The track overview: every track's bars in a row, the whole song at a glance.
// For now it stands empty at its place in the song window.
#include "platform/ui/view.h"

class CQVX20TrackView : public CView {
  QVX_DECLARE_CLASS(CQVX20TrackView, CView)
public:
  CQVX20TrackView();
};
