#include "platform/ui/view.h"

#include "platform/ui/frame_wnd.h"

CView::CView(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }

CView::~CView() {
  SetDocument(nullptr);
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* f = dynamic_cast<CFrameWnd*>(w); f && f->m_activeView == this) f->m_activeView = nullptr;
}

void CView::SetDocument(CDocument* doc) {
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
  if (CFrameWnd* f = GetParentFrame()) f->DestroyFrame();
  else SetDocument(nullptr);
}

void CView::OnDocumentTitleChanged() {
  if (CFrameWnd* f = GetParentFrame()) f->OnUpdateFrameTitle();
}
