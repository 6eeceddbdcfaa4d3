/*
 * Fills two lists from the document when their dialogs open; the track dialog hands the chosen
 * index back in m_track, while the tempo dialog changes nothing.
 */
#include "dialogs/track_dialogs.h"

#include "model/document.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/dialog_controls.h"

CSelectTrackDlg::CSelectTrackDlg(QWidget* parent) : CDialog(IDD, parent) {}

BOOL CSelectTrackDlg::OnInitDialog() {
  QWidget* list = GetDlgItem(IDC_TRACKS);
  ResetContent(list);
  // The list shows numbers from 1, but rows and m_track count from 0. Without a document it stays
  // empty.
  for (int i = 0; m_pDoc && i < m_pDoc->GetTrackCount(); ++i)
    AddString(list, CString::Formatted("%d ", i + 1) + m_pDoc->GetTrack(i)->GetName());
  SetCurSel(list, m_track);
  OnListDoubleClick(list, [this] { OnOK(); });
  return CDialog::OnInitDialog();
}

void CSelectTrackDlg::OnOK() {
  // No selection gives a negative index, which must not replace m_track.
  if (const int sel = GetCurSel(GetDlgItem(IDC_TRACKS)); sel >= 0) m_track = sel;
  EndDialog(IDOK);
}

CTemposDialog::CTemposDialog(QWidget* parent) : CDialog(IDD, parent) {}

CString CTemposDialog::InitialTempoLine(float bpm) { return CString::Formatted("Start: %.2f bpm", bpm); }

CString CTemposDialog::TempoChangeLine(unsigned tick, float factor, float songBpm) {
  // The factor scales the song's tempo: 1.5 at tick 960 in a 120 bpm song reads "Tick 960: 180.00
  // bpm (1.50 x tempo)".
  return CString::Formatted("Tick %u: %.2f bpm (%.2f x tempo)", tick, factor * songBpm, factor);
}

BOOL CTemposDialog::OnInitDialog() {
  QWidget* list = GetDlgItem(IDC_TEMPOS);
  if (m_pDoc) {
    AddString(list, InitialTempoLine(m_pDoc->GetTempo()));
    for (const CTempoChange& change : m_pDoc->GetTempoChanges())
      AddString(list, TempoChangeLine(change.GetTick(), change.GetFactor(), m_pDoc->GetTempo()));
  }
  // Tempo changes come only from song files: the list is for reading.
  for (UINT id : {IDC_NEW, IDC_DELETE, IDC_TEMPO}) EnableDlgItem(*this, id, false);
  LimitText(GetDlgItem(IDC_TEMPO), 6);
  return CDialog::OnInitDialog();
}
