/*
 * Lists the program names in number order, so that a row's index is the program number, and on
 * apply writes the chosen row to the current track.
 */
#include "dialogs/instrument_page.h"

#include "dialogs/data_files.h"
#include "model/document.h"
#include "platform/core/data_files.h"
#include "platform/ui/dialog_controls.h"
#include "platform/web/help_window.h"

CInstrumentPage::CInstrumentPage() : CPropertyPage(IDD) {}

BOOL CInstrumentPage::OnInitDialog() {
  QWidget* list = GetDlgItem(IDC_PROGRAMS);
  for (const CString& name : ReadInstrumentNames(qvx::FindDataFile(kInstrumentsFile))) AddString(list, name);
  const CTrackBase* track = m_pDoc ? m_pDoc->GetCurrentTrack() : nullptr;
  // Selected before the change handler is attached, so that showing the current program does not
  // mark the page as modified. Without a track nothing is selected.
  SetCurSel(list, track ? track->GetProgram() : -1);
  OnControlChange(list, [this] { SetModified(); });
  return CPropertyPage::OnInitDialog();
}

BOOL CInstrumentPage::OnApply() {
  CTrackBase* track = m_pDoc ? m_pDoc->GetCurrentTrack() : nullptr;
  const int program = GetCurSel(GetDlgItem(IDC_PROGRAMS));
  // Choosing the program the track already has leaves the document unmodified; the range check
  // also keeps the cast below lossless.
  if (track && program >= 0 && program < kProgramCount && program != track->GetProgram()) {
    track->SetProgram(static_cast<std::uint8_t>(program));
    m_pDoc->SetModifiedFlag();
  }
  return CPropertyPage::OnApply();
}

void CInstrumentPage::OnHelp() {
  if (s_helpHook) {
    s_helpHook(kHelpTopic);
    return;
  }
  ShowHelpTopic(QString::fromStdString(qvx::FindDataFile("QVX20.chm")), kHelpTopic);
}
