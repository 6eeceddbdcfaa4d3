#pragma once
// The track list beside the track overview: one line per track.
// For now it stands empty at its place in the song window.
#include "platform/ui/view.h"

class CQVX20InfoView : public CView {
  QVX_DECLARE_CLASS(CQVX20InfoView, CView)
public:
  CQVX20InfoView();
};
