/*
 * Draws a bar of an attached MIDI track as five bare lines, taking the right edge from
 * CBarGeometry; an unknown bar draws nothing.
 */
#include "model/staff_track.h"

#include "model/bar_geometry.h"
#include "model/bar_info.h"
#include "model/track_host.h"
#include "platform/gdi/dc.h"

CStaffTrack::CStaffTrack() { m_kind = Kind::AttachedMidi; }

CStaffTrack::~CStaffTrack() {
  for (EventList& list : m_events) list.clear();
}

void CStaffTrack::DrawNotationBar(int bar, CDC* dc, int x, int y, int, float scale, BOOL keyChange) {
  const CBarInfo2* b = m_pHost ? m_pHost->GetBarAt(bar) : nullptr;
  if (!b || !dc) return;
  const CBarGeometry g = CBarGeometry::Of(*b, bar, x, y, scale, keyChange, dc, false);
  // The five lines lie 120 apart, from y to y - 480.
  for (int j = 0; j < 5; ++j) {
    dc->MoveTo(x, y - 120 * j);
    dc->LineTo(g.right, y - 120 * j);
  }
}
