/*
 * Computes where a song's tracks and bars stand in the view and turns points back into bars,
 * ticks, tracks and strings. Compute comes first: it stacks the tracks' bands, then sets bars side
 * by side until the right edge is passed. The hit tests walk the song again from the first visible
 * bar through a borrowed pointer, so the song must outlive them. TickGeometry serves both
 * directions, ticks to x and x to ticks, which keeps the two in step.
 */
#include "views/score_layout.h"

#include <algorithm>
#include <cmath>

#include "model/bar_geometry.h"
#include "model/bar_info.h"
#include "model/pages/page_layout_host.h"
#include "model/tab_track.h"
#include "model/theory/key_signature.h"
#include "model/track_base.h"
#include "platform/gdi/dc.h"

// ---- CScoreMapping

void CScoreMapping::Prepare(CDC* dc) const {
  // The negative vertical extent makes y grow upwards. At zoom 100 and vscroll 10, y = 210 lands
  // on device row -30 and y = -1230, which is 1440 lower, on row 70.
  dc->SetMapMode(MM_ISOTROPIC);
  dc->SetWindowExt(kUnitsPerInch, -kUnitsPerInch);
  dc->SetWindowOrg(0, kTopY);
  dc->SetViewportExt(zoom, zoom);
  dc->SetViewportOrg(0, -kPixelsPerScrollUnit * vscroll);
}

CPoint CScoreMapping::ToLogical(CPoint device) const {
  CDC dc;
  Prepare(&dc);
  return dc.ToLogical(device);
}

CPoint CScoreMapping::ToDevice(CPoint logical) const {
  CDC dc;
  Prepare(&dc);
  return dc.ToDevice(logical);
}

int CScoreMapping::LogicalWidth(int pixels) const { return ToLogical(CPoint(pixels, 0)).x; }

int CScoreMapping::DeviceWidth(int logical) const {
  return static_cast<int>(std::floor(static_cast<double>(logical) * zoom / kUnitsPerInch + 0.5));
}

// ---- CScoreLayout

const CBarInfo2* CScoreLayout::BarAt(int i) const { return m_song ? m_song->GetSongBarAt(i) : nullptr; }

void CScoreLayout::Compute(const CPageLayoutHost& song, int firstBar, CSize clientSize, const CScoreMapping& mapping,
                           int fretHalfHeight) {
  m_song = &song;
  m_mapping = mapping;
  m_fretHalfHeight = fretHalfHeight;
  m_barCount = std::max(0, song.GetSongBarCount());
  // An empty song gives last bar 0 and first bar 0, so the clamp below keeps valid bounds and the
  // bar loop doesn't run.
  m_lastBar = std::max(0, m_barCount - 1);
  m_first = std::clamp(firstBar, 0, m_lastBar);
  m_clientRight = mapping.LogicalWidth(clientSize.cx);

  m_tracks.clear();
  bool anyNotation = false;
  int y = 0;
  for (int t = 0; t < song.GetSongTrackCount(); ++t) {
    const CTrackBase* track = song.GetSongTrackAt(t);
    Track tr;
    tr.origin = y;
    if (track) {
      const CStaffWord notation = track->GetNotationStaff(), tab = track->GetTabStaff();
      tr.height = track->GetHeight();
      tr.notation = notation.IsLaidOut();
      tr.tab = tab.IsLaidOut();
      tr.notationY = y + notation.GetOffset();
      tr.tabOffset = tab.GetOffset();
      tr.tabY = y + tr.tabOffset;
      // A spacing of 0 keeps the default, because StringAtPoint divides by it.
      if (const auto* tabTrack = dynamic_cast<const CTabTrack*>(track))
        if (tabTrack->GetStringSpacing() != 0) tr.spacing = tabTrack->GetStringSpacing();
      anyNotation = anyNotation || tr.notation;
    }
    // A null track is pushed too, with height 0, so indexes into m_tracks match the song's track
    // numbers.
    m_tracks.push_back(tr);
    y += tr.height;
  }

  // The key is measured before any track is drawn, so every track's bars line up.
  m_barsLeft = kBarsLeft;
  if (anyNotation)
    if (const CBarInfo2* b = BarAt(m_first))
      if (const CKeySignature* key = b->GetKeySignature()) m_barsLeft += key->GetWidth();

  m_bars.clear();
  m_table.clear();
  int x = m_barsLeft;
  int device = mapping.ToDevice(CPoint(m_barsLeft, 0)).x;
  int i = m_first;
  bool cut = false;
  for (; i < m_barCount; ++i) {
    const CBarInfo2* b = BarAt(i);
    if (!b) break;
    m_bars.push_back({i, x, b->GetWidth(), device});
    // Adding widths already rounded keeps a bar's pixel width the same wherever it stands. Five
    // bars of 2000 units at zoom 100 take 5 * 139 = 695 pixels, where 10000 units in one go would
    // round to 694.
    device += mapping.DeviceWidth(b->GetWidth());
    if (static_cast<int>(m_table.size()) < kVisibleTableSize)
      m_table.push_back({x + b->GetLeadInWidth(), b->GetTickScale()});
    x += b->GetWidth();
    if (x > m_clientRight) {
      // The bar that crosses the right edge stays in m_bars, but m_visibleCount leaves it out,
      // unless it is the song's last bar.
      cut = i < m_lastBar;
      break;
    }
  }
  m_visibleCount = std::min<int>(static_cast<int>(m_bars.size()) - (cut ? 1 : 0), kVisibleTableSize);
}

int CScoreLayout::BarAtPoint(CPoint p, int* preceding) const {
  int before = 0;
  int found = m_first;
  const int dx = p.x - m_barsLeft;
  for (int i = m_first; i <= m_lastBar; ++i) {
    const CBarInfo2* b = BarAt(i);
    if (!b) break;
    found = i;
    // With bars of 2000 and 3000 units, dx = 2440 passes the first and stops in the second with
    // 2000 before it. A negative dx stops at the first visible bar.
    if (dx < before + b->GetWidth() || i == m_lastBar) break;
    before += b->GetWidth();
  }
  if (preceding) *preceding = before;
  return found;
}

void CScoreLayout::TickGeometry(int barIndex, int track, int* firstTickX, float* twipsPerTick) const {
  *firstTickX = 0;
  *twipsPerTick = 0;
  const CBarInfo2* b = BarAt(barIndex);
  if (!b) return;
  // As the track's bar drawing places them: a key that starts inside the view widens the
  // lead-in of its bar on tracks that show their notation.
  const CTrackBase* t = m_song && track >= 0 ? m_song->GetSongTrackAt(track) : nullptr;
  const bool measureKey = t && t->GetNotationStaff().IsShown();
  // The bar is measured at x 0, so firstTickX counts from its left edge and callers add the bar's
  // own x.
  const CBarGeometry g =
      CBarGeometry::Of(*b, barIndex, 0, 0, 1.0f, barIndex != m_first ? TRUE : FALSE, nullptr, measureKey);
  *firstTickX = g.firstTickX;
  *twipsPerTick = g.tickScale;
}

int CScoreLayout::TickAtPoint(CPoint p) const {
  if (m_barCount == 0) return 0;
  int before = 0;
  const int bar = BarAtPoint(p, &before);
  const CBarInfo2* b = BarAt(bar);
  if (!b) return 0;
  int firstTickX = 0;
  float scale = 0;
  TickGeometry(bar, TrackAtPoint(p), &firstTickX, &scale);
  // With firstTickX 200 and 2 twips per tick, a point 1000 into the bar gives tick 400; its left
  // edge gives -100, which the next line raises to -10.
  double q = scale > 0 ? static_cast<double>(p.x - m_barsLeft - before - firstTickX) / scale : 0.0;
  if (q <= -10.0) q = -10.0;
  return static_cast<int>(b->GetStartTick()) + static_cast<int>(q);
}

int CScoreLayout::TrackAtPoint(CPoint p) const {
  for (std::size_t t = 0; t < m_tracks.size(); ++t) {
    const Track& tr = m_tracks[t];
    if (p.y < tr.origin && p.y > tr.origin + tr.height) return static_cast<int>(t);
  }
  // Without tracks this is -1, which TabPositionAtPoint and StringAtPoint answer with 0.
  return static_cast<int>(m_tracks.size()) - 1;
}

int CScoreLayout::TabPositionAtPoint(CPoint p, int track) const {
  const int t = track < 0 ? TrackAtPoint(p) : track;
  if (t < 0 || t >= static_cast<int>(m_tracks.size())) return 0;
  const Track& tr = m_tracks[static_cast<std::size_t>(t)];
  // A spacing of -150 gives tenths of -15, so a point 330 below the first line is at 22. A spacing
  // under ten units would make the divisor 0 and takes the default.
  const int tenth = tr.spacing / 10 != 0 ? tr.spacing / 10 : kStringSpacing / 10;
  return (p.y - tr.origin - tr.tabOffset) / tenth;
}

int CScoreLayout::StringAtPoint(CPoint p) const {
  const int t = TrackAtPoint(p);
  if (t < 0) return 0;
  const Track& tr = m_tracks[static_cast<std::size_t>(t)];
  return std::clamp((p.y - tr.origin - tr.tabOffset) / tr.spacing, 0, 5);
}

CPoint CScoreLayout::PointFromTick(int tick, int line, bool absolute, int track) const {
  if (m_barCount == 0) return CPoint(0, 0);
  const Track* tr = track >= 0 && track < static_cast<int>(m_tracks.size()) ? &m_tracks[static_cast<std::size_t>(track)]
                                                                             : nullptr;
  const int tabOffset = tr ? tr->tabOffset : 0;
  const int spacing = tr ? tr->spacing : kStringSpacing;
  const int y = tabOffset + line * spacing / 10;
  int x = m_barsLeft;
  const CBarInfo2* first = BarAt(m_first);
  if (!first || (absolute && tick < static_cast<int>(first->GetStartTick()))) return CPoint(x, y);
  int i = m_first;
  for (; i < m_lastBar; ++i) {
    const CBarInfo2* b = BarAt(i);
    // A relative tick ends the loop at once and counts from the first visible bar. An absolute
    // tick past the song's end runs on to the last bar and is placed by its scale.
    if (!b || (absolute ? b->ContainsTick(static_cast<std::uint32_t>(tick)) : true)) break;
    x += b->GetWidth();
  }
  const CBarInfo2* b = BarAt(i);
  if (!b) return CPoint(x, y);
  int firstTickX = 0;
  float scale = 0;
  TickGeometry(i, track, &firstTickX, &scale);
  const double t = absolute ? static_cast<double>(tick) - b->GetStartTick() : static_cast<double>(tick);
  return CPoint(x + firstTickX + static_cast<int>(t * scale), y);
}

CRect CScoreLayout::RectToTicks(const CRect& r, bool keepAbsolute, bool widthByScale) const {
  const CPoint tl = r.TopLeft(), br = r.BottomRight();
  int left = TickAtPoint(tl);
  int right = TickAtPoint(br);
  const int bar = BarAtPoint(tl);
  const CBarInfo2* b = BarAt(bar);
  if (widthByScale && b && b->GetTickScale() > 0)
    right = left + static_cast<int>(static_cast<float>(br.x - tl.x) / b->GetTickScale());
  if (!keepAbsolute && b) {
    left -= static_cast<int>(b->GetStartTick());
    right -= static_cast<int>(b->GetStartTick());
  }
  return CRect(left, TabPositionAtPoint(tl), right, TabPositionAtPoint(br));
}

CSize CScoreLayout::CaretSize() const {
  const float z = static_cast<float>(m_mapping.zoom) / 100.0f;
  return CSize(static_cast<int>(z * 10.0f), static_cast<int>(z * 12.0f));
}

CPoint CScoreLayout::CaretPosition(int string, int tick, int track) const {
  CPoint p = PointFromTick(tick, string * 10, true, track);
  if (track >= 0 && track < static_cast<int>(m_tracks.size())) p.y += m_tracks[static_cast<std::size_t>(track)].origin;
  const CPoint d = m_mapping.ToDevice(p);
  const float z = static_cast<float>(m_mapping.zoom) / 100.0f;
  return CPoint(d.x + static_cast<int>(-5.0f * z), d.y + static_cast<int>(2.0f * z));
}

int CScoreLayout::SnapOffset(int offset, int d, int barLength) {
  auto down = [offset](int step) { return offset / step * step; };
  int snapped;
  switch (d) {
    case 480: snapped = 0; break;
    // The second bound lets the note end within the bar: in a bar of 480, offset 450 goes down to
    // 360 and then to 240.
    case 240: snapped = std::min(down(120), barLength - 240); break;
    case 90: snapped = std::min(down(30), barLength - 90); break;
    case 45: snapped = std::min(down(15), barLength - 45); break;
    case 15: snapped = down(15); break;
    default: {
      // For d = 120 and offset 200 the step is 60 and n is 3, pulled back to 2, so the result is
      // 120. A d below 2 has no step and leaves before the division.
      const int step = d / 2;
      if (step <= 0) return std::max(0, offset);
      int n = offset / step;
      // A quarter may start on the half beat of beats one and three, not of two and four.
      if (n != 0 && n % 4 == 3) n -= 1;
      snapped = n * step;
    }
  }
  // A bar shorter than the note would put it before the bar's start.
  return std::max(0, snapped);
}

int CScoreLayout::SnapTickToGrid(int tick, int duration, int barIndex) const {
  const CBarInfo2* b = BarAt(barIndex);
  if (!b) return tick;
  const int start = static_cast<int>(b->GetStartTick());
  return start + SnapOffset(tick - start, duration, b->GetLength());
}
