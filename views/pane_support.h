#pragma once
// What the song window's small panes share: the main frame, their own song window, and
// their popup menus, whose commands take the pane's own route first.
#include <QPoint>

#include "platform/core/types.h"

class CChildFrame;
class CMainFrame;
class CView;

CMainFrame* PaneMainFrame();
// The song window that holds the view, or null.
CChildFrame* PaneChildFrame(const CView* view);
// Popup index of menu menuId at a screen point; the chosen command goes to the view's route
// (its own handlers, then its song's), else to the main frame. The first skipLeading items
// are left out. The command, 0 for none.
UINT PanePopupMenu(CView* view, UINT menuId, int index, const QPoint& screenPos, int skipLeading = 0);
