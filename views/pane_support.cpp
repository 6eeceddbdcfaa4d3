/*
 * Finds the editor through the view's CSongPane side; a null view, or one that is no song pane,
 * gives 0 here.
 */
#include "views/pane_support.h"

#include "platform/ui/frame_wnd.h"
#include "platform/ui/view.h"
#include "views/song_context.h"

UINT PanePopupMenu(CView* view, UINT menuId, int index, const QPoint& screenPos, int skipLeading) {
  auto* pane = dynamic_cast<CSongPane*>(view);
  IEditorContext* editor = pane ? pane->GetEditor() : nullptr;
  if (!editor) return 0;
  return TrackPopupMenu(menuId, index, screenPos, editor->GetPopupTarget(), view, skipLeading);
}
