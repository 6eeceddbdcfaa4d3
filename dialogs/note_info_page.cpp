/*
 * Edits one note's numbers, fingering marks, colour, alternate note and instrument. SetNote copies
 * the note into members, DoDataExchange moves most of them to and from the controls, and OnApply
 * writes them back. Copies of the loaded marks and list choices let OnApply leave untouched ones
 * alone, while m_shown holds the numbers the arrows step from.
 */
#include "dialogs/note_info_page.h"

#include <algorithm>

#include "model/note.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/dialog_controls.h"

namespace {
CString MarkText(const CQVXFinger& mark) { return mark.GetMark() ? CString(1, mark.GetMark()) : CString(); }
}  // namespace

CNoteInfoPage::CNoteInfoPage() : CPropertyPage(IDD) {}

void CNoteInfoPage::SetNote(CNote2* note) {
  // A null note leaves the earlier values in place, and OnApply then writes nothing.
  m_pNote = note;
  if (!note) return;
  // The order is that of kFields, because DoDataExchange and Arrow use one index for both.
  m_values[0] = note->GetMidiNote();
  m_values[1] = note->GetDuration();
  m_values[2] = note->GetTimeOffset();
  m_values[3] = note->GetVelocity();
  std::copy(std::begin(m_values), std::end(m_values), m_shown);
  const CQVXFinger& left = note->GetFingering("");
  const CQVXFinger& right = note->GetFingering("Right");
  m_leftState = left.GetShowState();
  m_rightState = right.GetShowState();
  m_showLeft = m_leftState != 0;
  m_showRight = m_rightState != 0;
  // The stored character, not its drawn glyph, so an unedited mark goes back unchanged.
  m_leftMark = m_loadedLeft = MarkText(left);
  m_rightMark = m_loadedRight = MarkText(right);
  m_color = note->GetColor();
  m_alternate = m_loadedAlternate = note->GetAlternateMidiNote();
  m_instrument = m_loadedInstrument = note->GetInstrument();
}

BOOL CNoteInfoPage::OnInitDialog() {
  // The fingering boxes have their text on the left.
  for (UINT id : {IDC_SHOW_LEFT, IDC_SHOW_RIGHT})
    if (QWidget* box = GetDlgItem(id)) box->setLayoutDirection(Qt::RightToLeft);
  // This exchange runs before the two lists are filled, so their selections are set again below.
  UpdateData(false);
  QWidget* alternate = GetDlgItem(IDC_ALTERNATE);
  QWidget* instrument = GetDlgItem(IDC_INSTRUMENT);
  ResetContent(alternate);
  ResetContent(instrument);
  // The first row stands for 0, so the note's value is the row number: 61 selects the row that
  // reads "60".
  AddString(alternate, "None");
  AddString(instrument, "No Change");
  for (int i = 0; i < 128; ++i) {
    AddString(alternate, CString::Formatted("%d", i));
    AddString(instrument, CString::Formatted("%d", i));
  }
  SetCurSel(alternate, m_alternate);
  SetCurSel(instrument, m_instrument);
  for (int f = 0; f < 4; ++f)
    if (auto* arrows = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(kFields[f].arrows))) {
      arrows->SetRange(-1000, 1000);
      // The arrows only report presses; the page steps the field itself.
      arrows->m_onDeltaPos = [this, f](int, int delta) {
        Arrow(f, delta > 0);
        return false;
      };
    }
  // Connected after the controls are filled, so that filling them does not mark the page as
  // modified.
  for (UINT id : {IDC_MIDI, IDC_LENGTH, IDC_OFFSET, IDC_VELOCITY, IDC_LEFT_MARK, IDC_RIGHT_MARK, IDC_SHOW_LEFT,
                  IDC_SHOW_RIGHT, IDC_ALTERNATE, IDC_INSTRUMENT})
    OnControlChange(GetDlgItem(id), [this] { SetModified(); });
  OnCommand(IDC_COLOR, [this] {
    if (ChooseColorDialog(m_color, this)) SetModified();
  });
  return TRUE;
}

void CNoteInfoPage::Arrow(int field, bool up) {
  const Field& f = kFields[field];
  // An offset of 127 stepped up gives 128 and is limited back to 127.
  m_shown[field] = std::clamp(m_shown[field] + (up ? 1 : -1), f.min, f.max);
  SetWindowText(GetDlgItem(f.edit), CString::Formatted("%d", m_shown[field]));
  SetModified();
}

void CNoteInfoPage::DoDataExchange(CDataExchange& dx) {
  for (int f = 0; f < 4; ++f) {
    DDX_Text(dx, kFields[f].edit, m_values[f]);
    // Typed values keep to the fields' ranges (the note's fields are bytes); a length may
    // be anything the note takes.
    DDV_MinMaxInt(dx, kFields[f].edit, m_values[f], kFields[f].min, f == 1 ? kMaxTypedLength : kFields[f].max);
  }
  DDX_Check(dx, IDC_SHOW_LEFT, m_showLeft);
  DDX_Check(dx, IDC_SHOW_RIGHT, m_showRight);
  DDX_Text(dx, IDC_LEFT_MARK, m_leftMark);
  DDV_MaxChars(dx, IDC_LEFT_MARK, m_leftMark, 1);
  DDX_Text(dx, IDC_RIGHT_MARK, m_rightMark);
  DDV_MaxChars(dx, IDC_RIGHT_MARK, m_rightMark, 1);
  DDX_CBIndex(dx, IDC_ALTERNATE, m_alternate);
  DDX_CBIndex(dx, IDC_INSTRUMENT, m_instrument);
  // The arrows take over typed numbers only when the whole exchange has passed; after a failure
  // they still step from the earlier ones.
  if (dx.m_bSaveAndValidate && !dx.m_bFail) std::copy(std::begin(m_values), std::end(m_values), m_shown);
}

BOOL CNoteInfoPage::OnApply() {
  // The members are written as they stand and no control is read here, so the exchange must have
  // run before.
  if (!m_pNote) return CPropertyPage::OnApply();
  m_pNote->SetDuration(m_values[1]);
  m_pNote->SetMidiNote(m_values[0]);
  m_pNote->SetTimeOffset(m_values[2]);
  m_pNote->SetVelocity(m_values[3]);
  m_pNote->SetColor(m_color);
  // Lists keep what the note holds unless the user picked another item.
  if (m_alternate >= 0 && m_alternate != m_loadedAlternate) m_pNote->SetAlternateMidiNote(m_alternate);
  if (m_instrument >= 0 && m_instrument != m_loadedInstrument) m_pNote->SetInstrument(m_instrument);
  CQVXFinger& left = m_pNote->GetFingering("");
  CQVXFinger& right = m_pNote->GetFingering("Right");
  // A mark that stays shown keeps its own show state.
  m_leftState = m_showLeft ? std::max(m_leftState, 1) : 0;
  // With the box ticked, state 2 stays 2 and state 0 becomes 1; unticked, the state becomes 0.
  m_rightState = m_showRight ? std::max(m_rightState, 1) : 0;
  left.SetState(m_leftState);
  right.SetState(m_rightState);
  // An emptied mark is stored as character 0, which MarkText turns back into empty text.
  if (m_leftMark != m_loadedLeft) left.SetMark(m_leftMark.empty() ? 0 : m_leftMark[0]);
  if (m_rightMark != m_loadedRight) right.SetMark(m_rightMark.empty() ? 0 : m_rightMark[0]);
  // What was applied becomes the new loaded state, so a second Apply compares with the note as it
  // is now.
  m_loadedAlternate = m_alternate;
  m_loadedInstrument = m_instrument;
  m_loadedLeft = m_leftMark;
  m_loadedRight = m_rightMark;
  return CPropertyPage::OnApply();
}
