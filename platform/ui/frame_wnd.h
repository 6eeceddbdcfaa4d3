#pragma once
// Frame windows: a frame is a QMainWindow that takes part in the command route (its
// active view and that view's document first, then itself) and receives posted window
// messages. CMDIFrameWnd is the program's main window over a QMdiArea, with menus and
// accelerators from the resources and idle updates of its bars; CMDIChildWnd is a
// document's window inside it.
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <vector>

#include "platform/core/messages.h"
#include "platform/ui/cmd_target.h"
#include "platform/ui/document.h"
#include "platform/ui/resources.h"

class CView;
class CMultiDocTemplate;
class CMDIChildWnd;
class CMDIFrameWnd;
class CToolBarEx;
class CStatusBar;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMenuBar;

constexpr UINT WM_COMMAND = 0x0111;

// What a frame needs to make its views.
struct CCreateContext {
  std::function<CView*()> m_newView;
  CDocument* m_pCurrentDoc = nullptr;
  CMultiDocTemplate* m_pNewDocTemplate = nullptr;
};

class CFrameWnd : public QMainWindow, public CCmdTarget, public CMessageTarget {
  QVX_DECLARE_CLASS(CFrameWnd, CCmdTarget)
public:
  explicit CFrameWnd(QWidget* parent = nullptr);
  ~CFrameWnd() override;

  CView* GetActiveView() const;
  void SetActiveView(CView* view);
  virtual CDocument* GetActiveDocument() const;
  // The frame whose view and document commands go to first (for the main frame the active
  // child, else itself).
  virtual CFrameWnd* GetActiveFrame() { return this; }

  // Route: active view (and its document), then this frame's own handlers.
  bool OnCmdMsg(UINT id, CCmdUI* ui) override;
  // Runs a command as a menu item would: from the top of this frame's route.
  virtual bool SendCommand(UINT id) { return OnCmdMsg(id, nullptr); }
  // Posts the command; it runs later on the user-interface thread.
  bool PostCommand(UINT id) { return PostMessage(WM_COMMAND, id, 0); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Makes a view of the context's class for its document.
  CView* CreateView(CCreateContext& context, QWidget* parent = nullptr);
  // Makes the frame's client area; by default one view fills it.
  virtual bool OnCreateClient(CCreateContext& context);
  // Calls OnInitialUpdate of every view in the frame.
  void InitialUpdateViews();
  std::vector<CView*> GetViews() const;

  // The frame's help (F1 with no other taker): the application's help for the frame's
  // context, the help base plus its resource id.
  virtual void OnHelp();
  unsigned GetHelpContext() const { return HID_BASE_RESOURCE + m_nIDHelp; }

  virtual void OnUpdateFrameTitle() {}
  virtual void RecalcLayout() {}
  // The idle update of the frame's own bars; the main frame calls it for its children.
  virtual void OnIdleUpdateBars() {}
  // The user asks to close the frame (close box, File Close): questions first.
  virtual void OnClose();
  // Detaches the views from their documents and destroys the window (later).
  virtual void DestroyFrame();
  bool IsBeingDestroyed() const { return m_destroying; }

protected:
  void closeEvent(QCloseEvent* event) override;
  bool m_destroying = false;
  UINT m_nIDHelp = 0;  // the resource the frame was loaded from

private:
  // A guarded pointer: a pane deleted with its views (the side pane's) never leaves it dangling.
  QPointer<CView> m_activeView;
  friend class CView;
};

class CMDIChildWnd : public CFrameWnd {
  QVX_DECLARE_CLASS(CMDIChildWnd, CFrameWnd)
public:
  CMDIChildWnd();
  // Creates the frame inside the main frame's MDI area, with its client views. The menu
  // is shown in the main frame while this frame is active. False when it failed.
  virtual bool LoadFrame(CMDIFrameWnd* mainFrame, UINT menuId, CCreateContext& context);
  CMDIFrameWnd* GetMDIFrame() const { return m_mdiFrame; }
  QMdiSubWindow* GetSubWindow() const { return m_subWindow; }
  UINT GetMenuId() const { return m_menuId; }
  // Shows and activates the frame.
  virtual void ActivateFrame();
  // Called once each time the frame becomes the active child, after the area made it so:
  // its active view gets the focus unless the focus is inside the frame already.
  virtual void OnMDIActivate();

  bool OnCmdMsg(UINT id, CCmdUI* ui) override;
  bool SendCommand(UINT id) override;
  void OnUpdateFrameTitle() override;
  void OnClose() override;
  void DestroyFrame() override;
  // Gives a new frame its place inside the MDI area once the area has its size: cascaded
  // after the other children, no larger than the area. Later calls do nothing.
  void PlaceInArea();

private:
  CMDIFrameWnd* m_mdiFrame = nullptr;
  QMdiSubWindow* m_subWindow = nullptr;
  UINT m_menuId = 0;
  bool m_placed = false;
};

class CMDIFrameWnd : public CFrameWnd {
  QVX_DECLARE_CLASS(CMDIFrameWnd, CFrameWnd)
public:
  CMDIFrameWnd();
  ~CMDIFrameWnd() override;

  // Takes title (string id), menu and accelerators of one resource id; the window is not
  // shown yet.
  virtual bool LoadFrame(UINT resourceId);
  QMdiArea* GetMdiArea() const { return m_mdiArea; }
  CMDIChildWnd* MDIGetActive() const;
  std::vector<CMDIChildWnd*> GetChildFrames() const;
  CFrameWnd* GetActiveFrame() override;
  CDocument* GetActiveDocument() const override;

  // Route: the active child's route, then the frame's own handlers, then the application.
  bool OnCmdMsg(UINT id, CCmdUI* ui) override;

  // Menus.
  void SetMenuResource(UINT menuId);
  UINT GetCurrentMenuId() const { return m_currentMenuId; }
  // Called each time a menu of the menu bar is about to open, before its items' updates.
  virtual void OnInitMenu(QMenuBar* menuBar) {}
  // Runs the update handlers of a popup's items.
  void UpdateMenuItems(QMenu* menu);
  void LoadAccelTable(UINT id);

  // Control bars: the bars that the idle update refreshes.
  void AddControlBar(CToolBarEx* bar);
  const std::vector<CToolBarEx*>& GetControlBars() const { return m_bars; }
  void SetStatusBar(CStatusBar* bar) { m_statusBarWnd = bar; }
  // Runs the update handlers of the bars (the framework's idle update).
  virtual void OnIdleUpdate();
  // Toolbar positions and visibility, kept as one value under the section.
  void SaveBarState(const char* section) const;
  bool LoadBarState(const char* section);

  // Files dropped on the frame open through the application.
  void DragAcceptFiles(bool accept = true) { setAcceptDrops(accept); }
  // Opens each local file of a drop.
  void OnDropFiles(const QList<QUrl>& urls);

  void OnUpdateFrameTitle() override;
  void OnClose() override;
  void DestroyFrame() override;
  CString GetBaseTitle() const { return m_baseTitle; }

protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Children made while the frame was hidden get their places once it shows.
  void showEvent(QShowEvent* event) override;
  // F1 and Shift+F1 that no window took: the framework's help commands.
  void keyPressEvent(QKeyEvent* event) override;
  virtual void OnChildActivated(CMDIChildWnd* child);

private:
  QMdiArea* m_mdiArea;
  UINT m_menuId = 0;
  UINT m_currentMenuId = 0;
  CString m_baseTitle;
  QTimer m_idleTimer;
  std::vector<CToolBarEx*> m_bars;
  std::vector<QAction*> m_accelerators;
  CStatusBar* m_statusBarWnd = nullptr;
};

// Builds menus from a menu resource; triggering an item sends its command to the frame.
void BuildMenuBar(QMenuBar* bar, const std::vector<CMenuItemResource>& items, CMDIFrameWnd* frame);
// Shows popup `index` of menu resource menuId at a screen point and runs until it closes,
// its items updated through the frame's command route first. The chosen command goes to
// owner's route when given, else to the frame's. Returns the command, 0 for none.
UINT TrackPopupMenu(UINT menuId, int index, const QPoint& screenPos, CMDIFrameWnd* frame, CCmdTarget* owner = nullptr,
                    int skipLeading = 0);
// The text of a menu resource item as Qt shows it ("&New\tCtrl+N").
QString MenuText(const CString& text);
