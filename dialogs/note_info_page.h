#pragma once
// The note's information page: duration, MIDI note, time offset, velocity, alternate MIDI
// note, instrument, the two fingering marks and the notehead colour.
#include "platform/ui/property_sheet.h"

class CNote2;

class CNoteInfoPage : public CPropertyPage {
public:
  static constexpr UINT IDD = 202;
  enum : UINT {
    IDC_MIDI = 1098,
    IDC_LENGTH = 1099,
    IDC_OFFSET = 1100,
    IDC_VELOCITY = 1101,
    IDC_MIDI_ARROWS = 1021,  // 1021-1024, in the order of the edits
    IDC_ALTERNATE = 1102,
    IDC_INSTRUMENT = 1168,
    IDC_SHOW_LEFT = 1166,
    IDC_SHOW_RIGHT = 1167,
    IDC_LEFT_MARK = 1169,
    IDC_RIGHT_MARK = 1170,
    IDC_COLOR = 1000,
  };
  // The four number fields: edit, arrows, and the range both keep to.
  struct Field {
    UINT edit, arrows;
    int min, max;
  };
  static constexpr Field kFields[] = {{IDC_MIDI, 1021, 0, 127},
                                      {IDC_LENGTH, 1022, 0, 1024},
                                      {IDC_OFFSET, 1023, -127, 127},
                                      {IDC_VELOCITY, 1024, 0, 127}};
  // What a typed length may be (the note's own limits).
  static constexpr int kMaxTypedLength = 32000;

  CNoteInfoPage();
  // Loads the note's values at once.
  void SetNote(CNote2* note);

  // One arrow press of a field (0 MIDI, 1 length, 2 offset, 3 velocity): steps from the
  // value last loaded, stepped or applied.
  void Arrow(int field, bool up);

  int m_values[4] = {};  // MIDI, length, offset, velocity
  BOOL m_showLeft = FALSE, m_showRight = FALSE;
  CString m_leftMark, m_rightMark;
  COLORREF m_color = 0;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  BOOL OnApply() override;

private:
  CNote2* m_pNote = nullptr;
  int m_shown[4] = {};  // what the arrows step from
  CString m_loadedLeft, m_loadedRight;
  int m_leftState = 0, m_rightState = 0;
  int m_alternate = 0, m_instrument = 0;
  int m_loadedAlternate = 0, m_loadedInstrument = 0;
};
