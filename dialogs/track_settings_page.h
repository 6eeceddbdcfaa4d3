#pragma once
// The "Settings" page of the "Track Settings" sheet: the current track's name, MIDI
// channel and channel mode, volume, the staves it shows with their tops and stems, its
// height, and the song's initial key.
#include "platform/ui/property_sheet.h"

class CQVX20Doc;
class CSpinButtonCtrl;

class CPPageTrackSettings : public CPropertyPage {
public:
  static constexpr UINT IDD = 261;
  enum : UINT {
    IDC_NOTATION_SPIN = 1021, IDC_TAB_SPIN = 1022, IDC_HEIGHT_SPIN = 1023, IDC_TRACK = 1019, IDC_CHANNEL_MODE = 1045,
    IDC_NAME = 1063, IDC_SHOW_NOTATION = 1166, IDC_SHOW_TAB = 1167, IDC_NOTATION_STEMS = 1168, IDC_TAB_STEMS = 1169,
    IDC_CHANNEL = 1189, IDC_NOTATION_TOP = 1190, IDC_TAB_TOP = 1191, IDC_HEIGHT = 1192, IDC_KEY = 1195,
    IDC_KEY_MODE = 1196, IDC_VOLUME_SPIN = 1204, IDC_VOLUME = 1205
  };
  static constexpr int kMaxInches100 = 300;  // the spins stop at 3 inches
  static constexpr int kNotationTopShown = 62, kStaffSpacing = 100, kHeightBelowStaff = 75;

  // Staff positions in hundredths of an inch (downwards) and twips (y upwards): exact
  // integer forms of twips / -14.4 and hundredths x -14.4, truncated.
  static int TwipsToHundredths(int twips) { return twips * -10 / 144; }
  static int HundredthsToTwips(int hundredths) { return hundredths * -144 / 10; }

  CPPageTrackSettings();
  void SetDocument(CQVX20Doc* doc) { m_pDoc = doc; }

  // The values the page edits; hundredths of an inch for the three positions.
  int m_tabTop = 0;
  int m_notationTop = 0;
  int m_totalHeight = 0;
  CString m_name;
  BOOL m_showNotation = FALSE;
  BOOL m_showTab = FALSE;
  int m_key = 0;
  int m_keyMode = 0;
  int m_channel = 0;
  BOOL m_notationStems = FALSE;
  BOOL m_tabStems = FALSE;
  int m_channelMode = 0;
  int m_volume = 0;

  // The "Standard" and "Tablature" check boxes were clicked: the staff positions follow.
  void OnStaffCheck();

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  BOOL OnApply() override;

private:
  // A spin arrow moved a position by the spin's change (the spins count down upwards).
  void OnPositionSpin(int& value, int delta);
  void ShowPositions();

  CQVX20Doc* m_pDoc = nullptr;
  // The positions as loaded, so an untouched one keeps its exact twips.
  int m_loadedTabTop = 0, m_loadedNotationTop = 0, m_loadedHeight = 0;
};
