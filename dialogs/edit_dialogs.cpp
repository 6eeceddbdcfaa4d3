/*
 * Creates each editing dialog on the stack, fills it, runs it modally and hands back its result.
 * Some dialogs work on a copy that is written back here only after OK; others get the caller's
 * object itself and do their own writing. InstallHooks registers the same kind of calls with the
 * symbol classes, so that these can open their editors without knowing the dialogs.
 */
#include "dialogs/edit_dialogs.h"

#include <QApplication>

#include "dialogs/bar_prop_sheet.h"
#include "dialogs/grace_note_properties.h"
#include "dialogs/key_signature_dlg.h"
#include "dialogs/small_dialogs.h"
#include "dialogs/symbol_dialogs.h"
#include "dialogs/text_box_dialog.h"
#include "model/symbols/bend_symbol.h"
#include "model/symbols/graphic.h"
#include "model/symbols/text_symbol.h"
#include "platform/ui/resources.h"

namespace {
// The active window stands in for a missing parent; the result is still null when the application
// has no active window.
QWidget* Parent(QWidget* parent) { return parent ? parent : QApplication::activeWindow(); }
}  // namespace

void EditDialogs::InstallHooks() {
  // Returns 1 when the edited values were copied back and 0 when the grace note was left as it
  // was.
  CQVXGrace::SetEditHook([](CQVXGrace& copy, CWnd*) {
    CGraceNoteDlg dlg(Parent(nullptr));
    dlg.m_grace.CopyFrom(copy);
    if (dlg.DoModal() != IDOK) return 0;
    copy.CopyFrom(dlg.m_grace);
    return 1;
  });
  CQVXBendSymbol::SetEditHook([](CNote2& note) { EditNote(note, CGraceNoteProperties::kBendPage); });
  // The dialog gets the graphic itself and its result is not looked at, so keeping or dropping
  // changes is up to the dialog. The text editor below works the same way.
  CQVXGraphic::SetColorDialogHook([](CQVXGraphic& graphic) {
    CSelectColorsDlg dlg(Parent(nullptr));
    dlg.SetSymbol(&graphic);
    dlg.DoModal();
  });
  CQVXText::SetEditor([](CQVXText& text, CWnd*) {
    CTextBoxDialog dlg(&text, Parent(nullptr));
    dlg.DoModal();
  });
}

bool EditDialogs::EditBar(CBarInfo2& bar, int page, QWidget* parent) {
  // The time-signature area opens the sheet under its own caption.
  CBarPropSheet sheet(page == 1 ? CString("Change Bar Information") : AfxLoadString(CBarPropSheet::IDS_PROPSHT_CAPTION),
                      Parent(parent), static_cast<UINT>(page));
  sheet.SetBar(&bar);
  return sheet.DoModal() == IDOK;
}

bool EditDialogs::EditNote(CNote2& note, int page, QWidget* parent) {
  CGraceNoteProperties sheet(Parent(parent), static_cast<UINT>(page));
  sheet.SetNote(&note);
  return sheet.DoModal() == IDOK;
}

int EditDialogs::ChooseBendAmount(QWidget* parent) {
  CBendSymbolDlg dlg(Parent(parent));
  // The result is ignored: the caller gets m_amount however the dialog was closed.
  dlg.DoModal();
  return dlg.m_amount;
}

bool EditDialogs::ChooseKeySignature(CKeySignature& key, QWidget* parent) {
  CKeySignatureDlg dlg(Parent(parent));
  dlg.m_key.CopyFrom(key);
  if (dlg.DoModal() != IDOK) return false;
  key.CopyFrom(dlg.m_key);
  return true;
}

int EditDialogs::PickFret(QPoint screen, QWidget* parent) {
  CFretPickerDlg dlg(Parent(parent));
  dlg.SetPosition(screen);
  // The picker ends with IDCANCEL even after a choice, so only GetFret tells a pick from a cancel.
  dlg.DoModal();
  return dlg.GetFret();
}

bool EditDialogs::EditLoop(CQVXRepeat& loop, QWidget* parent) {
  CLoopEditorDlg dlg(Parent(parent));
  dlg.m_loop.CopyFrom(loop);
  if (dlg.DoModal() != IDOK) return false;
  loop.CopyFrom(dlg.m_loop);
  return true;
}

std::optional<CString> EditDialogs::AskInput(const CString& prompt, const CString& initial, QWidget* parent) {
  CInputDlg dlg(Parent(parent));
  dlg.SetPrompt(prompt);
  dlg.SetText(initial);
  // Keeps a cancelled dialog apart from an empty text that was accepted.
  if (dlg.DoModal() != IDOK) return std::nullopt;
  return dlg.GetText();
}

void EditDialogs::ImportTextTablature(QWidget* parent) {
  CImportTabDialog dlg(Parent(parent));
  dlg.DoModal();
}
