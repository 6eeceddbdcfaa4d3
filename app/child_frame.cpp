#include "app/child_frame.h"

#include <QMdiSubWindow>
#include <QPainter>

#include "app/command_ids.h"
#include "app/main_frame.h"
#include "model/document.h"
#include "platform/ui/placement.h"

CSongView::CSongView() { setMinimumSize(200, 120); }

CChildFrame::CChildFrame() {
  m_commandMap.On(cmd::ShowRepeats, [this] { OnShowView(cmd::ShowRepeats); });
  m_commandMap.On(cmd::ShowTrackInfo, [this] { OnShowView(cmd::ShowTrackInfo); });
  m_commandMap.On(cmd::FileClose, [this] { OnClose(); });
}

bool CChildFrame::LoadFrame(CMDIFrameWnd* mainFrame, UINT menuId, CCreateContext& context) {
  if (!CMDIChildWnd::LoadFrame(mainFrame, menuId, context)) return false;
  // Every song window takes the size of the last one closed.
  CRect saved = GetSavedWindowRect("TabFrame");
  GetSubWindow()->setWindowIcon(mainFrame->windowIcon());
  if (saved.Width() > 0 && saved.Height() > 0) GetSubWindow()->resize(saved.Width(), saved.Height());
  else GetSubWindow()->resize(640, 420);
  QObject::connect(GetSubWindow(), &QMdiSubWindow::windowStateChanged, this,
                   [this](Qt::WindowStates, Qt::WindowStates now) {
                     if (now & Qt::WindowActive) ActivateFrame();
                   });
  return true;
}

void CChildFrame::OnShowView(UINT command) {
  m_sidePane = command == cmd::ShowTrackInfo ? SidePane::TrackInfo : SidePane::SavedLoops;
}

void CChildFrame::ActivateFrame() {
  CMDIChildWnd::ActivateFrame();
  // The editing bars follow the song that has the focus.
  auto* main = dynamic_cast<CMainFrame*>(GetMDIFrame());
  auto* doc = dynamic_cast<CQVX20Doc*>(GetActiveDocument());
  if (main && doc) main->ShowEditBars(doc->IsEditing());
}

void CChildFrame::OnClose() {
  if (auto* main = dynamic_cast<CMainFrame*>(GetMDIFrame())) {
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame(this)) return;
    main->ReleasePlaybackTarget(dynamic_cast<CQVX20Doc*>(doc));
    SaveWindowPlacement(this, "TabFrame");
    if (doc) {
      bool other = false;
      for (CViewLink* v : doc->GetViews())
        if (v->GetParentFrameTarget() != this) other = true;
      if (!other) {
        doc->OnCloseDocument();
        if (main->MDIGetActive() == nullptr) main->ShowEditBars(FALSE);
        return;
      }
    }
    DestroyFrame();
    return;
  }
  CMDIChildWnd::OnClose();
}
