#pragma once
// DCs on a window. Every window that draws owns a retained image (CWindowImage); paint
// events draw into it through a CPaintDC and then show it, and a CClientDC draws into it at
// any other time and asks the window to show the part it changed. So inverted rubber bands,
// play cursors and carets drawn outside painting behave as the program expects: drawing
// the same inverted line twice leaves the window as it was.
#include "platform/gdi/dc.h"

class CWindowImage;

// A window that owns a retained image.
class CDrawTarget {
public:
  virtual ~CDrawTarget() = default;
  virtual CWindowImage* GetWindowImage() = 0;
};

// Draws into a window's image at any time; each call schedules a repaint of what it touched.
class CClientDC : public CDC {
public:
  explicit CClientDC(CDrawTarget* window);
  explicit CClientDC(CWindowImage* image);
};

// Draws into a window's image during a paint event, clipped to the part being painted
// (device pixels; null: the whole window). It schedules no repaint: the paint event shows
// the image when the DC is done.
class CPaintDC : public CDC {
public:
  explicit CPaintDC(CDrawTarget* window, const CRect* paintRect = nullptr);
  CPaintDC(CWindowImage* image, const CRect* paintRect);
};
