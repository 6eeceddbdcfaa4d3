#pragma once
// The selection frame every symbol carries: a rectangle in device pixels, its style, eight
// resize handles and the hit codes. The modal drag and rubber-band loops belong to the
// window layer, which installs itself as the tracking loop.
#include "platform/core/geometry.h"
#include "platform/core/types.h"

class CDC;
class CWnd;
class CRectTracker;

// The window layer's modal loops; without one installed, nothing is tracked.
class IRectTrackLoop {
public:
  virtual ~IRectTrackLoop() = default;
  // Drags or resizes tracker.m_rect; true when the rectangle changed.
  virtual bool Track(CRectTracker& tracker, CWnd* wnd, CPoint point, bool allowInvert, CWnd* clipWnd) = 0;
  // Stretches a rubber band from point; true when the user completed it.
  virtual bool TrackRubberBand(CRectTracker& tracker, CWnd* wnd, CPoint point, bool allowInvert) = 0;
  // Sets the cursor for a hit code; true when it set one.
  virtual bool SetCursor(const CRectTracker& tracker, CWnd* wnd, int hit) = 0;
};

class CRectTracker {
public:
  enum StyleFlags {
    solidLine = 1,
    dottedLine = 2,
    hatchedBorder = 4,
    resizeInside = 8,
    resizeOutside = 16,
    hatchInside = 32,
  };
  enum TrackerHit {
    hitNothing = -1,
    hitTopLeft = 0,
    hitTopRight = 1,
    hitBottomRight = 2,
    hitBottomLeft = 3,
    hitTop = 4,
    hitRight = 5,
    hitBottom = 6,
    hitLeft = 7,
    hitMiddle = 8,
  };
  static constexpr int kHandleCount = 8;
  static constexpr int kDefaultHandleSize = 4;
  static constexpr UINT kHtClient = 1;  // the only window hit code SetCursor acts for

  CRectTracker() = default;
  CRectTracker(const CRect& rect, UINT style) : m_rect(rect), m_nStyle(style) {}
  virtual ~CRectTracker() = default;

  // Hit code of a device point: a handle whose bit is in the mask, the inside, or nothing.
  // Handles sit on the corners of m_rect as stored, so an inverted rectangle keeps its
  // start handle 0 where the rectangle starts.
  int HitTest(CPoint point) const;
  // The square of handle i, in device pixels.
  CRect GetHandleRect(int handle) const;
  // m_rect normalised, enlarged by the handles when they lie outside.
  CRect GetTrueRect() const;
  bool HasHandles() const { return (m_nStyle & (resizeInside | resizeOutside)) != 0; }

  // Draws the hatched band, frame and handles in device pixels, whatever mapping the DC
  // has; style 0 draws nothing.
  void Draw(CDC* dc) const;

  bool Track(CWnd* wnd, CPoint point, bool allowInvert = false, CWnd* clipWnd = nullptr);
  bool TrackRubberBand(CWnd* wnd, CPoint point, bool allowInvert = true);
  bool SetCursor(CWnd* wnd, UINT nHitTest) const;

  // Overridables, called by the loops and by Draw.
  virtual void DrawTrackerRect(const CRect* rect, CWnd* clipWnd, CDC* dc, CWnd* wnd);
  virtual void AdjustRect(int handle, CRect* rect);
  virtual void OnChangedRect(const CRect& oldRect);
  // Bit i set = handle i is shown and hit-tested.
  virtual UINT GetHandleMask() const;
  virtual int GetHandleSize() const { return m_nHandleSize; }

  // Installs the window layer's loops and returns the previous ones.
  static IRectTrackLoop* SetTrackLoop(IRectTrackLoop* loop);
  static IRectTrackLoop* GetTrackLoop();

  CRect m_rect;  // device pixels
  UINT m_nStyle = 0;
  CSize m_sizeMin{0, 0};
  int m_nHandleSize = kDefaultHandleSize;
};
