#pragma once
// Controls that show a document through a frame and a view inside their own window. The
// template makes the control's document and its frame (a toolbar over the view) as a child
// of the control, sized to the control's client area. Commands of the frame's toolbar go to
// the view, then the document; a button whose command neither handles is disabled.
#include <QPointer>
#include <QToolBar>
#include <QWidget>
#include <functional>
#include <memory>

#include "controls/ole_control.h"

namespace qvxtools {

class CControlDocTemplate;

// The document of a hosted frame; never written to a file.
class CControlDocument {
public:
  virtual ~CControlDocument() = default;
  virtual void DeleteContents() {}
  // The document's command handlers: true when it handles id (and ran it, when run is set).
  virtual bool OnCommand(UINT id, bool run) { return false; }
  BOOL IsModified() const { return m_modified; }
  void SetModifiedFlag(BOOL modified = TRUE) { m_modified = modified; }

private:
  BOOL m_modified = FALSE;
};

class CControlView : public QWidget {
public:
  explicit CControlView(QWidget* parent = nullptr) : QWidget(parent) {}
  CControlDocument* GetDocument() const { return m_document; }
  void SetDocument(CControlDocument* document) { m_document = document; }
  virtual void OnInitialUpdate() {}
  virtual bool OnCommand(UINT id, bool run) { return false; }

private:
  CControlDocument* m_document = nullptr;
};

struct CCreateContext {
  std::function<CControlView*(QWidget* parent)> newView;
  CControlDocument* currentDoc = nullptr;
  CControlDocTemplate* newDocTemplate = nullptr;
  CControlView* lastView = nullptr;
  QWidget* currentFrame = nullptr;
};

// The hosted frame: a toolbar along the top, its client (the view) below it.
class CControlFrame : public QWidget {
public:
  static constexpr int kToolBarId = 0xE800;

  CControlFrame() = default;
  // Creates the window as a child of parent and its client from the context; false when
  // it cannot be made.
  bool Create(QWidget* parent, CCreateContext& context);
  CControlView* GetActiveView() const { return m_view; }
  CControlDocument* GetActiveDocument() const { return m_view ? m_view->GetDocument() : nullptr; }
  QToolBar* GetToolBar() const { return m_toolBar; }
  // Runs a command along the route view, document; false when nothing handles it.
  bool SendCommand(UINT id);
  bool HasHandler(UINT id) const;
  // Sets every toolbar button's enabled state from its handlers.
  void UpdateToolBar();
  // The toolbar button of a command, or null.
  QAction* FindAction(UINT id) const;

protected:
  // After the window exists: the toolbar (-1 fails the creation).
  virtual int OnCreate(CCreateContext& context);
  // The client area; by default one view of the context's class.
  virtual bool OnCreateClient(CCreateContext& context);
  void SetActiveView(CControlView* view) { m_view = view; }
  void RecalcLayout();
  void resizeEvent(QResizeEvent* event) override;

  QToolBar* m_toolBar = nullptr;
  QWidget* m_client = nullptr;

private:
  CControlView* m_view = nullptr;
};

// A single-document template whose frames are children of a given window.
class CControlDocTemplate {
public:
  using DocumentClass = std::function<std::unique_ptr<CControlDocument>()>;
  using FrameClass = std::function<CControlFrame*()>;
  using ViewClass = std::function<CControlView*(QWidget* parent)>;

  CControlDocTemplate(DocumentClass document, FrameClass frame, ViewClass view)
      : m_documentClass(std::move(document)), m_frameClass(std::move(frame)), m_viewClass(std::move(view)) {}
  ~CControlDocTemplate();

  // A new document with its frame and view inside parent, shown; null on failure.
  CControlFrame* CreateFrame(QWidget* parent);
  CControlFrame* CreateNewFrame(CControlDocument* document, QWidget* other);
  // Clears the open document's modified flag.
  void SaveDocument();
  CControlDocument* GetDocument() const { return m_document.get(); }

private:
  DocumentClass m_documentClass;
  FrameClass m_frameClass;
  ViewClass m_viewClass;
  std::unique_ptr<CControlDocument> m_document;
  QWidget* m_parent = nullptr;
  QPointer<CControlFrame> m_frame;
};

class CActiveXDocControl : public COleControl {
public:
  ~CActiveXDocControl() override;

  // Takes the template; each derived constructor gives one.
  void SetDocTemplate(std::unique_ptr<CControlDocTemplate> docTemplate) { m_docTemplate = std::move(docTemplate); }
  // The hosted frame's document; null while there is no frame (before the window, or when
  // the frame could not be made).
  CControlDocument* GetDocument() const;
  CControlFrame* GetFrame() const { return m_frame.data(); }

protected:
  using COleControl::COleControl;
  int OnCreate() override;
  void OnSize(int cx, int cy) override;
  void OnDestroy() override;

private:
  std::unique_ptr<CControlDocTemplate> m_docTemplate;
  QPointer<CControlFrame> m_frame;
};

}  // namespace qvxtools
