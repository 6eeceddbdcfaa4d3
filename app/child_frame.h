#pragma once
// The song window: an MDI child with the song's views. Its panes arrive with the views;
// until then one blank view stands for the score.
#include "platform/ui/frame_wnd.h"
#include "platform/ui/view.h"

// Stands in the song window until the score view exists.
class CSongView : public CView {
  QVX_DECLARE_CLASS(CSongView, CView)
public:
  CSongView();
};

class CChildFrame : public CMDIChildWnd {
  QVX_DECLARE_CLASS(CChildFrame, CMDIChildWnd)
public:
  enum class SidePane { None, SavedLoops, TrackInfo };

  CChildFrame();
  bool LoadFrame(CMDIFrameWnd* mainFrame, UINT menuId, CCreateContext& context) override;
  // Commands 32967 (saved loops) and 32968 (track overview) choose the side pane.
  void OnShowView(UINT command);
  SidePane GetSidePane() const { return m_sidePane; }
  void OnClose() override;
  void ActivateFrame() override;

private:
  SidePane m_sidePane = SidePane::None;
};
