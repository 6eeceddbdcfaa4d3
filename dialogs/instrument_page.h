#pragma once
// The "Instrument" page: the current track's MIDI program, chosen by its name from
// "General.ins".
#include <functional>
#include <vector>

#include "platform/ui/property_sheet.h"

class CQVX20Doc;

class CInstrumentPage : public CPropertyPage {
public:
  static constexpr UINT IDD = 245;
  enum : UINT { IDC_PROGRAMS = 1172 };
  static constexpr const char* kHelpTopic = "html/instrument_page.htm";

  CInstrumentPage();
  void SetDocument(CQVX20Doc* doc) { m_pDoc = doc; }

  bool HasHelp() const override { return true; }
  // The page's topic of the program's help file.
  void OnHelp() override;
  // Tests: told the topic in place of the help window.
  static inline std::function<void(const CString& topic)> s_helpHook;

protected:
  BOOL OnInitDialog() override;
  BOOL OnApply() override;

private:
  CQVX20Doc* m_pDoc = nullptr;
};
