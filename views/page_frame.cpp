/*
 * Builds the window around a page view and links its controls to that view. The status bar's
 * arrows call the view's StepPage directly, while the zoom buttons send commands through the
 * frame; the view in turn reports its page through SetPageNumber. LoadFrame sets up the base
 * window before the status bar, whose panes must exist before the controls can be placed. OnClose
 * saves the placement under the key that LoadFrame reads for the next window's size.
 */
#include "views/page_frame.h"

#include <QEvent>
#include <algorithm>
#include <QGridLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

#include "model/document.h"
#include "platform/ui/placement.h"
#include "views/page_view.h"

QVX_IMPLEMENT_DYNCREATE(CQVX20PageFrame)

namespace {
constexpr int kSbLineLeft = 0, kSbLineRight = 1;
// These indexes follow the order of the indicators array in LoadFrame; a pane inserted there
// shifts them.
constexpr int kPagePane = 1, kZoomPane = 2;

QIcon ZoomIcon(bool in) {
  // A magnifier with a plus or a minus.
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1.5));
  p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
  p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
  p.drawLine(QPointF(3.5, 6), QPointF(8.5, 6));
  if (in) p.drawLine(QPointF(6, 3.5), QPointF(6, 8.5));
  return QIcon(pm);
}
}  // namespace

// ---- CPageStatusBar

CPageStatusBar::CPageStatusBar(QWidget* parent) : CStatusBar(parent) {}

void CPageStatusBar::Create(CFrameWnd* frame) {
  m_frame = frame;
  setObjectName(QString::number(AFX_IDW_STATUS_BAR));
  // The frame becomes the bar's Qt parent although the bar is a member of CQVX20PageFrame. Members
  // are destroyed before the base class deletes its children, and a destroyed child leaves its
  // parent, so the bar is not deleted twice.
  frame->setStatusBar(this);
  m_arrows = new QScrollBar(Qt::Horizontal, this);
  m_arrows->setRange(0, 2);
  // Resting at 1 in a range of 0 to 2 leaves room for a step either way.
  m_arrows->setValue(1);
  m_arrows->setFixedSize(30, 15);
  // Qt sends this signal before it applies the new value, so the return to 1 is queued to run
  // afterwards.
  connect(m_arrows, &QScrollBar::actionTriggered, this, [this](int action) {
    if (action == QAbstractSlider::SliderSingleStepSub) OnHScroll(kSbLineLeft);
    else if (action == QAbstractSlider::SliderSingleStepAdd) OnHScroll(kSbLineRight);
    // The position never moves: the bar is a pair of arrows.
    QMetaObject::invokeMethod(this, [this] { m_arrows->setValue(1); }, Qt::QueuedConnection);
  });
  auto button = [this](UINT id, bool in) {
    auto* b = new QToolButton(this);
    b->setIcon(ZoomIcon(in));
    b->setAutoRaise(true);
    b->setFixedSize(16, 16);
    b->setToolTip(in ? QStringLiteral("Zoom In") : QStringLiteral("Zoom Out"));
    connect(b, &QToolButton::clicked, this, [this, id] {
      if (m_frame) m_frame->SendCommand(id);
    });
    return b;
  };
  m_zoomIn = button(cmd::ZoomIn, true);
  m_zoomOut = button(cmd::ZoomOut, false);
}

void CPageStatusBar::OnHScroll(int code) {
  auto* frame = dynamic_cast<CQVX20PageFrame*>(m_frame);
  CQVX20PageView* view = frame ? frame->GetPageView() : nullptr;
  if (!view) return;  // print preview or no view: nothing to step
  if (code == kSbLineLeft) view->StepPage(-1);
  else if (code == kSbLineRight) view->StepPage(1);
}

void CPageStatusBar::PlaceControls() {
  const QRect pane = GetItemRect(kPagePane);
  // Resize and show events can come before Create has made the controls or the panes have a size;
  // then there is nothing to place.
  if (!pane.isValid() || pane.isEmpty() || !m_arrows) return;
  // The arrows are 30 pixels wide and start 32 to the left, which leaves a 2-pixel gap before the
  // pane. In a pane 21 high they sit 3 pixels down.
  m_arrows->setGeometry(pane.left() - 32, pane.top() + (pane.height() - 15) / 2, 30, 15);
  const QRect zoom = GetItemRect(kZoomPane);
  m_zoomOut->move(zoom.left() + 1, zoom.top() + (zoom.height() - 16) / 2);
  m_zoomIn->move(zoom.left() + 17, zoom.top() + (zoom.height() - 16) / 2);
  for (QWidget* w : {static_cast<QWidget*>(m_arrows), static_cast<QWidget*>(m_zoomOut), static_cast<QWidget*>(m_zoomIn)})
    w->raise();
}

// Placement is queued rather than done at once, so that the pane rectangles are read after the bar
// has finished its own layout.
bool CPageStatusBar::event(QEvent* e) {
  const bool r = CStatusBar::event(e);
  if (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest || e->type() == QEvent::Show)
    QMetaObject::invokeMethod(this, [this] { PlaceControls(); }, Qt::QueuedConnection);
  return r;
}

// ---- CQVX20PageFrame

CQVX20PageFrame::CQVX20PageFrame() = default;

void CQVX20PageFrame::OnIdleUpdateBars() { m_statusBar.OnUpdateCmdUI(*this); }

bool CQVX20PageFrame::OnCreateClient(CCreateContext& context) {
  auto* client = new QWidget(this);
  auto* grid = new QGridLayout(client);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  CView* view = CreateView(context, client);
  // Without a view the half-built client is deleted together with its grid, and the frame is left
  // without a central widget.
  if (!view) {
    delete client;
    return false;
  }
  auto* h = new QScrollBar(Qt::Horizontal, client);
  auto* v = new QScrollBar(Qt::Vertical, client);
  grid->addWidget(view, 0, 0);
  grid->addWidget(v, 0, 1);
  grid->addWidget(h, 1, 0);
  setCentralWidget(client);
  SetActiveView(view);
  // The bars are handed over only to a page view; for another kind of view they stay unconnected.
  if (auto* pv = dynamic_cast<CQVX20PageView*>(view)) pv->SetScrollBars(h, v);
  return true;
}

bool CQVX20PageFrame::LoadFrame(CMDIFrameWnd* mainFrame, UINT menuId, CCreateContext& context) {
  if (!CMDIChildWnd::LoadFrame(mainFrame, menuId, context)) return false;
  m_statusBar.Create(this);
  const UINT indicators[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR, res::IndicatorEditing};
  m_statusBar.SetIndicators(indicators, 4);
  const QFontMetrics fm(m_statusBar.font());
  // Pane widths are measured in spaces of the bar's font plus 8 pixels: with 3-pixel spaces this
  // one is 26 * 3 + 8 = 86.
  m_statusBar.SetPaneWidth(kPagePane, fm.horizontalAdvance(QString(26, QLatin1Char(' '))) + 8);
  m_statusBar.SetPaneWidth(kZoomPane, fm.horizontalAdvance(QString(16, QLatin1Char(' '))) + 8);
  m_statusBar.SetPaneText(kPagePane, "");
  m_statusBar.SetPaneText(kZoomPane, "");
  m_statusBar.SetPaneText(3, "EDITING");
  GetSubWindow()->setWindowIcon(mainFrame->windowIcon());
  // Each page window takes the size of the last one closed.
  const CRect saved = GetSavedWindowRect(kPlacementKey);
  // An empty saved rectangle means there is no size to take over, so the default is used.
  if (saved.Width() > 0 && saved.Height() > 0) GetSubWindow()->resize(saved.Width(), saved.Height());
  else GetSubWindow()->resize(kDefaultWidth, kDefaultHeight);
  return true;
}

void CQVX20PageFrame::SetPageNumber(int page) {
  const CString text = CString::Formatted("Page %d", page);
  // Unchanged text is not set again, which spares the pane an update.
  if (m_statusBar.GetPaneText(kPagePane) != text) m_statusBar.SetPaneText(kPagePane, text);
}

CQVX20PageView* CQVX20PageFrame::GetPageView() const { return dynamic_cast<CQVX20PageView*>(GetActiveView()); }

void CQVX20PageFrame::ActivateFrame() {
  CMDIChildWnd::ActivateFrame();
  QMdiSubWindow* sub = GetSubWindow();
  QWidget* area = sub ? sub->parentWidget() : nullptr;
  if (!area) return;
  const QRect r = sub->geometry();
  // In an area 800 wide, a window 700 wide at x = 200 moves to 100. The outer max comes last, so a
  // window larger than the area keeps its left edge, and likewise its top edge, in view.
  const int x = std::max(0, std::min(r.x(), area->width() - r.width()));
  const int y = std::max(0, std::min(r.y(), area->height() - r.height()));
  if (x != r.x() || y != r.y()) sub->move(x, y);
}

void CQVX20PageFrame::OnClose() {
  // The placement is kept even when the song then stays open.
  SaveWindowPlacement(this, kPlacementKey);
  CMDIChildWnd::OnClose();
}
