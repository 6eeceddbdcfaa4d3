/*
 * Runs CPropertySheet without a user at the screen. Each sheet test puts a lambda in the static
 * s_modalHook; it gets the sheet while DoModal is under way and plays the user by typing,
 * switching pages and pressing buttons. The pages are built from the JSON templates loaded in
 * SetUp, and CountingPage counts the calls that reach it, so the checks can tell which pages were
 * made, applied or reset. The last test drives a spin button and needs no sheet.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <memory>

#include "platform/core/msgbox.h"
#include "platform/ui/dialog_controls.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/resources.h"

namespace {
constexpr const char* kTemplates = R"({
 "950": {"caption": "First", "size": [120, 60], "controls": [
   {"kind": "edit", "id": 10, "rect": [4, 4, 60, 12]},
   {"kind": "spin", "id": 11, "rect": [64, 4, 10, 12]},
   {"kind": "combo", "id": 12, "rect": [4, 20, 60, 12], "entries": ["a", "b"]},
   {"kind": "list", "id": 13, "rect": [4, 36, 60, 20], "entries": ["x", "y", "z"]}]},
 "951": {"caption": "Second", "size": [120, 60], "controls": [
   {"kind": "edit", "id": 10, "rect": [4, 4, 60, 12]}]}
})";

// Counts its steps and keeps an integer 0..99 in edit 10.
class CountingPage : public CPropertyPage {
public:
  explicit CountingPage(UINT id) : CPropertyPage(id) {}
  int inits = 0, applies = 0, resets = 0, value = 5;

protected:
  BOOL OnInitDialog() override {
    ++inits;
    OnControlChange(GetDlgItem(10), [this] { SetModified(); });
    return CPropertyPage::OnInitDialog();
  }
  void DoDataExchange(CDataExchange& dx) override {
    // The order counts: on saving, DDX_Text turns the text into value and the range check then
    // looks at that new number. A typed 100 converts well and fails only in the second step.
    DDX_Text(dx, 10, value);
    DDV_MinMaxInt(dx, 10, value, 0, 99);
  }
  BOOL OnApply() override {
    ++applies;
    return CPropertyPage::OnApply();
  }
  void OnReset() override { ++resets; }
};

class PropertySheetTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(CResources::Get().LoadDialogs(kTemplates)); }
  // The hook is static and can hold references to a test's locals, so it must not outlive the
  // test.
  void TearDown() override { CPropertySheet::s_modalHook = nullptr; }
  static void Type(CPropertyPage& page, const char* text) {
    auto* e = qobject_cast<QLineEdit*>(page.GetDlgItem(10));
    // setText alone does not emit textEdited, which Qt keeps for edits by the user, so the signal
    // is sent by hand. Edit 10 must exist by now, as the cast's result is used unchecked.
    e->setText(text);
    emit e->textEdited(text);
  }
  CCapturingMessageBox boxes;
};
}  // namespace

TEST_F(PropertySheetTest, PagesAreMadeWhenShownAndOnlyShownPagesApply) {
  CountingPage first(950), second(951);
  CPropertySheet sheet("Sheet");
  sheet.AddPage(&first);
  sheet.AddPage(&second);
  CPropertySheet::s_modalHook = [&](CPropertySheet& s) {
    EXPECT_EQ(first.inits, 1);
    EXPECT_EQ(second.inits, 0);
    EXPECT_EQ(first.GetTitle(), "First");
    EXPECT_FALSE(s.IsApplyEnabled());
    EXPECT_FALSE(s.IsHelpShown());
    Type(first, "7");
    EXPECT_TRUE(s.IsApplyEnabled());
    s.PressButton(ID_APPLY_NOW);
    EXPECT_EQ(first.applies, 1);
    EXPECT_EQ(first.value, 7);
    EXPECT_FALSE(s.IsApplyEnabled());
    s.PressButton(IDOK);
  };
  EXPECT_EQ(sheet.DoModal(), IDOK);
  // One call from Apply and one from OK, although nothing was changed between the two.
  EXPECT_EQ(first.applies, 2);
  EXPECT_EQ(second.applies, 0);
  EXPECT_EQ(second.inits, 0);
}

TEST_F(PropertySheetTest, AnInvalidValueKeepsItsPageAndCancelResetsShownPages) {
  CountingPage first(950), second(951);
  CPropertySheet sheet("Sheet", nullptr, 1);
  sheet.AddPage(&first);
  sheet.AddPage(&second);
  CPropertySheet::s_modalHook = [&](CPropertySheet& s) {
    EXPECT_EQ(s.GetActiveIndex(), 1);
    Type(second, "100");
    EXPECT_FALSE(s.SetActivePage(0));
    s.PressButton(IDOK);
    EXPECT_EQ(s.GetActiveIndex(), 1);
    // 100 was refused twice, once on leaving the page and once on OK, with one box each time.
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, "Please enter an integer between 0 and 99.");
    // 1 is in range, so the switch succeeds and both pages have been shown by the time Cancel
    // resets them.
    Type(second, "1");
    EXPECT_TRUE(s.SetActivePage(0));
    s.PressButton(IDCANCEL);
  };
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(first.applies + second.applies, 0);
  EXPECT_EQ(first.resets, 1);
  EXPECT_EQ(second.resets, 1);
}

TEST_F(PropertySheetTest, EnterAndEscInAPageAreTheSheetsOkAndCancel) {
  CountingPage page(950);
  CPropertySheet sheet;
  sheet.AddPage(&page);
  for (const auto& [key, result] : {std::pair{Qt::Key_Escape, IDCANCEL}, std::pair{Qt::Key_Return, IDOK}}) {
    // The init capture copies key, as a lambda cannot capture a structured binding before C++20.
    // Escape runs first on the same sheet and applies nothing, so the one apply counted below
    // comes from Return.
    CPropertySheet::s_modalHook = [&page, key = key](CPropertySheet&) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(page.GetDlgItem(10), &press);
    };
    EXPECT_EQ(sheet.DoModal(), result) << key;
  }
  EXPECT_EQ(page.applies, 1);
}

TEST_F(PropertySheetTest, PagesMayDieBeforeOrAfterTheSheet) {
  CPropertySheet::s_modalHook = [](CPropertySheet& s) { s.SetActivePage(1); };
  auto before = std::make_unique<CountingPage>(950);
  {
    CPropertySheet sheet;
    CountingPage after(951);  // dies first, while still in the sheet's tabs
    sheet.AddPage(before.get());
    sheet.AddPage(&after);
    sheet.DoModal();
  }
  // A Qt parent deletes its children, so the sheet must have let go of this page, which the
  // unique_ptr owns.
  EXPECT_EQ(before->parentWidget(), nullptr);
  EXPECT_EQ(before->GetSheet(), nullptr);
  before.reset();
}

TEST_F(PropertySheetTest, IntegerTextsAndListControls) {
  CountingPage page(950);
  CPropertySheet sheet;
  sheet.AddPage(&page);
  CPropertySheet::s_modalHook = [&](CPropertySheet&) {
    const struct {
      const char* text;
      bool ok;
      int value;
    } cases[] = {{"12", true, 12}, {" -3 ", true, -3}, {"+4", true, 4}, {"1x", false, 0}, {"", false, 0},
                 {"-", false, 0},  {"99999999999", false, 0}, {"2147483647", true, 2147483647}};
    for (const auto& c : cases) {
      boxes.shown.clear();
      SetWindowText(page.GetDlgItem(10), c.text);
      int v = 0;
      // true reads from the control into v. A new object each time keeps one case's failure out of
      // the next.
      CDataExchange dx{&page, true};
      DDX_Text(dx, 10, v);
      EXPECT_EQ(!dx.m_bFail, c.ok) << c.text;
      if (c.ok) EXPECT_EQ(v, c.value) << c.text;
      else EXPECT_EQ(boxes.shown.at(0).text, "Please enter an integer.") << c.text;
    }
    QWidget* combo = page.GetDlgItem(12);
    QWidget* list = page.GetDlgItem(13);
    EXPECT_EQ(GetCount(combo), 2);
    EXPECT_EQ(GetCurSel(combo), -1);
    EXPECT_EQ(GetCurSel(list), -1);
    SetCurSel(list, 2);
    SetItemData(list, 2, 42);
    EXPECT_EQ(GetCurSel(list), 2);
    EXPECT_EQ(GetItemData(list, 2), 42);
    EXPECT_EQ(GetItemText(list, 2), "z");
    // An index past the end clears the selection instead of leaving 2 selected.
    SetCurSel(list, 9);
    EXPECT_EQ(GetCurSel(list), -1);
  };
  sheet.DoModal();
}

TEST(SpinButton, TheUpArrowMovesTowardsTheUpperEnd) {
  QLineEdit buddy;
  CSpinButtonCtrl spin;
  spin.SetBuddy(&buddy);
  spin.SetBuddyInteger(true);
  std::vector<int> deltas;
  spin.m_onDeltaPos = [&](int, int d) {
    deltas.push_back(d);
    return true;
  };
  // The default range runs from 100 down to 0: up counts down.
  spin.SetPos(50);
  // The upper end is 0 here, so the step is -1 and 50 becomes 49.
  spin.Click(true);
  EXPECT_EQ(spin.GetPos(), 49);
  spin.SetRange(0, 2000);
  spin.SetPos(1999);
  spin.Click(true);
  // The first click reaches 2000 and this one stays there, yet its step of 1 is still reported:
  // hence the three deltas below.
  spin.Click(true);
  EXPECT_EQ(spin.GetPos(), 2000);
  EXPECT_EQ(buddy.text(), "2,000");
  spin.SetThousands(false);
  spin.SetPos(1500);
  EXPECT_EQ(buddy.text(), "1500");
  EXPECT_EQ(deltas, (std::vector<int>{-1, 1, 1}));
  // A refused move leaves the position.
  spin.m_onDeltaPos = [](int, int) { return false; };
  spin.Click(false);
  EXPECT_EQ(spin.GetPos(), 1500);
}
