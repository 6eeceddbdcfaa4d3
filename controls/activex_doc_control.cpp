/*
 * Hosts a document, its frame and its view inside a control's window and routes toolbar commands
 * to them. Creating the control has the template make the document, then the frame, which makes
 * its toolbar before its view. The template owns the document, while the frame is a child of the
 * control's window, so template and control watch it through pointers that turn null when it is
 * deleted.
 */
#include "controls/activex_doc_control.h"

#include <QAction>

#include "controls/transport_toolbar.h"

namespace qvxtools {

bool CControlFrame::Create(QWidget* parent, CCreateContext& context) {
  setParent(parent);
  setGeometry(0, 0, parent ? parent->width() : 100, parent ? parent->height() : 100);
  if (OnCreate(context) == -1) return false;
  if (!OnCreateClient(context)) return false;
  RecalcLayout();
  // Comes last because the handlers are looked up through the view that OnCreateClient sets.
  UpdateToolBar();
  return true;
}

int CControlFrame::OnCreate(CCreateContext&) {
  m_toolBar = new QToolBar(this);
  m_toolBar->setObjectName(QString::number(kToolBarId));
  m_toolBar->setMovable(false);
  m_toolBar->setFloatable(false);
  QObject::connect(m_toolBar, &QToolBar::actionTriggered, this, [this](QAction* a) { SendCommand(CommandOf(a)); });
  return 0;
}

bool CControlFrame::OnCreateClient(CCreateContext& context) {
  if (!context.newView) return false;
  CControlView* view = context.newView(this);
  if (!view) return false;
  view->SetDocument(context.currentDoc);
  m_client = view;
  m_view = view;
  return true;
}

// A toolbar without buttons gets height 0. In a frame 300 high, a 30 pixel bar leaves the client
// 270 from y = 30; a frame lower than the bar gives it 0, not a negative height.
void CControlFrame::RecalcLayout() {
  const int barHeight = m_toolBar && m_toolBar->actions().size() ? m_toolBar->sizeHint().height() : 0;
  if (m_toolBar) m_toolBar->setGeometry(0, 0, width(), barHeight);
  if (m_client) m_client->setGeometry(0, barHeight, width(), std::max(0, height() - barHeight));
}

void CControlFrame::resizeEvent(QResizeEvent*) { RecalcLayout(); }

// Passing false for run only asks whether the command is handled, so nothing is carried out.
bool CControlFrame::HasHandler(UINT id) const {
  if (m_view && m_view->OnCommand(id, false)) return true;
  CControlDocument* doc = GetActiveDocument();
  return doc && doc->OnCommand(id, false);
}

bool CControlFrame::SendCommand(UINT id) {
  // Once the view claims a command, its result is final: the document is not tried even if running
  // it returns false.
  if (m_view && m_view->OnCommand(id, false)) return m_view->OnCommand(id, true);
  CControlDocument* doc = GetActiveDocument();
  return doc && doc->OnCommand(id, false) && doc->OnCommand(id, true);
}

void CControlFrame::UpdateToolBar() {
  if (!m_toolBar) return;
  for (QAction* a : m_toolBar->actions())
    if (UINT id = CommandOf(a)) a->setEnabled(HasHandler(id));
}

QAction* CControlFrame::FindAction(UINT id) const {
  if (!m_toolBar) return nullptr;
  for (QAction* a : m_toolBar->actions())
    if (CommandOf(a) == id) return a;
  return nullptr;
}

// The frame goes first, since its view holds a plain pointer to the document.
CControlDocTemplate::~CControlDocTemplate() {
  delete m_frame.data();
  if (m_document) m_document->DeleteContents();
}

CControlFrame* CControlDocTemplate::CreateFrame(QWidget* parent) {
  m_parent = parent;
  m_frame = nullptr;
  std::unique_ptr<CControlDocument> document = m_documentClass ? m_documentClass() : nullptr;
  if (!document) return nullptr;
  CControlFrame* frame = CreateNewFrame(document.get(), nullptr);
  if (!frame) return nullptr;
  // The document stays local until the frame exists, so a failed creation destroys it on return.
  m_document = std::move(document);
  m_frame = frame;
  // Runs after both members are set, so the view's first update can already reach the document
  // through the template.
  if (CControlView* view = frame->GetActiveView()) view->OnInitialUpdate();
  frame->show();
  return frame;
}

CControlFrame* CControlDocTemplate::CreateNewFrame(CControlDocument* document, QWidget* other) {
  CCreateContext context;
  context.newView = m_viewClass;
  context.currentDoc = document;
  context.newDocTemplate = this;
  context.currentFrame = other;
  CControlFrame* frame = m_frameClass ? m_frameClass() : nullptr;
  if (!frame) return nullptr;
  if (!frame->Create(m_parent, context)) {
    // Deleting the frame also deletes the toolbar, its child.
    delete frame;
    return nullptr;
  }
  return frame;
}

void CControlDocTemplate::SaveDocument() {
  if (m_document) m_document->SetModifiedFlag(FALSE);
}

CActiveXDocControl::~CActiveXDocControl() {
  // The frame goes with the window, before the template that holds its document.
  DestroyControlWindow();
}

CControlDocument* CActiveXDocControl::GetDocument() const {
  return m_frame ? m_frame->GetActiveDocument() : nullptr;
}

int CActiveXDocControl::OnCreate() {
  if (m_docTemplate) m_frame = m_docTemplate->CreateFrame(GetWindow());
  // Succeeds even without a frame; GetDocument then returns null.
  return 0;
}

void CActiveXDocControl::OnSize(int cx, int cy) {
  if (m_frame) {
    m_frame->setGeometry(0, 0, cx, cy);
    m_frame->update();
  }
}

void CActiveXDocControl::OnDestroy() {
  if (m_docTemplate) m_docTemplate->SaveDocument();
}

}  // namespace qvxtools
