#pragma once
// Drags one end of a straight line while a rubber line follows the pointer. The modal
// message loop belongs to the window layer, which installs itself; the tracker holds the
// two ends and the steps the loop takes for each message.
#include "platform/core/geometry.h"
#include "platform/core/types.h"

class CDC;
class CWnd;
class CLineEndTracker;

// The window layer's side of line-end tracking.
class ILineEndTrackLoop {
public:
  enum class Cursor { Cross, SizeNS, SizeWE };
  virtual ~ILineEndTrackLoop() = default;
  // The modal drag: refuses (false, nothing drawn) when another window holds the mouse
  // capture; otherwise sets tracker.GetCursor(), captures the mouse, lets pending painting
  // finish, draws the rubber line and feeds the messages to the tracker (OnPointer for
  // mouse moves and left button up with the signed 16-bit client position, EndRubberLine
  // on left button up, right button down or Esc; other key-downs dropped, other messages
  // dispatched) until one ends it or the capture is lost. Returns whether the end moved.
  virtual bool Track(CLineEndTracker& tracker, int hit, CWnd* wnd) = 0;
  // The pointer in the window's client pixels; false when it cannot be had.
  virtual bool GetCursorPos(CWnd* wnd, CPoint* point) = 0;
  virtual void SetCursor(Cursor cursor) = 0;
};

class CLineEndTracker {
public:
  enum Lock : int { kKeepX = 1, kKeepY = 2 };
  enum Hit : int { kHitNothing = -1, kHitStart = 0, kHitEnd = 1 };
  static constexpr int kHandleSize = 8;  // device pixels

  CLineEndTracker() = default;
  virtual ~CLineEndTracker() = default;

  // kHitStart when the start point is within half a handle of (x, y), else kHitEnd for the
  // end point, else kHitNothing.
  int HitTest(int x, int y) const;
  // The modal drag of the start (hit 0) or the end (any other hit); false at once for
  // kHitNothing or without a loop. True when the dragged end moved.
  BOOL Track(int hit, CWnd* wnd, int x, int y);

  // Steps of the loop. The cursor the lock flags ask for.
  ILineEndTrackLoop::Cursor GetCursor() const;
  CPoint& MovingEnd(int hit) { return hit == kHitStart ? m_ptStart : m_ptEnd; }
  // Moves the dragged end to the pointer, keeping what the lock flags keep; when it moved,
  // the rubber line is redrawn there. Returns whether it moved.
  bool OnPointer(int hit, CPoint pointer, CDC* dc);
  // Draws the line from start to end inverting the pixels under it; drawing it again
  // removes it.
  void DrawRubberLine(CDC* dc) const;
  void EndRubberLine(CDC* dc) const { DrawRubberLine(dc); }

  // Installs the window layer's loop and returns the previous one.
  static ILineEndTrackLoop* SetTrackLoop(ILineEndTrackLoop* loop);
  static ILineEndTrackLoop* GetTrackLoop();

  int m_nHandleSize = kHandleSize;
  int m_nLockFlags = 0;
  CPoint m_ptEnd;    // device pixels; moved by hit 1
  CPoint m_ptStart;  // device pixels; moved by hit 0
};
