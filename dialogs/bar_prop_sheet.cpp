/*
 * Edits one bar through two pages held by a property sheet. SetBar has to run before the dialog
 * opens, because it stores the bar and copies its barline types and time signature into the pages.
 * The pages then work on their own members and controls, finding the bar through their sheet. Only
 * their OnApply methods write to it, so changes that are not applied leave the bar as it was.
 */
#include "dialogs/bar_prop_sheet.h"

#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <memory>

#include "dialogs/edit_dialog_art.h"
#include "model/bar_info.h"
#include "model/symbols/bracket_graphic.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/resources.h"

namespace {
constexpr int kRepeat = static_cast<int>(BarlineKind::Repeat);
// Both icon lists are indexed by barline type, and the button ids count up in the same order, so a
// type, its icon and its button must stay in step.
constexpr int kLeftIcons[] = {201, 203, 204};
constexpr int kRightIcons[] = {205, 206, 207, 208};
constexpr int kBracketType = static_cast<int>(SymbolType::Bracket);
constexpr int kBracketY = -20;
constexpr int kBracketHeight = 10;

// The exponent of the smallest power of two (2..32) not below a denominator.
int ExponentOf(int denominator) {
  // The search starts at 1 and stops at kMaxExponent, so 1 and 2 both give 1, 8 gives 3, 6 is
  // rounded up to 3, and anything above 32 gives 5.
  int e = 1;
  while ((1 << e) < denominator && e < CTimeSigPPage::kMaxExponent) ++e;
  return e;
}

// The bar of the sheet a page is on.
CBarInfo2* SheetBar(const CPropertyPage& page) {
  // A page without a sheet, or on another kind of sheet, gives null here just as a sheet without a
  // bar does, so callers test the result.
  auto* sheet = dynamic_cast<CBarPropSheet*>(page.GetSheet());
  return sheet ? sheet->GetBar() : nullptr;
}
}  // namespace

// ---- Barlines ----

CBarlinesPPage::CBarlinesPPage() : CPropertyPage(IDD) {}

// Bit n - 1 of the mask stands for ending n: mask 5 has bits 0 and 2 set and gives "1, 3". Bits
// above the sixth are ignored.
CString CBarlinesPPage::EndingsLabel(int mask) {
  CString label;
  for (int n = 1; n <= kEndings; ++n) {
    if (!(mask & (1 << (n - 1)))) continue;
    label += label.empty() ? CString::Formatted("%d", n) : CString::Formatted(", %d", n);
  }
  return label;
}

// Fills the controls from the bar and the members set by SetBar, and still works with no bar by
// falling back to defaults.
BOOL CBarlinesPPage::OnInitDialog() {
  CBarInfo2* bar = SheetBar(*this);
  for (int t = 0; t < 3; ++t) SetButtonIcon(*this, IDC_LEFT_PLAIN + t, EditDialogArt::BarlineIcon(kLeftIcons[t]));
  for (int t = 0; t < 4; ++t) SetButtonIcon(*this, IDC_RIGHT_PLAIN + t, EditDialogArt::BarlineIcon(kRightIcons[t]));
  SetButtonIcon(*this, IDC_ENDINGS_SWITCH, EditDialogArt::BarlineIcon(252));
  MakeButtonGroup(*this, {IDC_LEFT_PLAIN, IDC_LEFT_PLAIN + 1, IDC_LEFT_PLAIN + 2});
  MakeButtonGroup(*this, {IDC_RIGHT_PLAIN, IDC_RIGHT_PLAIN + 1, IDC_RIGHT_PLAIN + 2, IDC_RIGHT_PLAIN + 3});

  m_times = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_TIMES_SPIN));
  m_return = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_RETURN_SPIN));
  // Without a bar or its context the return spin is limited to bar 1.
  const int barCount = bar && bar->GetContext() ? bar->GetContext()->GetBarCount() : 1;
  for (auto [spin, edit] : {std::pair{m_times, IDC_TIMES}, std::pair{m_return, IDC_RETURN}}) {
    if (!spin) continue;
    spin->SetBuddyInteger(true);
    spin->SetThousands(false);
    spin->SetBuddy(GetDlgItem(edit));
    if (auto* number = qobject_cast<QLineEdit*>(GetDlgItem(edit))) number->setAlignment(Qt::AlignCenter);
  }
  // The page shows how often the passage is played, which is one more than the repeat count the
  // bar stores, so the lowest choice of 2 is stored as 1.
  if (m_times) m_times->SetRange(2, 100);
  if (m_return) {
    m_return->SetRange(1, std::max(barCount, 1));
    // The bar keeps a zero-based index while the page counts from 1: index 4 shows as 5.
    m_return->SetPos(bar ? bar->GetReturnToBar() + 1 : 1);
  }
  EnableDlgItem(*this, IDC_RETURN, m_rightType == kRepeat);
  EnableDlgItem(*this, IDC_TIMES, m_rightType == kRepeat);

  // A left type above 2 has no button, so none is checked and the value stays in m_leftType until
  // the user picks another.
  if (m_leftType <= 2) CheckDlgButton(*this, IDC_LEFT_PLAIN + m_leftType, true);
  // A right type without a button becomes 0 before it is used as an offset from the first button's
  // id.
  if (m_rightType > 3) m_rightType = 0;
  CheckDlgButton(*this, IDC_RIGHT_PLAIN + m_rightType, true);

  m_endings = bar ? static_cast<std::uint8_t>(bar->GetEndings()) : 0;
  m_endingsOn = m_endings != 0;
  CheckDlgButton(*this, IDC_ENDINGS_SWITCH, m_endingsOn);
  ShowEndingsSwitch();
  // A bar with endings but no bracket yet shows the label its endings make.
  auto* bracket = bar ? dynamic_cast<CBracketGraphic*>(bar->FindSymbol(kBracketType)) : nullptr;
  // The text of an existing bracket is preferred to one built from the mask, so wording of its own
  // shows unchanged until an ending is toggled.
  m_label = bracket ? bracket->GetLabel() : EndingsLabel(m_endings);
  if (m_times) m_times->SetPos(bar ? bar->GetRepeatCount() + 1 : 2);
  for (int n = 1; n <= kEndings; ++n) CheckDlgButton(*this, IDC_ENDING_FIRST + n - 1, m_endings & (1 << (n - 1)));

  // The handlers are connected after the controls have been filled, so the filling above cannot
  // run them and mark the page as modified.
  for (int t = 0; t < 3; ++t)
    OnControlChange(GetDlgItem(IDC_LEFT_PLAIN + t), [this, t] {
      m_leftType = static_cast<std::uint8_t>(t);
      SetModified();
    });
  for (int t = 0; t < 4; ++t) OnControlChange(GetDlgItem(IDC_RIGHT_PLAIN + t), [this, t] { OnRight(t); });
  OnControlChange(GetDlgItem(IDC_ENDINGS_SWITCH), [this] {
    ShowEndingsSwitch();
    SetModified();
  });
  for (int n = 1; n <= kEndings; ++n)
    OnControlChange(GetDlgItem(IDC_ENDING_FIRST + n - 1), [this, n] { OnEnding(n); });
  for (CSpinButtonCtrl* spin : {m_times, m_return})
    if (spin) spin->m_onChanged = [this](int) { SetModified(); };
  // Sends m_label and m_endingsOn to their controls through DoDataExchange, so both must be
  // settled by now.
  UpdateData(false);
  return TRUE;
}

void CBarlinesPPage::DoDataExchange(CDataExchange& dx) {
  DDX_Check(dx, IDC_ENDINGS_SWITCH, m_endingsOn);
  // The label is the page's own (the edit is read-only), so a longer one from a file is
  // kept rather than refused.
  DDX_Text(dx, IDC_ENDINGS_LABEL, m_label);
}

// Picking the repeat also proposes where to return: the bar given by FindRepeatStart, shown one
// higher than its index. Other types only disable the two edits.
void CBarlinesPPage::OnRight(int type) {
  m_rightType = static_cast<std::uint8_t>(type);
  const bool repeat = type == kRepeat;
  EnableDlgItem(*this, IDC_RETURN, repeat);
  EnableDlgItem(*this, IDC_TIMES, repeat);
  if (repeat && m_return)
    if (CBarInfo2* bar = SheetBar(*this)) m_return->SetPos(bar->FindRepeatStart()->GetIndex() + 1);
  SetModified();
}

// Takes the state from the check box and not from m_endingsOn, so the box must be set before this
// is called.
void CBarlinesPPage::ShowEndingsSwitch() {
  m_endingsOn = IsDlgButtonChecked(*this, IDC_ENDINGS_SWITCH);
  for (int n = 0; n < kEndings; ++n) EnableDlgItem(*this, IDC_ENDING_FIRST + n, m_endingsOn);
  EnableDlgItem(*this, IDC_ENDINGS_LABEL, m_endingsOn);
}

// Flips the bit without reading the check box, which relies on mask and boxes starting out equal
// and on one call per change. With mask 1, toggling ending 3 gives 1 ^ 4 = 5 and the label "1, 3".
// The rebuilt label replaces any text loaded from a bracket.
void CBarlinesPPage::OnEnding(int n) {
  m_endings ^= static_cast<std::uint8_t>(1 << (n - 1));
  m_label = EndingsLabel(m_endings);
  SetWindowText(GetDlgItem(IDC_ENDINGS_LABEL), m_label);
  SetModified();
}

BOOL CBarlinesPPage::OnApply() {
  CBarInfo2* bar = SheetBar(*this);
  if (!bar) return CPropertyPage::OnApply();
  // Both types share one value, the left in the low four bits and the right in the next four: left
  // 1 and right 2 give 1 | 32 = 33.
  bar->SetBarlines((m_leftType & 15u) | ((m_rightType & 15u) << 4));
  if (m_rightType == kRepeat) {
    // Undoes the offset added for display; if the spin is missing, the default of 2 plays stores a
    // count of 1.
    bar->SetRepeatCount((m_times ? m_times->GetPos() : 2) - 1);
    const int back = (m_return ? m_return->GetPos() : 1) - 1;
    bar->SetReturnToBar(back > 0 ? back : 0);
  } else {
    // Count and return bar belong to a repeat, so any other right barline clears what an earlier
    // one left.
    bar->SetRepeatCount(0);
    bar->SetReturnToBar(0);
  }
  bar->SetEndings(m_endings);
  if (m_endings != 0) {
    if (auto* bracket = dynamic_cast<CBracketGraphic*>(bar->FindSymbol(kBracketType))) {
      bracket->SetLabel(m_label);
    } else {
      // The bracket is fully set up before it is added, because the move hands it to AddSymbol and
      // leaves this pointer empty. It starts as wide as the bar is long.
      auto made = std::make_unique<CBracketGraphic>();
      made->SetOwner(bar);
      made->SetDocument(bar->GetDocument());
      made->SetPosition(0, kBracketY, FALSE);
      made->SetSize(CSize(bar->GetLength(), kBracketHeight));
      made->SetLabel(m_label);
      bar->AddSymbol(std::move(made));
    }
  }
  return CPropertyPage::OnApply();
}

// ---- Time signature ----

CTimeSigPPage::CTimeSigPPage() : CPropertyPage(IDD) {}

BOOL CTimeSigPPage::OnInitDialog() {
  if (CBarInfo2* bar = SheetBar(*this)) bar->GetTimeSignature(&m_numerator, &m_denominator);
  m_numSpin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_NUM_SPIN));
  m_expSpin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_EXP_SPIN));
  if (m_numSpin) {
    m_numSpin->SetRange(1, kMaxNumerator);
    m_numSpin->m_onChanged = [this](int pos) {
      SetSignature(pos, m_denominator);
      SetModified();
    };
  }
  if (m_expSpin) {
    m_expSpin->SetRange(1, kMaxExponent);
    m_expSpin->m_onChanged = [this](int pos) {
      // The spin counts exponents, so position 3 means a denominator of 1 << 3 = 8.
      SetSignature(m_numerator, 1 << pos);
      SetModified();
    };
  }
  for (const Preset& p : kPresets) {
    SetButtonIcon(*this, p.id, EditDialogArt::TimeSignatureIcon(p.numerator, p.denominator));
    OnCommand(p.id, [this, p] {
      SetSignature(p.numerator, p.denominator);
      SetModified();
    });
  }
  QFont big("Times New Roman");
  big.setPixelSize(64);
  for (UINT id : {IDC_NUMERATOR, IDC_DENOMINATOR})
    if (auto* label = qobject_cast<QLabel*>(GetDlgItem(id))) {
      label->setFont(big);
      label->setAlignment(Qt::AlignCenter);
    }
  OnControlChange(GetDlgItem(IDC_SHOW), [this] {
    m_show = IsDlgButtonChecked(*this, IDC_SHOW);
    SetModified();
  });
  SetSignature(m_numerator, m_denominator);
  UpdateData(false);
  return TRUE;
}

// The spins, the presets and the first display all come through here, which keeps members, spin
// positions and the two large numbers in agreement.
void CTimeSigPPage::SetSignature(int numerator, int denominator) {
  m_numerator = numerator;
  m_denominator = denominator;
  // The arrows step from what is shown, whatever set it.
  if (m_numSpin) m_numSpin->SetPos(numerator);
  if (m_expSpin) m_expSpin->SetPos(ExponentOf(denominator));
  SetWindowText(GetDlgItem(IDC_NUMERATOR), CString::Formatted("%d", numerator));
  SetWindowText(GetDlgItem(IDC_DENOMINATOR), CString::Formatted("%d", denominator));
}

void CTimeSigPPage::DoDataExchange(CDataExchange& dx) { DDX_Check(dx, IDC_SHOW, m_show); }

BOOL CTimeSigPPage::OnApply() {
  CBarInfo2* bar = SheetBar(*this);
  if (!bar) return CPropertyPage::OnApply();
  // Compares with what the bar holds now, not with what it held when the page opened.
  int numerator = 0, denominator = 0;
  const BOOL shown = bar->GetTimeSignature(&numerator, &denominator);
  // Setting the signature resets the bar's length and width, so an unchanged one is left
  // alone: bars keep lengths of their own.
  const bool changed = numerator != m_numerator || denominator != m_denominator;
  if (changed) bar->SetTimeSignature(m_numerator, m_denominator);
  // Runs after the signature is set, so the page's choice has the last word on visibility. BOOL is
  // an integer, hence the comparison with 0 on both sides before the flags are compared.
  if (changed || (shown != 0) != (m_show != 0)) bar->ShowTimeSignature(m_show);
  return CPropertyPage::OnApply();
}

// ---- Sheet ----

CBarPropSheet::CBarPropSheet(QWidget* parent) : CBarPropSheet(IDS_PROPSHT_CAPTION, parent, 0) {}

CBarPropSheet::CBarPropSheet(UINT captionId, QWidget* parent, UINT selectPage)
    : CBarPropSheet(AfxLoadString(captionId), parent, selectPage) {}

CBarPropSheet::CBarPropSheet(const CString& caption, QWidget* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage) {
  // The pages are members and are built only after the base class, so they are added in the body.
  // Barlines comes first and the time signature second.
  AddPage(&m_barlines);
  AddPage(&m_timeSig);
}

// The sheet keeps a plain pointer, so the bar must stay alive while the sheet uses it. A null bar
// leaves the pages' values as they were.
void CBarPropSheet::SetBar(CBarInfo2* bar) {
  m_pBar = bar;
  if (!bar) return;
  m_barlines.m_leftType = static_cast<std::uint8_t>(bar->GetLeftBarline());
  m_barlines.m_rightType = static_cast<std::uint8_t>(bar->GetRightBarline());
  // One call fills both numbers, and its result says whether the signature is shown.
  m_timeSig.m_show = bar->GetTimeSignature(&m_timeSig.m_numerator, &m_timeSig.m_denominator);
}
