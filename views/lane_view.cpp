/*
 * Keeps a lane lined up with the score. FollowScore copies the score view's position and zoom into
 * the geometry, which PointToLane and OnPrepareDC then use as it stands, so it has to run before
 * them.
 */
#include "views/lane_view.h"

#include <algorithm>

#include "model/document.h"
#include "platform/gdi/dc.h"
#include "views/pane_support.h"
#include "views/score_view.h"

CQVX20Doc* CLaneView::GetSong() const { return dynamic_cast<CQVX20Doc*>(GetDocument()); }

void CLaneView::FollowScore() {
  CQVX20Doc* doc = GetSong();
  ISongWindow* window = GetSongWindow();
  CQVX20View* score = window ? window->GetScoreView() : nullptr;
  // The document's own score view stands in when the song window has none; with neither, the
  // previous geometry stays.
  if (!score && doc) score = dynamic_cast<CQVX20View*>(doc->FindView("CQVX20View"));
  if (!score) return;
  m_geometry.zoom = score->GetZoom();
  const int last = doc ? std::max(0, doc->GetBarCount() - 1) : 0;
  // A score scrolled beyond the last bar is held to that bar, and an empty song gives 0.
  m_geometry.firstBar = std::min(score->GetFirstVisibleBar(), last);
  m_geometry.xOrigin = score->GetLayout().GetBarsLeft();
}

void CLaneView::PointToLane(CPoint p, int* tick, int* string) const {
  const CPoint lp = m_geometry.ToLogical(p);
  CQVX20Doc* doc = GetSong();
  *tick = doc ? m_geometry.TickAtX(*doc, lp.x) : 0;
  *string = CLaneGeometry::StringAtY(lp.y);
}

void CLaneView::OnUpdate(CViewLink*, LPARAM hint, CObject*) {
  if (height() <= 0) return;
  switch (static_cast<UpdateHint>(hint)) {
    case UpdateHint::RedrawAll:
    case UpdateHint::Transport:
    case UpdateHint::CurrentTrack:
    case UpdateHint::Notes: Invalidate(); break;
    default: break;
  }
}

void CLaneView::OnPrepareDC(CDC* dc, CPrintInfo*) {
  dc->SetBkMode(TRANSPARENT);
  m_geometry.Prepare(dc);
}
