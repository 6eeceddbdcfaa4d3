/*
 * Passes a graphic's property edit to one process-wide hook, which changes the symbol in place;
 * the 0 returned reports no outcome.
 */
#include "model/symbols/graphic.h"

QVX_IMPLEMENT_DYNCREATE(CQVXGraphic)

namespace {
CQVXGraphic::ColorDialogHook gColorDialogHook = nullptr;
}  // namespace

CQVXGraphic::ColorDialogHook CQVXGraphic::SetColorDialogHook(ColorDialogHook hook) {
  ColorDialogHook old = gColorDialogHook;
  gColorDialogHook = hook;
  return old;
}

int CQVXGraphic::EditProperties(int, int, CWnd*) {
  if (gColorDialogHook) gColorDialogHook(*this);
  return 0;
}
