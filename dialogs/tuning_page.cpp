/*
 * Edits the current track's tuning through a working copy, m_tuning. OnInitDialog copies the
 * track's tuning in and lists the presets, and ShowTuning puts the copy on the controls. The
 * string spins change just the controls, so OnApply reads the offsets back from their boxes before
 * it compares the copy with the track and stores it. SetDocument has to come before the page is
 * shown, since the track is reached through the document.
 */
#include "dialogs/tuning_page.h"

#include <cstdlib>

#include "dialogs/data_files.h"
#include "model/document.h"
#include "model/tab_track.h"
#include "model/theory/music_theory.h"
#include "platform/core/data_files.h"
#include "platform/core/msgbox.h"
#include "platform/ui/dialog_controls.h"

CTuningPage::CTuningPage() : CPropertyPage(IDD) {}

// The bound also protects kStandardNotes and the control rows, which stop at six. For a
// seven-string tuning it gives min(7, 6) = 6, and the seventh string keeps its note.
int CTuningPage::EditedStrings() const {
  return std::min(m_tuning.GetStringCount(), static_cast<int>(CQVXTuning::kStandardStringCount));
}

BOOL CTuningPage::OnInitDialog() {
  if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_TUNEDOWN_SPIN))) {
    spin->SetBuddy(GetDlgItem(IDC_TUNEDOWN));
    spin->SetBuddyInteger(true);
    spin->SetRange(kMinTunedown, kMaxTunedown);
    spin->m_onChanged = [this](int) { SetModified(); };
  }
  for (int s = 0; s < CQVXTuning::kStandardStringCount; ++s) {
    auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(kStringSpins[s]));
    if (!spin) continue;
    spin->SetBuddy(GetDlgItem(IDC_OFFSET1 + s));
    spin->SetBuddyInteger(true);
    spin->SetRange(-kMaxOffset, kMaxOffset);
    // pos is the value before the step, so the new offset is pos + delta. At 12 a step of 1 gives
    // 13, and the handler returns false before the note name or the modified state changes.
    spin->m_onDeltaPos = [this, s](int pos, int delta) {
      const int offset = pos + delta;
      if (offset < -kMaxOffset || offset > kMaxOffset) return false;
      SetWindowText(GetDlgItem(IDC_NOTE1 + s),
                    CMusicTheory::GetNoteName(CQVXTuning::kStandardNotes[s] + offset, CMusicTheory::kSharpColumn));
      SetModified();
      return true;
    };
  }
  CTrackBase* track = m_pDoc ? m_pDoc->GetCurrentTrack() : nullptr;
  // A copy, so edits stay on the page until OnApply. Without a document, track or tuning, m_tuning
  // stays as it was.
  if (const CQVXTuning* own = track ? track->GetTuning() : nullptr) m_tuning.CopyFrom(*own);
  m_name = m_tuning.GetName();
  m_tunedown = CString::Formatted("%d", m_tuning.GetTranspose());
  ShowTuning();
  if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_TUNEDOWN_SPIN))) spin->SetPos(m_tuning.GetTranspose());

  QWidget* list = GetDlgItem(IDC_TUNINGS);
  if (!ReadAlternativeTunings(qvx::FindDataFile(kAltTuningsFile), m_alternatives)) {
    AfxMessageBox(kCannotLoad, MB_ICONEXCLAMATION);
  } else {
    // The entry of the track's notes and tune-down, else the last one of its notes.
    int exact = -1, sameNotes = -1;
    // If items 2, 5 and 9 have the track's notes and tune-downs 0, -2 and -2, a track at -2
    // selects item 5, the first exact match. A track at 1 selects item 9.
    for (std::size_t i = 0; i < m_alternatives.size(); ++i) {
      CString name = m_alternatives[i].GetName();
      while (!name.empty() && name.back() == ' ') name.pop_back();
      const int item = AddString(list, name);
      // The item carries its index in m_alternatives, so OnSelectTuning need not rely on list
      // positions matching the vector.
      SetItemData(list, item, static_cast<qintptr>(i));
      if (!m_alternatives[i].IsSameNotes(m_tuning)) continue;
      sameNotes = item;
      if (exact < 0 && m_alternatives[i].GetTranspose() == m_tuning.GetTranspose()) exact = item;
    }
    SetCurSel(list, exact >= 0 ? exact : sameNotes);
  }
  // Connected after the initial selection, which therefore cannot run OnSelectTuning and replace
  // the track's name with the preset's.
  OnControlChange(list, [this] { OnSelectTuning(); });
  OnControlChange(GetDlgItem(IDC_NAME), [this] { SetModified(); });
  return CPropertyPage::OnInitDialog();
}

void CTuningPage::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, IDC_TUNEDOWN, m_tunedown);
  // Three characters are enough for the longest value in range, "-24".
  DDV_MaxChars(dx, IDC_TUNEDOWN, m_tunedown, 3);
  DDX_Text(dx, IDC_NAME, m_name);
}

void CTuningPage::ShowTuning() {
  for (int s = 0; s < CQVXTuning::kStandardStringCount; ++s) {
    QWidget* offsetBox = GetDlgItem(IDC_OFFSET1 + s);
    QWidget* noteBox = GetDlgItem(IDC_NOTE1 + s);
    auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(kStringSpins[s]));
    const bool has = s < EditedStrings();
    for (QWidget* w : {offsetBox, noteBox, static_cast<QWidget*>(spin)})
      if (w) w->setEnabled(has);
    if (!has) {
      SetWindowText(offsetBox, CString());
      SetWindowText(noteBox, CString());
      continue;
    }
    const int note = m_tuning.GetStringNote(s);
    // Offsets are relative to the standard note of the same string: two semitones below it shows
    // as -2.
    const int offset = note - CQVXTuning::kStandardNotes[s];
    if (spin) spin->SetPos(offset);
    SetWindowText(offsetBox, CString::Formatted("%d", offset));
    SetWindowText(noteBox, CMusicTheory::GetNoteName(note, CMusicTheory::kSharpColumn));
  }
}

void CTuningPage::OnSelectTuning() {
  QWidget* list = GetDlgItem(IDC_TUNINGS);
  const int item = GetCurSel(list);
  if (item < 0) return;
  const auto index = static_cast<std::size_t>(GetItemData(list, item));
  if (index >= m_alternatives.size()) return;
  const CQVXTuning& preset = m_alternatives[index];
  // The preset's strings replace the ones the track has; its name and tune-down come with
  // it, so the tuning is not stored under the old name.
  for (int s = 0; s < EditedStrings(); ++s) m_tuning.SetStringNote(s, preset.GetStringNote(s));
  m_tuning.SetName(preset.GetName());
  m_tuning.SetTranspose(preset.GetTranspose());
  ShowTuning();
  // This must precede the assignments below: run after them, it would read the old name and
  // tune-down back over the preset's.
  UpdateData(true);
  m_name = preset.GetName();
  while (!m_name.empty() && m_name.back() == ' ') m_name.pop_back();
  m_tunedown = CString::Formatted("%d", preset.GetTranspose());
  UpdateData(false);
  // DoDataExchange moves the text of the box but not the spin's own position, so that is set here.
  if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_TUNEDOWN_SPIN))) spin->SetPos(preset.GetTranspose());
  SetModified();
}

BOOL CTuningPage::OnApply() {
  if (!UpdateData(true)) return FALSE;
  for (int s = 0; s < EditedStrings(); ++s) {
    // atoi turns an empty box into 0, which puts the string on its standard note.
    const int offset = std::atoi(GetWindowText(GetDlgItem(IDC_OFFSET1 + s)).c_str());
    m_tuning.SetStringNote(s, CQVXTuning::kStandardNotes[s] + offset);
  }
  m_tuning.SetName(m_name);
  // Text beyond the range is pulled to its nearest end: "-50" is stored as -24 and "99" as 12.
  m_tuning.SetTranspose(static_cast<short>(std::clamp(std::atoi(m_tunedown.c_str()), kMinTunedown, kMaxTunedown)));
  CTrackBase* track = m_pDoc ? m_pDoc->GetCurrentTrack() : nullptr;
  if (CQVXTuning* own = track ? track->GetTuning() : nullptr; own) {
    // An unchanged tuning leaves the track alone and does not mark the document as modified.
    const bool same = own->IsSameNotes(m_tuning) && own->GetName() == m_tuning.GetName() &&
                      own->GetTranspose() == m_tuning.GetTranspose();
    if (same) return CPropertyPage::OnApply();
    if (auto* tab = dynamic_cast<CTabTrack*>(track)) tab->SetTuning(m_tuning);
    else own->CopyFrom(m_tuning);
    m_pDoc->SetModifiedFlag();
  }
  return CPropertyPage::OnApply();
}
