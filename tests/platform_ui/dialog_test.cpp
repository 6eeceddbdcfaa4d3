/*
 * Builds dialogs from JSON templates and runs them without a user. A static hook is called during
 * the modal run and works the controls in the user's place, after the members' values have been
 * put into them. What the hook does decides how the run ends, and only an OK carries the control
 * values back into the members. The template loader is also tested alone, with good and malformed
 * input.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"

namespace {
constexpr const char* kTemplates = R"({
 "900": {"caption": "Sample", "font": ["MS Sans Serif", 8], "size": [200, 100], "styles": ["caption", "sysmenu"],
  "controls": [
   {"kind": "static", "id": 10, "rect": [8, 8, 100, 16], "text": "Hello"},
   {"kind": "check", "id": 11, "rect": [8, 30, 80, 10], "text": "&Check"},
   {"kind": "button", "id": 12, "rect": [8, 60, 50, 14], "text": "&More"},
   {"kind": "button", "id": 13, "rect": [60, 60, 50, 14], "text": "Hidden", "styles": ["hidden"]},
   {"kind": "defbutton", "id": 1, "rect": [140, 80, 50, 14], "text": "OK"}
  ]}
})";

class SampleDialog : public CDialog {
public:
  SampleDialog() : CDialog(900) {}
  BOOL m_check = TRUE;
  CString m_text = "From the member";
  int more = 0;

protected:
  BOOL OnInitDialog() override {
    OnCommand(12, [this] { ++more; });
    // The large step makes a press that wrongly got through visible: the count would be 101 and
    // not 1.
    OnCommand(13, [this] { more += 100; });
    return CDialog::OnInitDialog();
  }
  // One routine serves both directions: members to controls when the dialog starts, and controls
  // to members on OK.
  void DoDataExchange(CDataExchange& dx) override {
    DDX_Check(dx, 11, m_check);
    DDX_Text(dx, 10, m_text);
  }
};

class DialogTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(CResources::Get().LoadDialogs(kTemplates)); }
  // The hook is static and would otherwise run in the next test's dialogs.
  void TearDown() override { CDialog::s_modalHook = nullptr; }
};
}  // namespace

TEST(Resources, DialogTemplatesAndBadOnes) {
  CResources r;
  ASSERT_TRUE(r.LoadDialogs(kTemplates));
  const CDialogResource* d = r.GetDialog(900);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->caption, "Sample");
  EXPECT_EQ(d->cx, 200);
  EXPECT_TRUE(d->HasStyle("sysmenu"));
  ASSERT_EQ(d->items.size(), 5u);
  const CDialogItemResource* hidden = d->FindItem(13);
  ASSERT_NE(hidden, nullptr);
  EXPECT_TRUE(hidden->HasStyle("hidden"));
  EXPECT_EQ(hidden->x, 60);
  EXPECT_EQ(d->FindItem(99), nullptr);
  // In order: a size with one number, a rectangle with three, a control without a kind, a negative
  // id, and a key that is not a number.
  for (const char* bad : {
           R"({"901": {"size": [10]}})",
           R"({"901": {"size": [10, 10], "controls": [{"kind": "button", "rect": [1, 2, 3]}]}})",
           R"({"901": {"size": [10, 10], "controls": [{"rect": [1, 2, 3, 4]}]}})",
           R"({"901": {"size": [10, 10], "controls": [{"kind": "static", "id": -3, "rect": [1, 2, 3, 4]}]}})",
           R"({"x": {"size": [10, 10]}})",
       }) {
    EXPECT_FALSE(r.LoadDialogs(bad)) << bad;
    EXPECT_EQ(r.GetDialog(901), nullptr) << bad;
  }
}

TEST_F(DialogTest, ControlsSitAtTheirDialogUnitsAndExchangeData) {
  // Base units of 6 by 13 pixels: x * 6 / 4, y * 13 / 8.
  EXPECT_EQ(CDialog::MapDialogRect(8, 8, 100, 16), QRect(12, 13, 150, 26));
  // Fractions are dropped: 223 * 6 / 4 is 334.5 and gives 334, and 193 * 13 / 8 is 313.6 and gives
  // 313.
  EXPECT_EQ(CDialog::MapDialogRect(223, 193, 48, 14), QRect(334, 313, 72, 22));
  SampleDialog dlg;
  // The template's 200 by 100 units become 300 by 162, the height cut down from 162.5.
  EXPECT_EQ(dlg.size(), QSize(300, 162));
  EXPECT_EQ(dlg.windowTitle(), "Sample");
  ASSERT_NE(qobject_cast<QLabel*>(dlg.GetDlgItem(10)), nullptr);
  EXPECT_EQ(dlg.GetDlgItem(11)->geometry(), CDialog::MapDialogRect(8, 30, 80, 10));
  EXPECT_TRUE(qobject_cast<QPushButton*>(dlg.GetDlgItem(1))->isDefault());
  EXPECT_EQ(dlg.GetDlgItem(2), nullptr);

  CDialog::s_modalHook = [](CDialog& d) {
    EXPECT_EQ(qobject_cast<QLabel*>(d.GetDlgItem(10))->text(), "From the member");
    auto* box = qobject_cast<QCheckBox*>(d.GetDlgItem(11));
    EXPECT_TRUE(box->isChecked());
    box->setChecked(false);
    d.PressButton(12);
    d.PressButton(13);  // hidden: nothing happens
    d.PressButton(IDOK);
  };
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_check, FALSE);
  EXPECT_EQ(dlg.more, 1);
}

TEST_F(DialogTest, EscAndAnUnendedRunCancelWithoutTakingValues) {
  SampleDialog dlg;
  // The hook changes the box but returns without ending the dialog, which counts as Cancel, so the
  // member keeps its value.
  CDialog::s_modalHook = [](CDialog& d) { qobject_cast<QCheckBox*>(d.GetDlgItem(11))->setChecked(false); };
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.m_check, TRUE);
  CDialog::s_modalHook = [](CDialog& d) { d.reject(); };  // Esc and the close box
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.m_check, TRUE);
}
