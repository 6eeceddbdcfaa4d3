/*
 * Draws the current track's velocities and turns a curve drawn with the mouse into new ones.
 * OnLButtonDown empties m_samples and m_curvePoints, each tracked move adds one entry to both,
 * OnDraw paints the points, and OnLButtonUp hands the samples to ApplyCurve and then clears them.
 * OnDraw also sets m_endBar, from which the release takes its bar range, so the release relies on
 * the last paint.
 */
#include "views/velocity_view.h"

#include <QMouseEvent>
#include <algorithm>

#include "model/document.h"
#include "model/note.h"
#include "platform/gdi/dc.h"
#include "views/pane_support.h"
#include "views/score_view.h"

namespace {
constexpr COLORREF kGuide = 0xC8C8C8;       // red, green and blue 200
constexpr COLORREF kVelocityPen = 0xDC0000; // blue 220
constexpr COLORREF kCurvePen = 0xC80000;    // blue 200
constexpr int kVelocityPenWidth = 10;
}  // namespace

CVelocityView::CVelocityView() { setMinimumSize(0, 0); }

// Logical y runs from 0 at the top down to negative values, so the sign is turned to get a
// positive height.
int CVelocityView::GetLogicalHeight() const { return -m_geometry.ToLogical(CPoint(0, height())).y; }

void CVelocityView::OnDraw(CDC* dc) {
  FollowScore();
  OnPrepareDC(dc, nullptr);
  CQVX20Doc* doc = GetSong();
  const int fill = m_geometry.ToLogical(CPoint(width(), 0)).x;
  const int h = GetLogicalHeight();
  CPen guide(PS_SOLID, 1, kGuide);
  CPen* oldPen = dc->SelectObject(&guide);
  for (int q = 1; q <= 3; ++q) {
    // A height of 1200 puts the guides at -300, -600 and -900.
    dc->MoveTo(CLaneGeometry::kLaneLeft, -h * q / 4);
    dc->LineTo(fill, -h * q / 4);
  }
  CPen strokes(PS_SOLID, kVelocityPenWidth, kVelocityPen);
  dc->SelectObject(&strokes);
  CTrackBase* track = doc ? doc->GetCurrentTrack() : nullptr;
  m_endBar = m_geometry.firstBar;
  if (track) {
    int x = m_geometry.xOrigin;
    int b = std::max(0, m_geometry.firstBar);
    // A bar cut off by the right edge is still drawn and counted in m_endBar.
    for (; b < doc->GetBarCount() && x < fill; ++b) {
      track->DrawVelocityLane(b, dc, x, 0, -h, 1.0f);
      x += doc->GetBarAt(b)->GetWidth();
    }
    m_endBar = b;
  }
  // The curve being drawn, as a row of thin strokes.
  CPen curve(PS_SOLID, 1, kCurvePen);
  dc->SelectObject(&curve);
  for (const CPoint& p : m_curvePoints) {
    dc->MoveTo(p.x, p.y);
    dc->LineTo(p.x, -h);
  }
  dc->SelectObject(oldPen);
}

void CVelocityView::OnLButtonDown() {
  CQVX20Doc* doc = GetSong();
  if (!doc || !doc->IsEditing()) return;
  FollowScore();
  m_dragging = true;
  // The press itself adds no sample, so a click without a move leaves the velocities alone.
  m_samples.clear();
  m_curvePoints.clear();
  m_samples.reserve(1000);
}

void CVelocityView::OnMouseMoveTo(CPoint p) {
  CQVX20Doc* doc = GetSong();
  if (!m_dragging || !doc) return;
  const CPoint lp = m_geometry.ToLogical(p);
  m_samples.emplace_back(m_geometry.TickAtX(*doc, lp.x), VelocityAtY(lp.y, GetLogicalHeight()));
  m_curvePoints.push_back(lp);
  Invalidate();
}

int CVelocityView::ApplyCurve(int firstBar, int lastBar) {
  CQVX20Doc* doc = GetSong();
  if (!doc || m_samples.empty()) return 0;
  std::vector<CNote2*> notes;
  const int track = doc->GetCurrentTrackIndex();
  // With all voices shown the curve reaches both edited voices.
  const int voice = doc->GetCurrentVoice();
  // A voice number of kEditedVoices or more means all voices and gives the range 0 to
  // kEditedVoices - 1; otherwise v0 and v1 are both the current voice.
  const int v0 = voice < CBarInfo2::kEditedVoices ? voice : 0;
  const int v1 = voice < CBarInfo2::kEditedVoices ? voice : CBarInfo2::kEditedVoices - 1;
  for (int b = std::max(0, firstBar); b <= lastBar && b < doc->GetBarCount(); ++b)
    for (int v = v0; v <= v1; ++v) doc->GetBarAt(b)->CollectNotes(&notes, track, v);
  std::vector<VelocitySample> sorted = m_samples;
  // The mouse may have run right to left, so the samples are put in rising tick order. Equal ticks
  // keep the order they were drawn in: 480, 240, 480 becomes 240, then the older 480, then the
  // newer.
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  int changed = 0;
  for (CNote2* n : notes) {
    const std::optional<int> v = CurveVelocityAt(sorted, n->GetAbsoluteStart());
    // Without a value from the curve the note keeps its velocity and isn't counted.
    if (!v) continue;
    n->SetVelocity(*v);
    ++changed;
  }
  return changed;
}

void CVelocityView::OnLButtonUp() {
  CQVX20Doc* doc = GetSong();
  if (!doc || !doc->IsEditing()) return;
  m_dragging = false;
  if (!m_samples.empty()) {
    ApplyCurve(m_geometry.firstBar, m_endBar);
    doc->SetModifiedFlag();
    doc->SetNeedsCompile(1);
    doc->UpdateAllViews(nullptr, UpdateHint::Notes);
  }
  m_samples.clear();
  m_curvePoints.clear();
  Invalidate();
}

void CVelocityView::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) OnLButtonDown();
}

void CVelocityView::mouseMoveEvent(QMouseEvent* e) {
  OnMouseMoveTo(CPoint(e->position().toPoint().x(), e->position().toPoint().y()));
}

void CVelocityView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) OnLButtonUp();
}
