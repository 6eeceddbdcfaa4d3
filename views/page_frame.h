#pragma once
// The page window: an MDI child with one page view of a song, scroll bars, and a status bar
// whose arrows step through the pages and whose buttons zoom. Any number may be open for
// one song; each takes the size of the last one closed.
#include "platform/ui/frame_wnd.h"
#include "platform/ui/status_bar.h"

class CQVX20PageView;
class QScrollBar;
class QToolButton;

class CPageStatusBar : public CStatusBar {
public:
  explicit CPageStatusBar(QWidget* parent = nullptr);
  // Becomes the frame's status bar with the scroll arrows and the zoom buttons.
  void Create(CFrameWnd* frame);
  // Keeps the arrows left of pane 1 and the zoom buttons in pane 2.
  void PlaceControls();
  // A scroll code of the arrows: line left steps back a page, line right on; others nothing.
  void OnHScroll(int code);
  QScrollBar* GetArrows() const { return m_arrows; }

protected:
  bool event(QEvent* e) override;

private:
  CFrameWnd* m_frame = nullptr;
  QScrollBar* m_arrows = nullptr;
  QToolButton* m_zoomOut = nullptr;
  QToolButton* m_zoomIn = nullptr;
};

class CQVX20PageFrame : public CMDIChildWnd {
  QVX_DECLARE_CLASS(CQVX20PageFrame, CMDIChildWnd)
public:
  static constexpr const char* kPlacementKey = "PageFrame";
  static constexpr int kDefaultWidth = 700, kDefaultHeight = 560;

  CQVX20PageFrame();
  bool LoadFrame(CMDIFrameWnd* mainFrame, UINT menuId, CCreateContext& context) override;
  bool OnCreateClient(CCreateContext& context) override;
  // "Page %d" in pane 1.
  void SetPageNumber(int page);
  void SetPageNumberText(int page) { SetPageNumber(page); }
  CPageStatusBar& GetStatusBar() { return m_statusBar; }
  // The page view, or null when the active view is something else.
  CQVX20PageView* GetPageView() const;
  void OnClose() override;
  // Shows the window, moved where need be to lie inside the main window's client area.
  void ActivateFrame() override;
  // The status bar's panes.
  void OnIdleUpdateBars() override;

private:
  CPageStatusBar m_statusBar;
};
