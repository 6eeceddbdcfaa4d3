#pragma once
// A multiple-document template: makes a document, its frame and views in the framework's
// order (frame and views exist before OnNewDocument or OnOpenDocument runs), owns its
// documents, and reads its fields from its resource string.
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/bytestring.h"
#include "platform/ui/document.h"

class CView;
class CMDIChildWnd;
class CMDIFrameWnd;

class CMultiDocTemplate : public CDocumentOwner {
public:
  // Fields of the resource string, split at "\n".
  enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };

  using DocFactory = std::function<std::unique_ptr<CDocument>()>;
  using FrameFactory = std::function<CMDIChildWnd*()>;
  using ViewFactory = std::function<CView*()>;

  CMultiDocTemplate(UINT resourceId, DocFactory doc, FrameFactory frame, ViewFactory view);
  ~CMultiDocTemplate() override;

  UINT GetResourceId() const { return m_resourceId; }
  CString GetDocString(DocStringIndex index) const;
  void SetViewFactory(ViewFactory view) { m_view = std::move(view); }

  // A new document (path null) or one read from path, in a new frame of the main window.
  // Null when creation, the new-document step or reading failed (the frame is gone then).
  CDocument* OpenDocumentFile(const char* path, bool makeVisible = true);
  // Makes the frame with its views for a document (not shown yet); null on failure.
  CMDIChildWnd* CreateNewFrame(CDocument* doc);
  // The title a new document gets: the document name and a running number.
  void SetDefaultTitle(CDocument* doc);

  const std::vector<std::unique_ptr<CDocument>>& GetDocuments() const { return m_docs; }
  CDocument* FindDocument(const CString& path) const;
  void RemoveDocument(CDocument* doc) override;
  void AddToRecentFileList(const CString& path) override;
  void CloseAllDocuments();

private:
  UINT m_resourceId;
  DocFactory m_doc;
  FrameFactory m_frame;
  ViewFactory m_view;
  std::vector<std::unique_ptr<CDocument>> m_docs;
  int m_untitledCount = 0;
};
