#pragma once
// The velocity lane under the piano roll: one stroke per note, as high as it is loud.
// For now it stands empty at its place in the song window.
#include "platform/ui/view.h"

class CVelocityView : public CView {
  QVX_DECLARE_CLASS(CVelocityView, CView)
public:
  CVelocityView();
};
