#pragma once
// The bar's property sheet: its barlines, the repeat that ends at it, its endings with the
// bracket label, and its time signature. Pages write into the bar only when applied.
#include <cstdint>

#include "platform/ui/dialog_controls.h"
#include "platform/ui/property_sheet.h"

class CBarInfo2;

class CBarlinesPPage : public CPropertyPage {
public:
  static constexpr UINT IDD = 201;
  enum : UINT {
    IDC_LEFT_PLAIN = 1084,   // 1084-1086: left types 0-2
    IDC_RIGHT_PLAIN = 1087,  // 1087-1090: right types 0-3
    IDC_RIGHT_REPEAT = 1089,
    IDC_ENDINGS_SWITCH = 1193,
    IDC_ENDINGS_LABEL = 1077,
    IDC_ENDING_FIRST = 1166,  // 1166-1171: endings 1-6
    IDC_TIMES = 1083,
    IDC_TIMES_SPIN = 1022,
    IDC_RETURN = 1082,
    IDC_RETURN_SPIN = 1021,
  };
  static constexpr int kEndings = 6;
  static constexpr int kMaxLabel = 20;

  CBarlinesPPage();

  // "1, 3" for endings 1 and 3; "" for none.
  static CString EndingsLabel(int mask);

  std::uint8_t m_leftType = 0;
  std::uint8_t m_rightType = 0;
  std::uint8_t m_endings = 0;
  BOOL m_endingsOn = FALSE;
  CString m_label;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  BOOL OnApply() override;

private:
  void OnRight(int type);
  void ShowEndingsSwitch();
  void OnEnding(int n);
  CSpinButtonCtrl* m_times = nullptr;
  CSpinButtonCtrl* m_return = nullptr;
};

class CTimeSigPPage : public CPropertyPage {
public:
  static constexpr UINT IDD = 107;
  enum : UINT { IDC_NUMERATOR = 1194, IDC_DENOMINATOR = 1195, IDC_NUM_SPIN = 1095, IDC_EXP_SPIN = 1096, IDC_SHOW = 1094 };
  static constexpr int kMaxNumerator = 32;
  static constexpr int kMaxExponent = 5;

  CTimeSigPPage();

  // The preset buttons and their signatures.
  struct Preset {
    UINT id;
    int numerator, denominator;
  };
  static constexpr Preset kPresets[] = {{1086, 3, 4}, {1085, 4, 4}, {1087, 5, 4}, {1091, 3, 8},
                                        {1088, 6, 8}, {1089, 9, 8}, {1090, 12, 8}};

  int m_numerator = 4;
  int m_denominator = 4;
  BOOL m_show = FALSE;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  BOOL OnApply() override;

private:
  void SetSignature(int numerator, int denominator);
  CSpinButtonCtrl* m_numSpin = nullptr;
  CSpinButtonCtrl* m_expSpin = nullptr;
};

class CBarPropSheet : public CPropertySheet {
public:
  static constexpr UINT IDS_PROPSHT_CAPTION = 110;

  // Caption "Property Sheet", the Barlines page first.
  explicit CBarPropSheet(QWidget* parent = nullptr);
  CBarPropSheet(UINT captionId, QWidget* parent, UINT selectPage);
  CBarPropSheet(const CString& caption, QWidget* parent, UINT selectPage);

  // Before DoModal: the bar both pages edit and apply to.
  void SetBar(CBarInfo2* bar);
  CBarInfo2* GetBar() const { return m_pBar; }

  CBarlinesPPage m_barlines;
  CTimeSigPPage m_timeSig;

private:
  CBarInfo2* m_pBar = nullptr;
};
