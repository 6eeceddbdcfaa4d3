#pragma once
// The window layer's tracking loops for the model's rectangle trackers and line-end
// trackers: modal mouse loops on the window that draw the moving frame or line inverted.
#include "model/symbols/line_end_tracker.h"
#include "model/symbols/rect_tracker.h"

class CWindowTrackLoops : public IRectTrackLoop, public ILineEndTrackLoop {
public:
  // The rectangle as a drag of hit code hit from `from` to `to` leaves it: the inside moves
  // the whole rectangle, a handle moves its corner or edge.
  static CRect DraggedRect(const CRect& start, int hit, CPoint from, CPoint to);

  bool Track(CRectTracker& tracker, CWnd* wnd, CPoint point, bool allowInvert, CWnd* clipWnd) override;
  bool TrackRubberBand(CRectTracker& tracker, CWnd* wnd, CPoint point, bool allowInvert) override;
  bool SetCursor(const CRectTracker& tracker, CWnd* wnd, int hit) override;

  bool Track(CLineEndTracker& tracker, int hit, CWnd* wnd) override;
  bool GetCursorPos(CWnd* wnd, CPoint* point) override;
  void SetCursor(Cursor cursor) override;

private:
  bool TrackHandle(CRectTracker& tracker, CWnd* wnd, int hit, CPoint point, bool allowInvert);
};

// Installs the loops for every tracker of the program (once).
void InstallTrackLoops();
