#pragma once
// A view: a widget that shows a document and takes part in the command route
// (its own handlers, then its document's).
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "platform/gdi/client_dc.h"
#include "platform/ui/document.h"

class CFrameWnd;
class CDC;
class CWindowImage;
struct CPrintInfo;

// Draws through OnDraw into the window's retained image (see CClientDC), so drawing
// outside painting shows too.
class CView : public QWidget, public CViewLink, public CDrawTarget {
  QVX_DECLARE_CLASS(CView, CViewLink)
public:
  explicit CView(QWidget* parent = nullptr);
  ~CView() override;

  CDocument* GetDocument() const { return m_pDocument; }
  // Attaches the view to a document (null detaches it).
  void SetDocument(CDocument* doc);
  // The nearest frame window among the parents.
  CFrameWnd* GetParentFrame() const;

  // The framework calls it once after the frame and all views exist and the document has
  // its contents; by default it asks for a full update.
  virtual void OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
  void OnUpdate(CViewLink* sender, LPARAM hint, CObject* hintObject) override { Invalidate(); }
  // Asks for the rectangle (device pixels; null: the whole view) to be drawn again through
  // OnDraw. Drawing of a client DC is only shown, never drawn over, until then.
  void Invalidate(const CRect* rect = nullptr);

  // Drawing: the mapping first, then the view's picture; the window is erased to white.
  virtual void OnPrepareDC(CDC* dc, CPrintInfo* info) {}
  virtual void OnDraw(CDC* dc) {}
  // True when OnDraw only draws through its DC (it reads no pixels back and copies no
  // bitmaps): a paint of the whole view may then be kept and drawn on several threads.
  virtual bool DrawsOnlyThroughItsDC() const { return false; }
  CWindowImage* GetWindowImage() override;
  // Draws what is invalid within the region into the image, as a paint event does first.
  void DrawInvalid(const QRegion& exposed);
  // Whether the image holds the whole picture, nothing waiting to be drawn again.
  bool IsPictureCurrent() const;
  // Moves the drawn picture inside each moved rectangle dx pixels sideways (what waits to
  // be drawn moves with it), draws areas of it again as DrawAreasNow does, and shows it at
  // the next paint. False, changing nothing, when it cannot be moved by exactly that.
  bool ScrollPictureAndDraw(int dx, const std::vector<CRect>& moved, const std::vector<CRect>& areas);
  // Draws areas of the image again through OnDraw at once, each as a paint of the whole
  // window draws it (CWindowImage::DrawAreas); none: OnDraw runs and nothing is drawn.
  void DrawAreasNow(const std::vector<CRect>& areas);

  bool OnCmdMsg(UINT id, CCmdUI* ui) override;
  CCmdTarget* GetParentFrameTarget() const override;
  void CloseParentFrame() override;
  void OnDocumentTitleChanged() override;
  void DetachDocument() override { SetDocument(nullptr); }

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  CDocument* m_pDocument = nullptr;
  std::unique_ptr<CWindowImage> m_image;
  QRegion m_invalid;  // what OnDraw must draw at the next paint
  QTimer m_spareTimer;  // lets the image's second buffer go once drawing has paused
  QSize m_drawnSize;
};
