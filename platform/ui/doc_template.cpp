/*
 * Opens, tracks and closes documents together with their frames. OpenDocumentFile makes the
 * document, stores it in m_docs, builds its frame and views, and only then runs the new or open
 * step, so the views exist while the content arrives. The list owns the documents: RemoveDocument
 * destroys one, and a closing document comes back to it through its owner pointer.
 */
#include "platform/ui/doc_template.h"

#include <algorithm>

#include "platform/ui/frame_wnd.h"
#include "platform/ui/resources.h"
#include "platform/ui/view.h"
#include "platform/ui/win_app.h"

CMultiDocTemplate::CMultiDocTemplate(UINT resourceId, DocFactory doc, FrameFactory frame, ViewFactory view)
    : m_resourceId(resourceId), m_doc(std::move(doc)), m_frame(std::move(frame)), m_view(std::move(view)) {}

CMultiDocTemplate::~CMultiDocTemplate() {
  // Documents still open when the program ends: their frames are gone or going.
  for (auto& d : m_docs) d->SetDocOwner(nullptr);
}

CString CMultiDocTemplate::GetDocString(DocStringIndex index) const {
  return CResources::GetSubString(AfxLoadString(m_resourceId), static_cast<int>(index));
}

CMDIChildWnd* CMultiDocTemplate::CreateNewFrame(CDocument* doc) {
  CMDIFrameWnd* main = AfxGetMainWnd();
  if (!main || !m_frame) return nullptr;
  CMDIChildWnd* frame = m_frame();
  if (!frame) return nullptr;
  CCreateContext context;
  context.m_newView = m_view;
  context.m_pCurrentDoc = doc;
  context.m_pNewDocTemplate = this;
  if (!frame->LoadFrame(main, m_resourceId, context)) {
    frame->DestroyFrame();
    return nullptr;
  }
  return frame;
}

// The counter rises before use and is not given back when opening fails later: without a name in
// the resource, the first two titles are Untitled1 and Untitled2.
void CMultiDocTemplate::SetDefaultTitle(CDocument* doc) {
  CString name = GetDocString(docName);
  if (name.empty()) name = "Untitled";
  // A document's title is a file name, the system's text, like the titles paths give.
  doc->SetTitle(Cp1252ToUtf8(name) + std::to_string(++m_untitledCount));
}

CDocument* CMultiDocTemplate::OpenDocumentFile(const char* path, bool makeVisible) {
  if (!m_doc) return nullptr;
  std::unique_ptr<CDocument> owned = m_doc();
  if (!owned) return nullptr;
  CDocument* doc = owned.get();
  // Owner and list entry are set before the frame is made, so the failure paths below can destroy
  // the document through RemoveDocument.
  doc->SetDocOwner(this);
  m_docs.push_back(std::move(owned));

  CMDIChildWnd* frame = CreateNewFrame(doc);
  if (!frame) {
    RemoveDocument(doc);
    return nullptr;
  }
  bool ok;
  if (!path) {
    SetDefaultTitle(doc);
    ok = doc->OnNewDocument();
  } else {
    ok = doc->OnOpenDocument(path);
    if (ok) doc->SetPathName(path);
  }
  if (!ok) {
    frame->DestroyFrame();
    RemoveDocument(doc);
    return nullptr;
  }
  frame->InitialUpdateViews();
  if (makeVisible) frame->ActivateFrame();
  frame->OnUpdateFrameTitle();
  return doc;
}

CDocument* CMultiDocTemplate::FindDocument(const CString& path) const {
  for (auto& d : m_docs)
    if (!d->GetPathName().empty() && d->GetPathName() == path) return d.get();
  return nullptr;
}

void CMultiDocTemplate::RemoveDocument(CDocument* doc) {
  auto it = std::find_if(m_docs.begin(), m_docs.end(), [doc](auto& d) { return d.get() == doc; });
  if (it == m_docs.end()) return;
  // Keeps the document alive after its list entry is gone, until its views have detached; it dies
  // when the function returns. The loop walks a copy because detaching may change the document's
  // view list.
  std::unique_ptr<CDocument> dying = std::move(*it);
  m_docs.erase(it);
  for (CViewLink* v : std::vector<CViewLink*>(dying->GetViews())) v->DetachDocument();
}

void CMultiDocTemplate::AddToRecentFileList(const CString& path) {
  if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(path);
}

void CMultiDocTemplate::CloseAllDocuments() {
  while (!m_docs.empty()) {
    CDocument* doc = m_docs.back().get();
    // This normally destroys doc, so afterwards its address is only compared with the last entry.
    doc->OnCloseDocument();
    // A document whose owner was cleared would stay: take it out.
    if (!m_docs.empty() && m_docs.back().get() == doc) RemoveDocument(doc);
  }
}
