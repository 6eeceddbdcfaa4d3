#include "views/pane_support.h"

#include "app/child_frame.h"
#include "app/main_frame.h"
#include "app/qvx20_app.h"
#include "platform/ui/frame_wnd.h"
#include "platform/ui/view.h"

CMainFrame* PaneMainFrame() { return GetQVX20MainFrame(); }

CChildFrame* PaneChildFrame(const CView* view) { return view ? dynamic_cast<CChildFrame*>(view->GetParentFrame()) : nullptr; }

UINT PanePopupMenu(CView* view, UINT menuId, int index, const QPoint& screenPos, int skipLeading) {
  CMainFrame* main = PaneMainFrame();
  if (!main) return 0;
  return TrackPopupMenu(menuId, index, screenPos, main, view, skipLeading);
}
