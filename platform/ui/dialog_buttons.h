#pragma once
// Small operations on a dialog's controls by id: check states, enabling, separate groups of
// radio buttons, pictures on buttons, and the scroll bar's data exchange and steps.
#include <QIcon>
#include <initializer_list>

#include "platform/core/types.h"
#include "platform/ui/dialog.h"

void CheckDlgButton(CDialog& dlg, UINT id, bool checked);
bool IsDlgButtonChecked(const CDialog& dlg, UINT id);
void EnableDlgItem(CDialog& dlg, UINT id, bool enable);
// Makes the buttons one exclusive group of their own (radio buttons of one dialog otherwise
// share a group).
void MakeButtonGroup(CDialog& dlg, std::initializer_list<UINT> ids);
// Unchecks every button of a group, which an exclusive group refuses to do by itself.
void UncheckGroup(CDialog& dlg, std::initializer_list<UINT> ids);
void SetButtonIcon(CDialog& dlg, UINT id, const QIcon& icon);
// The position of a scroll bar.
void DDX_Scroll(CDataExchange& dx, UINT id, int& value);
// A scroll bar's action as a step: -1 or 1 a line, -2 or 2 a page (towards the start or the
// end), 0 any other action.
int ScrollStep(int action);
