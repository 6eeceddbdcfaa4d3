#pragma once
// A view: a widget that shows a document and takes part in the command route
// (its own handlers, then its document's).
#include <QWidget>

#include "platform/ui/document.h"

class CFrameWnd;

class CView : public QWidget, public CViewLink {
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
  void OnUpdate(CViewLink* sender, LPARAM hint, CObject* hintObject) override { update(); }

  bool OnCmdMsg(UINT id, CCmdUI* ui) override;
  CCmdTarget* GetParentFrameTarget() const override;
  void CloseParentFrame() override;
  void OnDocumentTitleChanged() override;
  void DetachDocument() override { SetDocument(nullptr); }

private:
  CDocument* m_pDocument = nullptr;
};
