/*
 * Shows a note's slide curve as draggable points and writes the result back when the page is
 * applied. The curve window turns mouse pixels into ticks and levels, lets its point row do the
 * snapping and clamping, and repaints; the tracker remembers which point a drag holds between
 * press and release. Edits stay in the window's own points until the page copies them into the
 * note, or into a temporary copy for playing. Each edit reports through m_onEdited, which the page
 * uses to mark itself modified.
 */
#include "dialogs/slide_property_page.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "model/note.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/dialog_controls.h"

// ---- Curve window ----

CSlideCurveWnd::CSlideCurveWnd(QWidget* parent) : QWidget(parent) {
  m_bar = new QScrollBar(Qt::Horizontal, this);
  // The signal comes before the bar takes over its new value, so the window works out the position
  // itself and then sets the slider to it; otherwise the bar's own step would win.
  connect(m_bar, &QScrollBar::actionTriggered, this, [this](int action) {
    if (action == QAbstractSlider::SliderMove) ScrollTo(m_bar->sliderPosition());
    else if (const int step = ScrollStep(action)) Scroll(step);
    m_bar->setSliderPosition(m_scroll);
  });
}

int CSlideCurveWnd::ClientHeight() const { return std::max(height() - m_bar->sizeHint().height() - 1, 1); }

// A whole number, at least 1: a client height of 200 gives 14500 / 200 = 72. Level 6400 is then
// drawn at (13650 - 6400) / 72 = 100, and pixel 100 reads back as 6450, so a round trip is only
// approximate.
int CSlideCurveWnd::LevelsPerPixel() const { return std::max(kLevelSpan / ClientHeight(), 1); }

CPoint CSlideCurveWnd::ToLogical(QPoint p) const {
  return CPoint(p.x() + m_scroll - kLeftMargin, kTopLevel - p.y() * LevelsPerPixel());
}

QPoint CSlideCurveWnd::ToClient(CPoint p) const {
  return QPoint(p.x - m_scroll + kLeftMargin, (kTopLevel - p.y) / LevelsPerPixel());
}

void CSlideCurveWnd::LoadFromNote(const CNote2& note) {
  // Read as an unsigned 16-bit value, so it is never negative and the end point cannot fall left
  // of the offset.
  m_duration = static_cast<std::uint16_t>(note.GetDuration());
  m_points.Load(note.GetSlideCurve().GetPoints(), m_duration, note.GetTimeOffset());
  UpdateRange();
  update();
}

void CSlideCurveWnd::UpdateRange() {
  // One tick is one pixel. A duration of 960 in a window 452 wide scrolls up to 960 - 332 = 628,
  // which puts an end point at tick 960 on pixel 382.
  m_scrollMax = std::max(m_duration - (width() - 120), 0);
  m_bar->setRange(0, m_scrollMax);
  // A wider window or shorter note can shrink the range below the current position.
  m_scroll = std::clamp(m_scroll, 0, m_scrollMax);
  m_bar->setValue(m_scroll);
}

void CSlideCurveWnd::WritePoints(CPitchCurve& curve) const {
  std::vector<BendPoint> points = m_points.ToBendPoints();
  curve.SetPoints(static_cast<int>(points.size()), points.data());
}

void CSlideCurveWnd::Clear() {
  m_points.Clear();
  Edited();
  update();
}

void CSlideCurveWnd::SetViewMode(int mode) {
  // Shared by all curve windows, though only this one is repainted here; constructing another
  // tracker sets it back to 0.
  CCurveLineTracker::s_viewMode = mode;
  update();
}

void CSlideCurveWnd::Edited() {
  if (m_onEdited) m_onEdited(1);
}

void CSlideCurveWnd::Scroll(int code) {
  const int step = code == 1 || code == -1 ? kLineStep : kPageStep;
  ScrollTo(m_scroll + (code > 0 ? step : -step));
}

void CSlideCurveWnd::ScrollTo(int pos) {
  m_scroll = std::clamp(pos, 0, m_scrollMax);
  m_bar->setValue(m_scroll);
  update();
}

// A usual wheel notch of 120 moves 24 ticks.
void CSlideCurveWnd::Wheel(int delta) { ScrollTo(m_scroll + static_cast<std::int16_t>(delta) / 5); }

void CSlideCurveWnd::Press(QPoint p) {
  m_dragging = true;
  const int hit = m_points.HitTest(ToLogical(p));
  // A miss or a hit on the end point leaves the tracker at -1, so Move ignores the drag although
  // m_dragging is set.
  if (hit < 0 || m_points.IsEndPoint(hit)) return;
  Edited();
  m_tracker.Start(hit);
}

void CSlideCurveWnd::Move(QPoint p) {
  if (!m_dragging || m_tracker.GetIndex() < 0) return;
  m_points.DragTo(m_tracker.GetIndex(), ToLogical(p));
  update();
}

void CSlideCurveWnd::Release() {
  m_dragging = false;
  m_tracker.Start(-1);
  update();
}

void CSlideCurveWnd::DoubleClick(QPoint p) {
  const CPoint at = ToLogical(p);
  if (at.x < 0) return;
  // Qt sends the second press of a double click as this event, so the drag starts here and the
  // point picked or inserted follows the mouse until release.
  m_dragging = true;
  for (int i = 1; i < m_points.GetCount(); ++i) {
    if (m_points.HitTest(at) == i) {
      if (!m_points.IsEndPoint(i)) {
        Edited();
        m_tracker.Start(i);
      }
      return;
    }
    // The points before i have been passed already, so Insert finds the same place and returns its
    // index for the tracker.
    if (at.x < m_points.GetPoint(i).x) {
      m_tracker.Start(m_points.Insert(at));
      update();
      Edited();
      return;
    }
  }
}

void CSlideCurveWnd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int w = width(), h = ClientHeight();
  p.fillRect(0, 0, w, h, Qt::white);
  p.setPen(Qt::black);
  p.drawRect(0, 0, w - 1, h - 1);
  for (int k = 0; k < 5; ++k) {
    const int y = ToClient(CPoint(0, k * 3200)).y();
    p.setPen(k % 2 == 0 ? QPen(QColor(100, 100, 255), 1) : QPen(QColor(155, 155, 255), 1, Qt::DotLine));
    p.drawLine(1, y, w - 2, y);
  }
  for (int k = 0; k < 8; ++k) {
    const int x = ToClient(CPoint(k * 60, 0)).x();
    p.setPen(QPen(QColor(192, 192, 192), 1, k % 2 == 0 ? Qt::SolidLine : Qt::DotLine));
    p.drawLine(x, ToClient(CPoint(0, 0)).y(), x, ToClient(CPoint(0, 12800)).y());
  }
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  QPoint previous;
  for (int i = 0; i < m_points.GetCount(); ++i) {
    const CPoint pt = m_points.GetPoint(i);
    const CRect r = CSlidePoints::HandleRect(pt);
    // Levels grow upwards and pixels downwards, so the rectangle's bottom, its higher level,
    // becomes the upper edge on screen.
    p.drawRect(QRect(ToClient(CPoint(r.left, r.bottom)), ToClient(CPoint(r.right, r.top))));
    const QPoint here = ToClient(pt);
    // The first point has no predecessor, so its line starts and ends on itself.
    if (i == 0) previous = here;
    if (CCurveLineTracker::s_viewMode == 1) {
      // A step holds the previous level up to this point's tick, then jumps to the new level.
      p.drawLine(previous, QPoint(here.x(), previous.y()));
      p.drawLine(QPoint(here.x(), previous.y()), here);
    } else {
      p.drawLine(previous, here);
    }
    previous = here;
  }
}

void CSlideCurveWnd::resizeEvent(QResizeEvent*) {
  const int barHeight = m_bar->sizeHint().height();
  m_bar->setGeometry(0, height() - barHeight, width(), barHeight);
  UpdateRange();
}

void CSlideCurveWnd::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) Press(e->position().toPoint());
}
void CSlideCurveWnd::mouseMoveEvent(QMouseEvent* e) { Move(e->position().toPoint()); }
void CSlideCurveWnd::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) Release();
}
void CSlideCurveWnd::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) DoubleClick(e->position().toPoint());
}
void CSlideCurveWnd::wheelEvent(QWheelEvent* e) { Wheel(e->angleDelta().y()); }

// ---- Page ----

CSlidePropertyPage::CSlidePropertyPage() : CPropertyPage(IDD) {}

BOOL CSlidePropertyPage::OnInitDialog() {
  m_curve = new CSlideCurveWnd(this);
  // The size is set before loading because the scroll range depends on the width.
  m_curve->setGeometry(QRect(QPoint(10, 10), QPoint(461, 220)));
  m_curve->m_onEdited = [this](int modified) { SetModified(modified != 0); };
  if (m_pNote) m_curve->LoadFromNote(*m_pNote);
  if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(1021))) {
    spin->SetRange(-127, 127);
    if (m_pNote) spin->SetPos(m_pNote->GetTimeOffset());
  }
  UncheckGroup(*this, {IDC_SLIDE_VIEW, IDC_GRACE_VIEW});
  OnControlChange(GetDlgItem(IDC_SLIDE_VIEW), [this] { m_curve->SetViewMode(0); });
  OnControlChange(GetDlgItem(IDC_GRACE_VIEW), [this] { m_curve->SetViewMode(1); });
  OnCommand(IDC_CLEAR, [this] { m_curve->Clear(); });
  OnCommand(IDC_PLAY, [this] { OnPlay(); });
  return TRUE;
}

void CSlidePropertyPage::OnPlay() {
  if (!m_pNote) return;
  // Plays a separate note object carrying the points on screen, so edits can be heard before they
  // are applied.
  CNote2 copy;
  copy = *m_pNote;
  m_curve->WritePoints(copy.GetSlideCurve());
  copy.Play(TRUE);
}

BOOL CSlidePropertyPage::OnApply() {
  // The window exists only after OnInitDialog, hence the check.
  if (m_pNote && m_curve) m_curve->WritePoints(m_pNote->GetSlideCurve());
  return CPropertyPage::OnApply();
}
