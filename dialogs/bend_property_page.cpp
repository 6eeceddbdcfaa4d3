/*
 * Lets the user draw a note's bend as a graph. A child widget over the page passes mouse events to
 * Press, Drag and Release, which turn pixels into ticks and values, change the bend table and ask
 * for a repaint through Paint. The note's curve is read once when the page opens, so SetNote must
 * come before that, and it is written back only by OnApply.
 */
#include "dialogs/bend_property_page.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "model/note.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/dialog_controls.h"

// The graph's surface over the page, in page pixels.
class CBendGraph : public QWidget {
public:
  explicit CBendGraph(CBendPropertyPage* page) : QWidget(page), m_page(page) {
    // Starting at the page's origin makes widget and page coordinates equal, so mouse points need
    // no conversion. The extra 1 takes in the last pixel column and row.
    setGeometry(0, 0, CBendPropertyPage::kRight + 1, CBendPropertyPage::kBottom + 1);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    m_page->Paint(p);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) m_page->Press(e->position().toPoint());
  }
  void mouseMoveEvent(QMouseEvent* e) override { m_page->Drag(e->position().toPoint()); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) m_page->Release();
  }

private:
  CBendPropertyPage* m_page;
};

CBendPropertyPage::CBendPropertyPage() : CPropertyPage(IDD) {}

// A checked box counts only while it is enabled.
bool CBendPropertyPage::IsUpOnly() const {
  QWidget* box = GetDlgItem(IDC_UP_ONLY);
  return box && box->isEnabled() && IsDlgButtonChecked(*this, IDC_UP_ONLY);
}

BOOL CBendPropertyPage::OnInitDialog() {
  // Without a note the table stays empty and the whole graph is drawn as lying past the end.
  if (m_pNote) m_table.Load(m_pNote->GetBendCurve().GetPoints(), static_cast<std::int16_t>(m_pNote->GetDuration()));
  m_graph = new CBendGraph(this);
  m_graph->raise();
  m_bar = qobject_cast<QScrollBar*>(GetDlgItem(IDC_SCROLL));
  if (m_bar) {
    // The bar appears from 223 ticks on: 223 * 2 = 446 is over the limit, while 222 ticks give
    // 444.
    const bool scrolls = m_table.GetCount() * kTickScale > 445;
    m_bar->setRange(0, m_table.GetScrollMax(kVisibleTicks));
    m_bar->setVisible(scrolls);
    // Lines and pages move by the page's own steps; dragging the thumb changes nothing.
    connect(m_bar, &QScrollBar::actionTriggered, this, [this](int action) {
      if (const int step = ScrollStep(action)) Scroll(step);
      // Qt emits this signal after moving the slider position but before taking it over as the
      // value, so resetting the position here replaces Qt's own step.
      m_bar->setSliderPosition(m_scroll);
    });
  }
  EnableDlgItem(*this, IDC_EXTEND_UP, false);
  EnableDlgItem(*this, IDC_EXTEND_DOWN, false);
  CheckDlgButton(*this, IDC_STANDARD, true);
  OnControlChange(GetDlgItem(IDC_STANDARD), [this] {
    EnableDlgItem(*this, IDC_UP_ONLY, true);
    CheckDlgButton(*this, IDC_UP_ONLY, true);
    Redraw();
  });
  OnControlChange(GetDlgItem(IDC_UP_ONLY), [this] {
    // This changes the table itself, so unticking the box later does not bring the lower values
    // back.
    if (IsDlgButtonChecked(*this, IDC_UP_ONLY)) m_table.RaiseToCentre();
    UpdateData(true);
    Redraw();
  });
  OnCommand(IDC_CLEAR, [this] {
    m_table.Clear();
    Redraw();
    SetModified();
  });
  OnCommand(IDC_PLAY, [this] { OnPlay(); });
  UpdateData(false);
  return TRUE;
}

void CBendPropertyPage::DoDataExchange(CDataExchange& dx) {
  DDX_Check(dx, IDC_UP_ONLY, m_upOnly);
  DDX_Scroll(dx, IDC_SCROLL, m_scroll);
}

void CBendPropertyPage::Press(QPoint p) {
  if (p.x() < kMouseLeft || p.x() > kRight || p.y() < kMouseTop || p.y() > kMouseBottom) return;
  m_dragging = true;
  // Grabbing the mouse keeps moves and the release coming when the pointer leaves the graph;
  // Release gives it back.
  if (m_graph) m_graph->grabMouse();
  const int value = CBendTable::LimitValue(ValueAt(p.y()), IsUpOnly());
  // Starting and dragging at the same point makes the distance 0, so just the pressed tick is
  // written.
  m_table.BeginDrag(TickAt(p.x()), value);
  m_table.DragTo(TickAt(p.x()), value);
  Redraw();
}

void CBendPropertyPage::Drag(QPoint p) {
  if (!m_dragging || p.x() < kMouseLeft || p.x() > kRight) return;
  // Only x is checked above, as LimitValue handles a y outside the graph: the top row, y = 14,
  // maps to 129 and is cut to 127.
  m_table.DragTo(TickAt(p.x()), CBendTable::LimitValue(ValueAt(p.y()), IsUpOnly()));
  Redraw();
}

void CBendPropertyPage::Release() {
  if (!m_dragging) return;
  m_dragging = false;
  if (m_graph) m_graph->releaseMouse();
  SetModified();
  Redraw();
}

void CBendPropertyPage::Scroll(int code) {
  const int max = m_table.GetScrollMax(kVisibleTicks);
  const int step = code == 1 || code == -1 ? kLineStep : kPageStep;
  // With 500 ticks the largest position is 300, so a page step from 250 aims at 370 and stops at
  // 300.
  m_scroll = std::clamp(m_scroll + (code > 0 ? step : -step), 0, max);
  if (m_bar) m_bar->setValue(m_scroll);
  Redraw();
}

void CBendPropertyPage::Redraw() {
  if (m_graph) m_graph->update();
}

void CBendPropertyPage::Paint(QPainter& p) const {
  const QRect graph(QPoint(kLeft, kTop), QPoint(kRight, kBottom));
  const QColor shade(200, 200, 200);
  const int width = kRight - kLeft, height = kBottom - kTop;
  p.fillRect(graph, Qt::white);
  p.setPen(QPen(QColor(127, 127, 127), 1));
  // Vertical lines mark each multiple of 60 ticks. At scroll 30 the next multiple is 30 ticks
  // away, so the first line is 60 pixels right of the edge.
  for (int x = kLeft + static_cast<int>(kTickScale * (60 - m_scroll % 60)); x < kRight; x += static_cast<int>(kTickScale * 60))
    p.drawLine(x, kTop, x, kBottom);
  const double gap = (height - 6) / 4.0;
  // The height of 190 gives a gap of 46 and lines at 16, 62, 108, 154 and 200; the last one is the
  // baseline of the value strokes below.
  auto lineY = [&](int k) { return kTop + static_cast<int>(k * gap) + 3; };
  for (int k = 0; k < 5; ++k) p.drawLine(kLeft, lineY(k), kRight, lineY(k));
  const bool standard = IsDlgButtonChecked(*this, IDC_STANDARD);
  if (standard) {
    if (IsUpOnly()) p.fillRect(QRect(QPoint(kLeft, lineY(2) + 3), QPoint(kRight, kBottom)), shade);
    p.setPen(QPen(QColor(0, 200, 0), 2));
    p.drawLine(kLeft, lineY(2), kRight, lineY(2));
  }
  p.setPen(QPen(QColor(0, 0, 255), 1));
  for (int m = m_scroll; (m - m_scroll) * kTickScale < width; ++m) {
    const int x = kLeft + static_cast<int>((m - m_scroll) * kTickScale);
    // Past the last tick the rest is shaded and the loop must end, because GetValue throws for a
    // tick outside the table.
    if (m >= m_table.GetCount()) {
      p.fillRect(QRect(QPoint(x, kTop), QPoint(kRight, kBottom)), shade);
      p.setPen(QPen(QColor(0, 200, 0), 2));
      p.drawLine(x, kTop, x, kBottom);
      break;
    }
    p.drawLine(x, 200, x, 200 - static_cast<int>(m_table.GetValue(m) * kValueScale));
  }
  // Shading again after the strokes covers their part below the centre line.
  if (standard && IsUpOnly()) p.fillRect(QRect(QPoint(kLeft, lineY(2) + 4), QPoint(kRight, kBottom)), shade);
  p.setPen(QPen(palette().color(QPalette::Mid), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(graph.adjusted(-1, -1, 0, 0));
}

void CBendPropertyPage::OnPlay() {
  if (!m_pNote) return;
  // Plays a copy carrying the drawn curve, so the user hears the unsaved bend while the note keeps
  // its own.
  CNote2 copy;
  copy = *m_pNote;
  std::vector<BendPoint> points = m_table.ToPoints();
  copy.GetBendCurve().SetPoints(static_cast<int>(points.size()), points.data());
  copy.Play(TRUE);
}

BOOL CBendPropertyPage::OnApply() {
  if (m_pNote) {
    std::vector<BendPoint> points = m_table.ToPoints();
    m_pNote->GetBendCurve().SetPoints(static_cast<int>(points.size()), points.data());
  }
  return CPropertyPage::OnApply();
}
