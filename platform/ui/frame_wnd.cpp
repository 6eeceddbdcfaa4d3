/*
 * Runs the windows of a multiple-document program on Qt: a main window with an MDI area, menus and
 * accelerators, and child frames that hold a document's views. A command offered to the main frame
 * goes to the active child, where the active view comes first, then to the main frame's own
 * handlers and last to the application. The same route answers whether a command is enabled, and a
 * timer repeats that question for keys and bars. Frames are destroyed in two steps: a flag marks a
 * child as going, and the lookups of children pass over it until the event loop deletes it.
 */
#include "platform/ui/frame_wnd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QUrl>
#include <algorithm>

#include "platform/core/profile.h"
#include "platform/ui/action_cmd_ui.h"
#include "platform/ui/doc_template.h"
#include "platform/ui/placement.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/ui_text.h"
#include "platform/ui/view.h"
#include "platform/ui/win_app.h"

namespace {
QString FromProgramText(const CString& s) { return QString::fromStdString(Cp1252ToUtf8(s)); }
}  // namespace

QString MenuText(const CString& text) { return FromProgramText(text); }

// ---- CFrameWnd

CFrameWnd::CFrameWnd(QWidget* parent) : QMainWindow(parent) {}

CFrameWnd::~CFrameWnd() {
  // Views die with the window; they must not outlive their link to the document.
  for (CView* v : GetViews()) v->SetDocument(nullptr);
}

void CFrameWnd::SetActiveView(CView* view) { m_activeView = view; }

CView* CFrameWnd::GetActiveView() const { return m_activeView.data(); }

CDocument* CFrameWnd::GetActiveDocument() const {
  CView* view = m_activeView.data();
  return view ? view->GetDocument() : nullptr;
}

// The active view is asked before the frame's own map, so a handler in the view takes precedence
// over one here for the same id.
bool CFrameWnd::OnCmdMsg(UINT id, CCmdUI* ui) {
  if (CView* view = m_activeView.data(); view && view->OnCmdMsg(id, ui)) return true;
  return m_commandMap.Dispatch(id, ui);
}

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    SendCommand(LOWORD(wParam));
    return 0;
  }
  return 0;
}

CView* CFrameWnd::CreateView(CCreateContext& context, QWidget* parent) {
  if (!context.m_newView) return nullptr;
  CView* view = context.m_newView();
  if (!view) return nullptr;
  view->setParent(parent ? parent : this);
  view->SetDocument(context.m_pCurrentDoc);
  return view;
}

bool CFrameWnd::OnCreateClient(CCreateContext& context) {
  CView* view = CreateView(context);
  if (!view) return false;
  setCentralWidget(view);
  SetActiveView(view);
  return true;
}

// Runs after the new or open step, so the views' first update finds the document filled.
void CFrameWnd::InitialUpdateViews() {
  for (CView* v : GetViews()) v->OnInitialUpdate();
}

// The search is recursive, so views nested inside other widgets of the frame are found too. The
// result is a snapshot that stays usable while its views are cut from their document.
std::vector<CView*> CFrameWnd::GetViews() const {
  std::vector<CView*> out;
  for (QWidget* w : findChildren<QWidget*>())
    if (auto* v = dynamic_cast<CView*>(w)) out.push_back(v);
  return out;
}

void CFrameWnd::OnHelp() {
  if (CWinApp* app = AfxGetApp()) app->WinHelp(GetHelpContext(), 0);
}

void CFrameWnd::OnClose() {
  CDocument* doc = GetActiveDocument();
  if (doc && !doc->CanCloseFrame(this)) return;
  // The last frame of a document closes the document, which destroys its frames.
  if (doc) {
    // Looks for a view of this document in another frame. If there is one, only this frame goes
    // and the document stays open.
    bool other = false;
    for (CViewLink* v : doc->GetViews())
      if (v->GetParentFrameTarget() != this) other = true;
    if (!other) {
      doc->OnCloseDocument();
      // The document is destroyed by now, and closing it has already asked its views to close
      // their frames, so neither may be touched again.
      return;
    }
  }
  DestroyFrame();
}

void CFrameWnd::DestroyFrame() {
  if (m_destroying) return;
  // Set before anything else, so a close that comes back here during the teardown does nothing.
  m_destroying = true;
  // The views are cut off at once because the frame itself lives on until the event loop runs, and
  // the document may be gone by then.
  for (CView* v : GetViews()) v->SetDocument(nullptr);
  hide();
  deleteLater();
}

void CFrameWnd::closeEvent(QCloseEvent* event) {
  // The frame decides and destroys itself; Qt's own close does nothing more.
  event->ignore();
  if (!m_destroying) OnClose();
}

// ---- CMDIChildWnd

CMDIChildWnd::CMDIChildWnd() : CFrameWnd(nullptr) {}

bool CMDIChildWnd::LoadFrame(CMDIFrameWnd* mainFrame, UINT menuId, CCreateContext& context) {
  m_mdiFrame = mainFrame;
  m_menuId = menuId;
  m_nIDHelp = menuId;
  // A failure here leaves m_subWindow null; DestroyFrame then deletes the frame directly instead
  // of through a sub-window.
  if (!OnCreateClient(context)) return false;
  m_subWindow = new QMdiSubWindow;
  m_subWindow->setWidget(this);
  // Closing must not delete the sub-window by itself; DestroyFrame does that once the frame has
  // agreed.
  m_subWindow->setAttribute(Qt::WA_DeleteOnClose, false);
  mainFrame->GetMdiArea()->addSubWindow(m_subWindow);
  // Maximising or restoring changes what the main title names.
  QObject::connect(m_subWindow, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates was, Qt::WindowStates now) {
    // The exclusive or leaves the bits that changed, so other state changes, such as gaining
    // activation, do not rebuild the title.
    if (((was ^ now) & Qt::WindowMaximized) && m_mdiFrame) m_mdiFrame->OnUpdateFrameTitle();
  });
  return true;
}

void CMDIChildWnd::ActivateFrame() {
  if (!m_subWindow) return;
  m_subWindow->show();
  show();
  PlaceInArea();
  QMdiArea* area = m_mdiFrame->GetMdiArea();
  if (area->activeSubWindow() != m_subWindow) area->setActiveSubWindow(m_subWindow);
  if (CView* v = GetActiveView()) v->setFocus();
}

// Gives a child its cascade position once. While the area is hidden or the child is maximised it
// returns without setting m_placed, so a later call can still place it; the main window's
// showEvent makes such a call.
void CMDIChildWnd::PlaceInArea() {
  if (m_placed || !m_subWindow || !m_mdiFrame) return;
  QMdiArea* area = m_mdiFrame->GetMdiArea();
  // Before the main window shows, the area has no size of its own yet.
  if (!area->isVisible() || m_subWindow->isMaximized()) return;
  m_placed = true;
  const QSize room = area->viewport()->size();
  int others = 0;
  for (QMdiSubWindow* sub : area->subWindowList())
    if (sub != m_subWindow && sub->isVisible()) ++others;
  QStyleOptionTitleBar option;
  option.initFrom(m_subWindow);
  const int step = m_subWindow->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, m_subWindow);
  // Clips each dimension to the area: a 1000 by 400 window in an 800 by 600 area becomes 800 by
  // 400. The number of other visible children and the title bar height then determine its cascade
  // offset.
  const QSize size = m_subWindow->size().boundedTo(room);
  m_subWindow->setGeometry(QRect(CascadePosition(others, size, room, step), size));
}

void CMDIChildWnd::OnMDIActivate() {
  QWidget* focus = QApplication::focusWidget();
  // Focus already inside this child stays where it is; otherwise activation would pull it from a
  // control back to the view.
  if (focus && isAncestorOf(focus)) return;
  if (CView* v = GetActiveView()) v->setFocus();
}

bool CMDIChildWnd::OnCmdMsg(UINT id, CCmdUI* ui) { return CFrameWnd::OnCmdMsg(id, ui); }

bool CMDIChildWnd::SendCommand(UINT id) {
  // A command from the child's own controls travels the whole route.
  if (OnCmdMsg(id, nullptr)) return true;
  return m_mdiFrame && m_mdiFrame->SendCommand(id);
}

void CMDIChildWnd::OnUpdateFrameTitle() {
  CDocument* doc = GetActiveDocument();
  QString title = doc ? PathToUi(doc->GetTitle()) : QString();
  setWindowTitle(title);
  if (m_subWindow) m_subWindow->setWindowTitle(title);
  if (m_mdiFrame) m_mdiFrame->OnUpdateFrameTitle();
}

void CMDIChildWnd::OnClose() { CFrameWnd::OnClose(); }

void CMDIChildWnd::DestroyFrame() {
  if (m_destroying) return;
  m_destroying = true;
  for (CView* v : GetViews()) v->SetDocument(nullptr);
  if (m_subWindow) {
    QMdiSubWindow* sub = m_subWindow;
    sub->hide();
    // Taken out of the area first, so the child no longer appears in its window list while the
    // deletion is pending.
    if (m_mdiFrame) m_mdiFrame->GetMdiArea()->removeSubWindow(sub);
    sub->deleteLater();  // deletes this frame with it
  } else {
    deleteLater();
  }
  // The title is refreshed on a later turn of the event loop. With the main frame as the timer's
  // context, the call is dropped if that frame is destroyed first.
  if (m_mdiFrame) QTimer::singleShot(0, m_mdiFrame, [f = m_mdiFrame] { f->OnUpdateFrameTitle(); });
}

// ---- CMDIFrameWnd

namespace {
// Closing a sub-window asks its frame first.
class CSubWindowCloseFilter : public QObject {
public:
  using QObject::QObject;
  // Swallows the sub-window's close event and lets the frame decide. If the frame refuses, nothing
  // has been closed; if it agrees, its DestroyFrame removes the sub-window.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close) {
      if (auto* sub = qobject_cast<QMdiSubWindow*>(watched)) {
        if (auto* frame = dynamic_cast<CMDIChildWnd*>(sub->widget())) {
          event->ignore();
          if (!frame->IsBeingDestroyed()) frame->OnClose();
          return true;
        }
      }
    }
    return false;
  }
};
}  // namespace

CMDIFrameWnd::CMDIFrameWnd() : CFrameWnd(nullptr), m_mdiArea(new QMdiArea(this)) {
  m_mdiArea->setViewMode(QMdiArea::SubWindowView);
  setCentralWidget(m_mdiArea);
  auto* filter = new CSubWindowCloseFilter(this);
  connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this, filter](QMdiSubWindow* sub) {
    // Runs on each activation, but installing the same filter again only moves it to the front, so
    // a close is still handled once.
    if (sub) sub->installEventFilter(filter);
    OnChildActivated(sub ? dynamic_cast<CMDIChildWnd*>(sub->widget()) : nullptr);
  });
  // The framework's help: the active frame's context, or the help file's default topic.
  m_commandMap.On(ID_HELP, [this] { GetActiveFrame()->OnHelp(); });
  m_commandMap.On(ID_CONTEXT_HELP, [this] { GetActiveFrame()->OnHelp(); });
  m_commandMap.On(ID_HELP_FINDER, [] {
    if (CWinApp* app = AfxGetApp()) app->WinHelp(0, 0);
  });
  m_commandMap.On(ID_DEFAULT_HELP, [] {
    if (CWinApp* app = AfxGetApp()) app->WinHelp(0, 0);
  });
  m_idleTimer.setInterval(250);
  connect(&m_idleTimer, &QTimer::timeout, this, [this] { OnIdleUpdate(); });
  m_idleTimer.start();
}

CMDIFrameWnd::~CMDIFrameWnd() {
  // Children left without a document (the lesson browser) go with the QWidget part, after
  // this: their deactivation must not reach this frame any more.
  disconnect(m_mdiArea, nullptr, this, nullptr);
}

bool CMDIFrameWnd::LoadFrame(UINT resourceId) {
  // Must be set before SetMenuResource, which falls back to this menu when the requested one does
  // not exist.
  m_menuId = resourceId;
  m_nIDHelp = resourceId;
  m_baseTitle = AfxLoadString(resourceId);
  if (m_baseTitle.empty()) m_baseTitle = "QVX20";
  SetMenuResource(resourceId);
  LoadAccelTable(resourceId);
  OnUpdateFrameTitle();
  return true;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const {
  QMdiSubWindow* sub = m_mdiArea->activeSubWindow();
  if (!sub) {
    // Without focus (offscreen, another window active) the area reports no active child:
    // take the topmost one that is not closing.
    auto list = m_mdiArea->subWindowList(QMdiArea::StackingOrder);
    // Stacking order lists the topmost window last, so the walk goes backwards.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      auto* c = dynamic_cast<CMDIChildWnd*>((*it)->widget());
      if (c && !c->IsBeingDestroyed() && (*it)->isVisible()) return c;
    }
    return nullptr;
  }
  auto* c = dynamic_cast<CMDIChildWnd*>(sub->widget());
  // An active child that is already going counts as none; no other child is picked in its place.
  return (c && !c->IsBeingDestroyed()) ? c : nullptr;
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::GetChildFrames() const {
  std::vector<CMDIChildWnd*> out;
  for (QMdiSubWindow* sub : m_mdiArea->subWindowList())
    if (auto* c = dynamic_cast<CMDIChildWnd*>(sub->widget()))
      if (!c->IsBeingDestroyed()) out.push_back(c);
  return out;
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
  CMDIChildWnd* c = MDIGetActive();
  return c ? static_cast<CFrameWnd*>(c) : this;
}

CDocument* CMDIFrameWnd::GetActiveDocument() const {
  CMDIChildWnd* c = MDIGetActive();
  return c ? c->GetActiveDocument() : nullptr;
}

bool CMDIFrameWnd::OnCmdMsg(UINT id, CCmdUI* ui) {
  if (CMDIChildWnd* c = MDIGetActive())
    if (c->OnCmdMsg(id, ui)) return true;
  if (m_commandMap.Dispatch(id, ui)) return true;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(id, ui);
}

// Falls back to the main frame's menu when menuId has none. The requested id is recorded even
// then, so activating another child with that id does not rebuild the bar; 0 is recorded when
// neither menu exists.
void CMDIFrameWnd::SetMenuResource(UINT menuId) {
  const auto* items = CResources::Get().GetMenu(menuId);
  if (!items) items = CResources::Get().GetMenu(m_menuId);
  m_currentMenuId = items ? menuId : 0;
  QMenuBar* bar = menuBar();
  bar->clear();
  if (items) BuildMenuBar(bar, *items, this);
}

void CMDIFrameWnd::UpdateMenuItems(QMenu* menu) {
  for (QAction* a : menu->actions()) {
    // Submenus are skipped because each refreshes its own items when it is about to show.
    if (a->isSeparator() || a->menu()) continue;
    if (UINT id = ActionCommandId(a)) UpdateActionState(*this, a, id);
  }
}

void CMDIFrameWnd::LoadAccelTable(UINT id) {
  const auto* table = CResources::Get().GetAccelerators(id);
  if (!table) return;
  for (const auto& acc : *table) {
    auto* action = new QAction(this);
    action->setShortcut(QKeySequence(QString::fromStdString(acc.key)));
    action->setShortcutContext(Qt::WindowShortcut);
    UINT cmd = acc.id;
    // The idle update reads the command id back from here to enable or disable the key.
    action->setData(cmd);
    connect(action, &QAction::triggered, this, [this, cmd] {
      // The update runs first, as before an accelerator's command; disabled commands do nothing.
      QAction probe;
      // The state goes into a temporary action, so the decision uses the present answer and not
      // that of the last idle pass, which may be 250 ms old.
      UpdateActionState(*this, &probe, cmd);
      if (probe.isEnabled()) SendCommand(cmd);
    });
    addAction(action);
    m_accelerators.push_back(action);
  }
}

void CMDIFrameWnd::AddControlBar(CToolBarEx* bar) { m_bars.push_back(bar); }

void CMDIFrameWnd::OnIdleUpdate() {
  // A disabled command's key is left to the focused window.
  for (QAction* a : m_accelerators) UpdateActionState(*this, a, ActionCommandId(a));
  for (CToolBarEx* bar : m_bars)
    if (bar->isVisible()) bar->OnUpdateCmdUI(*this);
  if (m_statusBarWnd) m_statusBarWnd->OnUpdateCmdUI(*this);
  for (CMDIChildWnd* child : GetChildFrames())
    if (child->isVisible()) child->OnIdleUpdateBars();
}

void CMDIFrameWnd::SaveBarState(const char* section) const {
  // The 1 is the layout version and must match the one in LoadBarState, or Qt refuses the state.
  // Base64 turns the binary state into text for the profile.
  WriteProfileString(section, "State", saveState(1).toBase64().toStdString());
}

bool CMDIFrameWnd::LoadBarState(const char* section) {
  CString value = GetProfileString(section, "State");
  if (value.empty()) return false;
  // Damaged text gives an empty array with this option, so the current layout is kept and false
  // returned.
  QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(value), QByteArray::AbortOnBase64DecodingErrors);
  if (bytes.isEmpty()) return false;
  return restoreState(bytes, 1);
}

void CMDIFrameWnd::OnUpdateFrameTitle() {
  // A maximised child adds its own " - [title]" to the frame's; the frame then names no song.
  QString title = FromProgramText(m_baseTitle);
  CMDIChildWnd* child = MDIGetActive();
  const bool maximized = child && child->GetSubWindow() && child->GetSubWindow()->isMaximized();
  if (CDocument* doc = GetActiveDocument(); doc && !maximized) title += " - " + PathToUi(doc->GetTitle());
  setWindowTitle(title);
}

void CMDIFrameWnd::OnClose() {
  CWinApp* app = AfxGetApp();
  if (CDocument* doc = GetActiveDocument())
    if (!doc->CanCloseFrame(this)) return;
  // Documents are closed only after this succeeds, so a cancel here leaves them all open.
  if (app && !app->SaveAllModified()) return;
  if (app) app->CloseAllDocuments();
  DestroyFrame();
}

void CMDIFrameWnd::DestroyFrame() {
  if (m_destroying) return;
  m_destroying = true;
  m_idleTimer.stop();
  hide();
  // The application owns the main window; leaving the loop ends the program.
  QCoreApplication::quit();
}

void CMDIFrameWnd::showEvent(QShowEvent* event) {
  CFrameWnd::showEvent(event);
  // Children opened before the main window was visible could not be placed then; now the area has
  // its real size.
  for (CMDIChildWnd* child : GetChildFrames()) child->PlaceInArea();
}

void CMDIFrameWnd::keyPressEvent(QKeyEvent* event) {
  // Only plain F1 and Shift+F1 match: masking out Shift must leave no modifier, so Ctrl+F1 goes on
  // to the base class.
  if (event->key() == Qt::Key_F1 && (event->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier) {
    SendCommand(event->modifiers() & Qt::ShiftModifier ? ID_CONTEXT_HELP : ID_HELP);
    return;
  }
  CFrameWnd::keyPressEvent(event);
}

void CMDIFrameWnd::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMDIFrameWnd::dropEvent(QDropEvent* event) {
  event->acceptProposedAction();
  activateWindow();
  OnDropFiles(event->mimeData()->urls());
}

void CMDIFrameWnd::OnDropFiles(const QList<QUrl>& urls) {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  for (const QUrl& url : urls)
    if (url.isLocalFile()) app->OpenDocumentFile(PathFromUi(url.toLocalFile()).c_str());
}

void CMDIFrameWnd::OnChildActivated(CMDIChildWnd* child) {
  // No child, or a child with menu id 0, brings back the main frame's own menu.
  UINT menu = child && child->GetMenuId() ? child->GetMenuId() : m_menuId;
  if (menu != m_currentMenuId) SetMenuResource(menu);
  OnUpdateFrameTitle();
  if (child && !child->IsBeingDestroyed()) child->OnMDIActivate();
}

// ---- menus

namespace {
// Fills a menu recursively. The handlers capture the id by value because the item list may be a
// temporary, as in TrackPopupMenu. The status tip is the first field of the string resource that
// shares the command's id.
void AddItems(QMenu* menu, const std::vector<CMenuItemResource>& items, CMDIFrameWnd* frame, QMenuBar* bar) {
  for (const auto& item : items) {
    if (item.IsSeparator()) {
      menu->addSeparator();
    } else if (item.IsPopup()) {
      QMenu* sub = menu->addMenu(MenuText(item.text));
      AddItems(sub, item.items, frame, bar);
      QObject::connect(sub, &QMenu::aboutToShow, frame, [frame, sub] { frame->UpdateMenuItems(sub); });
    } else {
      QAction* a = menu->addAction(MenuText(item.text));
      a->setData(item.id);
      CString prompt = CResources::GetSubString(AfxLoadString(item.id), 0);
      if (!prompt.empty()) a->setStatusTip(MenuText(prompt));
      UINT id = item.id;
      QObject::connect(a, &QAction::triggered, frame, [frame, id] { frame->SendCommand(id); });
    }
  }
}
}  // namespace

void BuildMenuBar(QMenuBar* bar, const std::vector<CMenuItemResource>& items, CMDIFrameWnd* frame) {
  for (const auto& item : items) {
    if (!item.IsPopup()) continue;
    QMenu* menu = bar->addMenu(MenuText(item.text));
    AddItems(menu, item.items, frame, bar);
    QObject::connect(menu, &QMenu::aboutToShow, frame, [frame, bar, menu] {
      // OnInitMenu comes first, so changes it makes to the menu are included in the update that
      // follows.
      frame->OnInitMenu(bar);
      frame->UpdateMenuItems(menu);
    });
  }
}

UINT TrackPopupMenu(UINT menuId, int index, const QPoint& screenPos, CMDIFrameWnd* frame, CCmdTarget* owner,
                    int skipLeading) {
  const auto* items = CResources::Get().GetMenu(menuId);
  if (!items || !frame || index < 0) return 0;
  int popups = 0;
  for (const auto& item : *items) {
    // The counter moves only on popups, because the test stops early for other items. With popup,
    // separator, popup and index 1, the first popup compares 0 and is passed, the separator is not
    // counted, and the second popup compares 1 and is used.
    if (!item.IsPopup() || popups++ != index) continue;
    QMenu menu(frame);
    // Clamped to the item count: of 5 items, a skipLeading of 2 leaves 3, -1 leaves 5 and 9 leaves
    // none.
    const std::size_t skip = std::min(item.items.size(), static_cast<std::size_t>(std::max(0, skipLeading)));
    AddItems(&menu, std::vector<CMenuItemResource>(item.items.begin() + static_cast<std::ptrdiff_t>(skip), item.items.end()),
             frame, nullptr);
    // The chosen item is sent below, once, to the right target.
    for (QAction* a : menu.findChildren<QAction*>()) QObject::disconnect(a, nullptr, frame, nullptr);
    // The top menu has no aboutToShow handler here, so its items are updated by hand; submenus
    // keep theirs.
    frame->UpdateMenuItems(&menu);
    QAction* chosen = menu.exec(screenPos);
    if (!chosen) return 0;
    const UINT id = ActionCommandId(chosen);
    if (!id) return 0;
    // The owner is tried first and the frame's route only if it declines. The id is returned
    // whether or not a handler took it.
    if (!owner || !owner->OnCmdMsg(id, nullptr)) frame->SendCommand(id);
    return id;
  }
  return 0;
}
