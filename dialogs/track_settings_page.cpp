/*
 * Edits the current track's settings and the key of the first bar. OnInitDialog loads them into
 * members, the handlers adjust these and mark the page modified, and OnApply writes them back and
 * lays the score out again if the track really changed. Staff positions and height are held in
 * hundredths of an inch, and their boxes only display them. The values as loaded are kept beside
 * them, so that OnApply can tell which ones were moved.
 */
#include "dialogs/track_settings_page.h"

#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <tuple>

#include "model/document.h"
#include "model/tab_track.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/ui/dialog_controls.h"

CPPageTrackSettings::CPPageTrackSettings() : CPropertyPage(IDD) {}

BOOL CPPageTrackSettings::OnInitDialog() {
  // The key names show "+" and "-" as sharp and flat signs in the music font.
  if (QWidget* keys = GetDlgItem(IDC_KEY)) {
    QFont music(QString::fromLatin1(kMusicFontFace));
    music.setPixelSize(12);
    keys->setFont(music);
  }
  CTrackBase* track = m_pDoc ? m_pDoc->GetCurrentTrack() : nullptr;
  if (QWidget* numbers = GetDlgItem(IDC_TRACK)) {
    for (int i = 1; m_pDoc && i <= m_pDoc->GetTrackCount(); ++i) AddString(numbers, CString::Formatted("%d", i));
    // Shows which track is edited; the box is disabled, so another cannot be picked here.
    SetCurSel(numbers, m_pDoc ? m_pDoc->GetCurrentTrackIndex() : -1);
    numbers->setEnabled(false);
  }
  if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_VOLUME_SPIN))) {
    spin->SetBuddy(GetDlgItem(IDC_VOLUME));
    spin->SetBuddyInteger(true);
    spin->SetRange(0, 127);
    spin->m_onChanged = [this](int) { SetModified(); };
  }
  const struct {
    UINT spin, edit;
    int* value;
  } positions[] = {{IDC_NOTATION_SPIN, IDC_NOTATION_TOP, &m_notationTop},
                   {IDC_TAB_SPIN, IDC_TAB_TOP, &m_tabTop},
                   {IDC_HEIGHT_SPIN, IDC_HEIGHT, &m_totalHeight}};
  for (const auto& p : positions) {
    auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(p.spin));
    if (!spin) continue;
    spin->SetBuddy(GetDlgItem(p.edit));
    // The pointer is copied out of the table, which is gone when this method returns; the member
    // it points to lives as long as the page.
    spin->m_onDeltaPos = [this, value = p.value](int, int delta) {
      OnPositionSpin(*value, delta);
      return false;
    };
  }
  if (track) {
    m_volume = track->GetVolume();
    const CStaffWord notation = track->GetNotationStaff(), tab = track->GetTabStaff();
    m_notationStems = notation.AreStemsShown();
    m_showNotation = notation.IsShown();
    m_notationTop = m_loadedNotationTop = TwipsToHundredths(notation.GetOffset());
    m_tabStems = tab.AreStemsShown();
    m_showTab = tab.IsShown();
    m_tabTop = m_loadedTabTop = TwipsToHundredths(tab.GetOffset());
    m_totalHeight = m_loadedHeight = TwipsToHundredths(track->GetHeight());
    m_channel = track->GetFirstChannel();
    auto* tabTrack = dynamic_cast<CTabTrack*>(track);
    // Only tab tracks have a channel mode; others show the first entry.
    m_channelMode = tabTrack ? tabTrack->GetSingleChannel() : 0;
    m_name = track->GetName();
  }
  if (const CKeySignature* key = m_pDoc ? m_pDoc->GetBarKeySignature(0) : nullptr) key->GetKey(&m_key, &m_keyMode);
  // These two also move the staves, so they need more than the modified mark the other controls
  // get.
  for (UINT id : {IDC_SHOW_NOTATION, IDC_SHOW_TAB})
    OnControlChange(GetDlgItem(id), [this] { OnStaffCheck(); });
  for (UINT id : {IDC_NAME, IDC_VOLUME, IDC_CHANNEL, IDC_CHANNEL_MODE, IDC_KEY, IDC_KEY_MODE, IDC_NOTATION_STEMS,
                  IDC_TAB_STEMS})
    OnControlChange(GetDlgItem(id), [this] { SetModified(); });
  // As in MFC, the base call puts the members into the controls, so it comes after everything is
  // loaded.
  return CPropertyPage::OnInitDialog();
}

void CPPageTrackSettings::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, IDC_NAME, m_name);
  DDX_CBIndex(dx, IDC_CHANNEL, m_channel);
  DDX_CBIndex(dx, IDC_CHANNEL_MODE, m_channelMode);
  DDX_Text(dx, IDC_VOLUME, m_volume);
  DDV_MinMaxInt(dx, IDC_VOLUME, m_volume, 0, 127);
  DDX_CBIndex(dx, IDC_KEY, m_key);
  DDX_CBIndex(dx, IDC_KEY_MODE, m_keyMode);
  DDX_Check(dx, IDC_SHOW_NOTATION, m_showNotation);
  DDX_Check(dx, IDC_SHOW_TAB, m_showTab);
  DDX_Check(dx, IDC_NOTATION_STEMS, m_notationStems);
  DDX_Check(dx, IDC_TAB_STEMS, m_tabStems);
  // The three positions are read-only boxes that only the spins and check boxes change.
  if (!dx.m_bSaveAndValidate) ShowPositions();
  // Keeps the spin's own position equal to the loaded volume, so its next step starts from there.
  if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_VOLUME_SPIN)); spin && !dx.m_bSaveAndValidate)
    spin->SetPos(m_volume);
}

void CPPageTrackSettings::ShowPositions() {
  SetWindowText(GetDlgItem(IDC_NOTATION_TOP), CString::Formatted("%1.2f", m_notationTop / 100.0));
  SetWindowText(GetDlgItem(IDC_TAB_TOP), CString::Formatted("%1.2f", m_tabTop / 100.0));
  SetWindowText(GetDlgItem(IDC_HEIGHT), CString::Formatted("%1.2f", m_totalHeight / 100.0));
}

void CPPageTrackSettings::OnPositionSpin(int& value, int delta) {
  // The delta is subtracted: a delta of 1 takes 50 to 49, while 0 stays 0.
  value = std::clamp(value - delta, 0, kMaxInches100);
  ShowPositions();
  SetModified();
}

void CPPageTrackSettings::OnStaffCheck() {
  // Reads just the two check boxes; a full UpdateData would also validate a half-typed volume.
  CDataExchange dx{this, true};
  DDX_Check(dx, IDC_SHOW_NOTATION, m_showNotation);
  DDX_Check(dx, IDC_SHOW_TAB, m_showTab);
  if (m_showNotation) {
    // Showing the notation puts it at its fixed top, with the tab staff one spacing below if that
    // is shown too. This replaces positions set with the spins.
    m_notationTop = kNotationTopShown;
    if (m_showTab) m_tabTop = m_notationTop + kStaffSpacing;
  } else {
    // The tab staff moves up into the space of the hidden notation, but not above the notation's
    // top. From the standard layout, where it lies one spacing below, it lands exactly on that
    // top.
    m_tabTop = std::max(m_tabTop - kStaffSpacing, m_notationTop);
  }
  // The height is measured from the tab staff when it is shown, as the lower of the two.
  m_totalHeight = (m_showTab ? m_tabTop : m_notationTop) + kHeightBelowStaff;
  ShowPositions();
  SetModified();
}

BOOL CPPageTrackSettings::OnApply() {
  CTrackBase* track = m_pDoc ? m_pDoc->GetCurrentTrack() : nullptr;
  if (!UpdateData(true)) return FALSE;
  if (!track) return CPropertyPage::OnApply();
  // A list without a selection gives -1, and the key is then left alone.
  if (CKeySignature* key = m_pDoc->GetBarKeySignature(0); key && m_key >= 0 && m_keyMode >= 0) {
    int oldKey = 0, oldMode = 0;
    key->GetKey(&oldKey, &oldMode);
    // Applying the key and marking the document are skipped unless the key differs.
    if (oldKey != m_key || oldMode != m_keyMode) {
      key->SetKey(m_key, m_keyMode);
      m_pDoc->ApplyKeySignature(key, 0, -1);
      m_pDoc->SetModifiedFlag();
    }
  }
  // Gathers every track value this method can change, so that one comparison shows whether
  // anything did.
  const auto snapshot = [track] {
    const auto* tab = dynamic_cast<const CTabTrack*>(track);
    return std::make_tuple(track->GetFirstChannel(), tab ? tab->GetSingleChannel() : 0, track->GetName(),
                           track->GetNotationStaff().GetWord(), track->GetTabStaff().GetWord(), track->GetHeight(),
                           track->GetVolume());
  };
  // Has to be taken before the first setter runs.
  const auto before = snapshot();
  if (m_channel >= 0) track->SetFirstChannel(static_cast<std::uint8_t>(m_channel));
  if (auto* tabTrack = dynamic_cast<CTabTrack*>(track); tabTrack && m_channelMode >= 0)
    tabTrack->SetSingleChannel(static_cast<std::uint8_t>(m_channelMode));
  track->SetName(m_name);
  // A position the user left alone keeps its exact twips (the inch form is rounded down).
  CStaffWord notation = track->GetNotationStaff(), tab = track->GetTabStaff();
  // These staff words are local copies; the track sees the changes only through the two setters
  // below.
  notation.Set(CStaffWord::kStemsBit, m_notationStems);
  notation.Set(CStaffWord::kShownBit | CStaffWord::kLaidOutBit, m_showNotation);
  if (m_notationTop != m_loadedNotationTop) notation.SetOffset(HundredthsToTwips(m_notationTop));
  tab.Set(CStaffWord::kStemsBit, m_tabStems);
  tab.Set(CStaffWord::kShownBit | CStaffWord::kLaidOutBit, m_showTab);
  if (m_tabTop != m_loadedTabTop) tab.SetOffset(HundredthsToTwips(m_tabTop));
  track->SetNotationStaff(notation);
  track->SetTabStaff(tab);
  if (m_totalHeight != m_loadedHeight) track->SetHeight(HundredthsToTwips(m_totalHeight));
  // The exchange has already limited the volume to 0 to 127, so the cast loses nothing.
  track->SetVolume(static_cast<std::uint8_t>(m_volume));
  // Nothing changed in the track, so the layout is skipped. A new key has already marked the
  // document above.
  if (snapshot() == before) return CPropertyPage::OnApply();
  // The page can be applied again, so the applied values become the new reference. Otherwise a top
  // loaded as 50, applied as 60 and then set back to 50 would look untouched and stay at 60 in the
  // track.
  m_loadedNotationTop = m_notationTop;
  m_loadedTabTop = m_tabTop;
  m_loadedHeight = m_totalHeight;
  m_pDoc->SetStaveHeights(m_pDoc->GetTotalTrackHeight());
  m_pDoc->LayoutStavesAndPages(1, 0);
  m_pDoc->SetModifiedFlag();
  return CPropertyPage::OnApply();
}
