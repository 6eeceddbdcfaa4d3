/*
 * Keeps a view's picture in a retained image and copies it to the window when Qt paints.
 * Invalidate records what is out of date in m_invalid; a paint event first has DrawInvalid bring
 * that part up to date through OnPrepareDC and OnDraw, then shows the image. Scrolling and
 * immediate drawing change the image directly and must keep m_invalid in step. The view also
 * registers itself with its document and passes on commands that it doesn't handle.
 */
#include "platform/ui/view.h"

#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QThread>

#include "platform/gdi/window_image.h"
#include "platform/ui/frame_wnd.h"

CView::CView(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A view drawn whole or scrolled often keeps a second image; after a second without
  // drawing it is given back.
  m_spareTimer.setSingleShot(true);
  m_spareTimer.setInterval(1000);
  // Each drawing restarts this timer, so the spare goes one second after the last one.
  connect(&m_spareTimer, &QTimer::timeout, this, [this] {
    if (m_image) m_image->ReleaseSpare();
  });
}

CWindowImage* CView::GetWindowImage() {
  if (!m_image) {
    QPointer<CView> self(this);
    m_image = std::make_unique<CWindowImage>([self](const CRect& r) {
      // A client DC may draw from another thread: the repaint runs on the view's.
      QRect rect(r.left, r.top, r.Width(), r.Height());
      if (QThread::currentThread() == self->thread()) {
        if (self) self->update(rect);
      } else {
        // The pointer is checked again inside the queued call, as the view may be destroyed before
        // it runs.
        QMetaObject::invokeMethod(self, [self, rect] { if (self) self->update(rect); }, Qt::QueuedConnection);
      }
    });
    m_image->Resize(CSize(width(), height()), devicePixelRatioF());
    // A new image holds no picture yet, so all of it waits for OnDraw.
    m_invalid = QRegion(rect());
  }
  return m_image.get();
}

void CView::Invalidate(const CRect* r) {
  QRect area = r ? QRect(r->left, r->top, r->Width(), r->Height()) : rect();
  // update() alone would only copy the image again; the record in m_invalid is what makes OnDraw
  // run.
  m_invalid += area;
  update(area);
}

void CView::resizeEvent(QResizeEvent* event) {
  GetWindowImage()->Resize(CSize(width(), height()), devicePixelRatioF());
  // Qt repeats resize events of hidden widgets; only a new size needs drawing again.
  if (size() != m_drawnSize) m_invalid = QRegion(rect());
  m_drawnSize = size();
  QWidget::resizeEvent(event);
}

void CView::DrawInvalid(const QRegion& exposed) {
  CWindowImage* image = GetWindowImage();
  image->Resize(CSize(width(), height()), devicePixelRatioF());
  // Parts that are invalid but not exposed stay recorded for a later paint.
  QRegion todo = m_invalid & exposed;
  if (todo.isEmpty()) return;
  QRect b = todo.boundingRect();
  // One box around all parts is drawn: pieces at x 0 to 10 and 90 to 100 redraw 0 to 100. CRect's
  // right and bottom lie one past the last pixel, unlike QRect::right(), hence left plus width.
  CRect area(b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
  // Tried only when the box covers the whole view and OnDraw just draws through its DC. If the
  // image declines, the ordinary path below does the work.
  if (b.contains(rect()) && DrawsOnlyThroughItsDC() && image->DrawWholeInParts([this](CDC* dc) {
        OnPrepareDC(dc, nullptr);
        OnDraw(dc);
      })) {
    m_invalid -= b;
    m_spareTimer.start();
    return;
  }
  image->Erase(area, RGB(255, 255, 255));
  CPaintDC dc(this, &area);
  OnPrepareDC(&dc, nullptr);
  OnDraw(&dc);
  m_invalid -= b;
  m_spareTimer.start();
}

bool CView::IsPictureCurrent() const {
  return m_image && m_invalid.isEmpty() && m_image->GetSize() == CSize(width(), height());
}

bool CView::ScrollPictureAndDraw(int dx, const std::vector<CRect>& moved, const std::vector<CRect>& areas) {
  CWindowImage* image = GetWindowImage();
  // Refused before anything is touched, since a picture of another size can't be moved into place.
  if (image->GetSize() != CSize(width(), height())) return false;
  if (!image->ScrollAndDraw(dx, moved, areas, [this](CDC* dc) {
        OnPrepareDC(dc, nullptr);
        OnDraw(dc);
      }))
    return false;
  for (const CRect& m : moved) {
    const QRect r(m.left, m.top, m.Width(), m.Height());
    // What was waiting inside the rectangle moves with the picture and is clipped to it. With x 0
    // to 100 and dx = -10, a waiting part at 40 to 50 becomes 30 to 40. The strip uncovered by the
    // move isn't added, so the caller's areas have to cover it.
    m_invalid = (m_invalid - r) | ((m_invalid & r).translated(dx, 0) & r);
  }
  // Must follow the shift, or waiting parts moved into a freshly drawn area would be drawn again.
  for (const CRect& a : areas) m_invalid -= QRect(a.left, a.top, a.Width(), a.Height());
  update();
  m_spareTimer.start();
  return true;
}

void CView::DrawAreasNow(const std::vector<CRect>& areas) {
  GetWindowImage()->DrawAreas(areas, [this](CDC* dc) {
    OnPrepareDC(dc, nullptr);
    OnDraw(dc);
  });
  for (const CRect& a : areas) {
    const QRect r(a.left, a.top, a.Width(), a.Height());
    m_invalid -= r;
    // The area has left m_invalid, so this update only shows it.
    update(r);
  }
  m_spareTimer.start();
}

void CView::paintEvent(QPaintEvent* event) {
  DrawInvalid(event->region());
  QPainter painter(this);
  GetWindowImage()->Paint(painter, event->rect());
}

CView::~CView() {
  SetDocument(nullptr);
  // All frames above are checked, not just the nearest, so that none keeps this view as its active
  // one.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* f = dynamic_cast<CFrameWnd*>(w); f && f->m_activeView.data() == this) f->m_activeView = nullptr;
}

void CView::SetDocument(CDocument* doc) {
  // Setting the same document again must not register the view twice.
  if (m_pDocument == doc) return;
  if (m_pDocument) m_pDocument->RemoveView(this);
  m_pDocument = doc;
  if (m_pDocument) m_pDocument->AddView(this);
}

CFrameWnd* CView::GetParentFrame() const {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* f = dynamic_cast<CFrameWnd*>(w)) return f;
  return nullptr;
}

bool CView::OnCmdMsg(UINT id, CCmdUI* ui) {
  if (m_commandMap.Dispatch(id, ui)) return true;
  return m_pDocument && m_pDocument->OnCmdMsg(id, ui);
}

CCmdTarget* CView::GetParentFrameTarget() const { return GetParentFrame(); }

void CView::CloseParentFrame() {
  // Without a frame there is nothing to destroy, so the view only lets go of its document.
  if (CFrameWnd* f = GetParentFrame()) f->DestroyFrame();
  else SetDocument(nullptr);
}

void CView::OnDocumentTitleChanged() {
  if (CFrameWnd* f = GetParentFrame()) f->OnUpdateFrameTitle();
}
