#pragma once
// The "Tuning" page: the current track's tuning string by string (offsets in semitones
// from the standard tuning, with the note names), its name and tune-down, or one of the
// alternative tunings of "alt.tun".
#include <vector>

#include "model/theory/tuning.h"
#include "platform/ui/property_sheet.h"

class CQVX20Doc;

class CTuningPage : public CPropertyPage {
public:
  static constexpr UINT IDD = 286;
  enum : UINT { IDC_TUNEDOWN_SPIN = 1021, IDC_OFFSET1 = 1027, IDC_TUNINGS = 1033, IDC_TUNEDOWN = 1063,
                IDC_NAME = 1190, IDC_NOTE1 = 1203 };
  // The spins of strings 1 to 6.
  static constexpr UINT kStringSpins[CQVXTuning::kStandardStringCount] = {1022, 1023, 1024, 1025, 1026, 1034};
  static constexpr int kMaxOffset = 12, kMinTunedown = -24, kMaxTunedown = 12;
  static constexpr const char* kCannotLoad = "The file 'alt.tun' could not be loaded.";

  CTuningPage();
  void SetDocument(CQVX20Doc* doc) { m_pDoc = doc; }

  // The page's tuning (the track's, once shown) and the file's tunings.
  CQVXTuning m_tuning;
  std::vector<CQVXTuning> m_alternatives;
  CString m_name;
  CString m_tunedown;

  // Picks list entry index as the user does.
  void OnSelectTuning();

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  BOOL OnApply() override;

private:
  // Offsets, spins and note names of the page's tuning; strings it does not have are
  // blank and disabled.
  void ShowTuning();
  // Strings the page edits: the tuning's, at most six.
  int EditedStrings() const;

  CQVX20Doc* m_pDoc = nullptr;
};
