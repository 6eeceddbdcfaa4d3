#pragma once
// The "Instrument" page: the current track's MIDI program, chosen by its name from
// "General.ins".
#include <vector>

#include "platform/ui/property_sheet.h"

class CQVX20Doc;

class CInstrumentPage : public CPropertyPage {
public:
  static constexpr UINT IDD = 245;
  enum : UINT { IDC_PROGRAMS = 1172 };

  CInstrumentPage();
  void SetDocument(CQVX20Doc* doc) { m_pDoc = doc; }

protected:
  BOOL OnInitDialog() override;
  BOOL OnApply() override;

private:
  CQVX20Doc* m_pDoc = nullptr;
};
