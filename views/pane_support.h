#pragma once
// What the song window's small panes share: their popup menus, whose commands take the
// pane's own route first.
#include <QPoint>

#include "platform/core/types.h"

class CView;

// Popup index of menu menuId at a screen point; the chosen command goes to the view's route
// (its own handlers, then its song's), else to the editor's frame. The first skipLeading
// items are left out. The command, 0 for none (also for a view without an editor).
UINT PanePopupMenu(CView* view, UINT menuId, int index, const QPoint& screenPos, int skipLeading = 0);
