/*
 * Plays a user in the bar property sheet, with its barlines page and its time signature page, and
 * checks what reaches the bar. Run opens the sheet modally on a bar and hands it to a callback,
 * which presses buttons and ends with OK or Cancel. The tests then read the bar's barline, ending,
 * repeat, signature and length values and the bracket symbol drawn for the endings.
 */
#include <QLabel>
#include <QLineEdit>

#include "dialog_fixture.h"
#include "dialogs/bar_prop_sheet.h"
#include "model/bar_info.h"
#include "model/symbols/bracket_graphic.h"
#include "platform/ui/dialog_buttons.h"

namespace {
using Page = CBarlinesPPage;
using TS = CTimeSigPPage;

class BarSheetTest : public DialogTest {
protected:
  // Runs the sheet on a bar, opened on a page; play gets the sheet with that page shown.
  int Run(CBarInfo2& bar, int page, std::function<void(CBarPropSheet&)> play) {
    CBarPropSheet sheet("Change Bar Information", nullptr, static_cast<UINT>(page));
    sheet.SetBar(&bar);
    // The hook is called while the sheet is modal. It refers to the locals of Run, which live
    // until DoModal returns, and the next Run replaces it.
    CPropertySheet::s_modalHook = [&](CPropertySheet&) { play(sheet); };
    return sheet.DoModal();
  }
  static CSpinButtonCtrl* Spin(CDialog& d, UINT id) { return dynamic_cast<CSpinButtonCtrl*>(d.GetDlgItem(id)); }
};

TEST_F(BarSheetTest, EndingsMakeTheLabelTheByteAndOneBracket) {
  struct Case {
    std::vector<int> endings;
    const char* label;
    int mask;
  };
  // Ending n is bit n - 1 of the mask: endings 1 and 3 give 1 + 4 = 5, and all six give 63.
  for (const Case& c : {Case{{1, 3}, "1, 3", 5}, Case{{}, "", 0}, Case{{1, 2, 3, 4, 5, 6}, "1, 2, 3, 4, 5, 6", 63}}) {
    CQVX20Doc song;
    ASSERT_TRUE(song.OnNewDocument());
    CBarInfo2& bar = *song.GetBars()[0];
    EXPECT_EQ(Run(bar, 0, [&](CBarPropSheet& s) {
                // The ending buttons are disabled while this switch is off, so it has to be
                // pressed first.
                s.m_barlines.PressButton(Page::IDC_ENDINGS_SWITCH);
                for (int n : c.endings) s.m_barlines.PressButton(Page::IDC_ENDING_FIRST + n - 1);
                EXPECT_EQ(Text(s.m_barlines, Page::IDC_ENDINGS_LABEL), c.label);
                s.PressButton(IDOK);
              }),
              IDOK);
    EXPECT_EQ(bar.GetEndings(), c.mask);
    auto* bracket = dynamic_cast<CBracketGraphic*>(bar.FindSymbol(19));
    // Switching endings on without choosing one gives mask 0, and then no bracket may be added.
    ASSERT_EQ(bracket != nullptr, c.mask != 0) << c.label;
    if (!bracket) continue;
    EXPECT_EQ(bracket->GetLabel(), c.label);
    CPoint at = bracket->GetPosition(FALSE);
    EXPECT_EQ(at, CPoint(0, -20));
    // The bracket spans the whole bar. Its position just above, (0, -20), is relative to the bar
    // that owns it.
    EXPECT_EQ(bracket->GetSize(), CSize(bar.GetLength(), 10));
    EXPECT_EQ(bracket->GetOwner(), &bar);
  }
}

TEST_F(BarSheetTest, AnExistingBracketIsRelabelledOrLeftAlone) {
  auto made = std::make_unique<CBracketGraphic>();
  made->SetLabel("old");
  CBracketGraphic* bracket = static_cast<CBracketGraphic*>(Bar(0).AddSymbol(std::move(made)));
  // Mask 2 is ending 2 alone. Pressing ending 1 below makes it 3, hence the new label "1, 2".
  Bar(0).SetEndings(2);
  // Opened, the label comes from the bracket; switching the endings off still writes them.
  Run(Bar(0), 0, [&](CBarPropSheet& s) {
    EXPECT_EQ(Text(s.m_barlines, Page::IDC_ENDINGS_LABEL), "old");
    EXPECT_TRUE(s.m_barlines.GetDlgItem(Page::IDC_ENDING_FIRST)->isEnabled());
    s.m_barlines.PressButton(Page::IDC_ENDING_FIRST);
    s.m_barlines.PressButton(Page::IDC_ENDINGS_SWITCH);
    EXPECT_FALSE(s.m_barlines.GetDlgItem(Page::IDC_ENDING_FIRST)->isEnabled());
    s.PressButton(IDOK);
  });
  // Switching off disables the buttons but does not clear the choice, so the mask written is 3 and
  // not 0.
  EXPECT_EQ(Bar(0).GetEndings(), 3);
  EXPECT_EQ(bracket->GetLabel(), "1, 2");
  // Still one symbol: the existing bracket was given the new label and no second one was added.
  EXPECT_EQ(Bar(0).GetSymbols().GetCount(), 1);
  // A mask of 0 leaves the bracket as it is.
  Run(Bar(0), 0, [&](CBarPropSheet& s) {
    // The buttons toggle, and both endings are on from the first run, so these two presses bring
    // the mask to 0.
    s.m_barlines.PressButton(Page::IDC_ENDING_FIRST);
    s.m_barlines.PressButton(Page::IDC_ENDING_FIRST + 1);
    s.PressButton(IDOK);
  });
  EXPECT_EQ(Bar(0).GetEndings(), 0);
  EXPECT_EQ(bracket->GetLabel(), "1, 2");
}

TEST_F(BarSheetTest, ALongLabelFromAFileIsKept) {
  auto made = std::make_unique<CBracketGraphic>();
  made->SetLabel("first and second time only");
  auto* bracket = static_cast<CBracketGraphic*>(Bar(0).AddSymbol(std::move(made)));
  Bar(0).SetEndings(3);
  EXPECT_EQ(Run(Bar(0), 0, [&](CBarPropSheet& s) {
              s.m_barlines.PressButton(Page::IDC_RIGHT_PLAIN + 1);
              s.PressButton(IDOK);
            }),
            IDOK);
  EXPECT_TRUE(boxes.shown.empty());
  // The endings were not touched, so the label is not rebuilt from mask 3, which would give "1,
  // 2", and its length brings up no message.
  EXPECT_EQ(bracket->GetLabel(), "first and second time only");
  EXPECT_EQ(Bar(0).GetRightBarline(), 1);
}

TEST_F(BarSheetTest, EndingsWithoutABracketShowTheirLabel) {
  Bar(0).SetEndings(6);
  Run(Bar(0), 0, [&](CBarPropSheet& s) {
    // Without a bracket to read from, the label is worked out from the mask: 6 = 2 + 4, endings 2
    // and 3. OK then creates the missing bracket with it.
    EXPECT_EQ(Text(s.m_barlines, Page::IDC_ENDINGS_LABEL), "2, 3");
    s.PressButton(IDOK);
  });
  auto* bracket = dynamic_cast<CBracketGraphic*>(Bar(0).FindSymbol(19));
  ASSERT_NE(bracket, nullptr);
  EXPECT_EQ(bracket->GetLabel(), "2, 3");
}

TEST_F(BarSheetTest, RepeatFieldsFollowTheRightBarline) {
  MakeSong(6);
  Bar(1).SetBarlines(0x20);  // a repeat ends at bar 2: the next starts at bar 3
  // The stored count is one less than the number shown: 1 is shown as 2 times.
  Bar(4).SetRepeatCount(1);
  Run(Bar(4), 0, [&](CBarPropSheet& s) {
    // The count is shown for a plain barline too, but can be changed only once the right barline
    // is a repeat.
    EXPECT_EQ(Text(s.m_barlines, Page::IDC_TIMES), "2");
    EXPECT_FALSE(s.m_barlines.GetDlgItem(Page::IDC_TIMES)->isEnabled());
    s.m_barlines.PressButton(Page::IDC_RIGHT_REPEAT);
    EXPECT_TRUE(s.m_barlines.GetDlgItem(Page::IDC_TIMES)->isEnabled());
    EXPECT_EQ(Text(s.m_barlines, Page::IDC_RETURN), "3");
    // One click takes the display from 2 to 3, which is stored as 2.
    Spin(s.m_barlines, Page::IDC_TIMES_SPIN)->Click(true);
    s.m_barlines.PressButton(Page::IDC_LEFT_PLAIN + 1);
    s.PressButton(IDOK);
  });
  EXPECT_EQ(Bar(4).GetRightBarline(), 2);
  EXPECT_EQ(Bar(4).GetLeftBarline(), 1);
  EXPECT_EQ(Bar(4).GetRepeatCount(), 2);
  // Bars are stored from 0 and shown from 1, so the 3 on the page is stored as 2.
  EXPECT_EQ(Bar(4).GetReturnToBar(), 2);
  // Back to a plain barline: no repeat left.
  Run(Bar(4), 0, [&](CBarPropSheet& s) {
    EXPECT_EQ(Text(s.m_barlines, Page::IDC_TIMES), "3");
    s.m_barlines.PressButton(Page::IDC_RIGHT_PLAIN);
    s.PressButton(IDOK);
  });
  // The low hex digit is the left barline and the high one the right. The left 1 from the first
  // run survives, while the right goes back from 2 to 0.
  EXPECT_EQ(Bar(4).GetBarlines(), 0x01u);
  EXPECT_EQ(Bar(4).GetRepeatCount(), 0);
  EXPECT_EQ(Bar(4).GetReturnToBar(), 0);
}

TEST_F(BarSheetTest, CancelAndUnshownPagesWriteNothing) {
  Bar(0).SetLength(300);  // a bar shorter than its signature
  Run(Bar(0), 0, [&](CBarPropSheet& s) {
    s.m_barlines.PressButton(Page::IDC_RIGHT_PLAIN + 3);
    s.PressButton(IDCANCEL);
  });
  EXPECT_EQ(Bar(0).GetBarlines(), 0u);
  // The sheet opens on the barlines page and the signature page is never shown, so OK must not let
  // that page recompute the length.
  Run(Bar(0), 0, [&](CBarPropSheet& s) { s.PressButton(IDOK); });
  EXPECT_EQ(Bar(0).GetLength(), 300);
  // Shown but unchanged, the signature keeps the bar's own length.
  Run(Bar(0), 1, [&](CBarPropSheet& s) { s.PressButton(IDOK); });
  EXPECT_EQ(Bar(0).GetLength(), 300);
}

TEST_F(BarSheetTest, TimeSignatureSpinsStartFromTheBarAndThePresets) {
  Bar(0).SetTimeSignature(6, 8);
  Run(Bar(0), 1, [&](CBarPropSheet& s) {
    EXPECT_EQ(Text(s.m_timeSig, TS::IDC_NUMERATOR), "6");
    Spin(s.m_timeSig, TS::IDC_NUM_SPIN)->Click(false);
    EXPECT_EQ(Text(s.m_timeSig, TS::IDC_NUMERATOR), "5");
    // A preset replaces the spun value, and the next click counts on from it: 3 goes to 4, not 5
    // to 6.
    s.m_timeSig.PressButton(1091);  // 3/8
    Spin(s.m_timeSig, TS::IDC_NUM_SPIN)->Click(true);
    EXPECT_EQ(Text(s.m_timeSig, TS::IDC_NUMERATOR), "4");
    // The denominator moves through powers of two, so one step down from 8 is 4.
    Spin(s.m_timeSig, TS::IDC_EXP_SPIN)->Click(false);
    EXPECT_EQ(Text(s.m_timeSig, TS::IDC_DENOMINATOR), "4");
    s.m_timeSig.PressButton(TS::IDC_SHOW);
    s.PressButton(IDOK);
  });
  int n = 0, d = 0;
  // The return value is the visibility just switched off; the numbers are filled in all the same.
  EXPECT_FALSE(Bar(0).GetTimeSignature(&n, &d));
  EXPECT_EQ(n, 4);
  EXPECT_EQ(d, 4);
  // 4/4 at 120 units a quarter note. Here the signature has changed, so the length is recomputed.
  EXPECT_EQ(Bar(0).GetLength(), 480);
}

TEST_F(BarSheetTest, TheEditCommandsCaptionAndFirstPage) {
  CBarPropSheet sheet;
  sheet.SetBar(&Bar(0));
  CPropertySheet::s_modalHook = [&](CPropertySheet& s) {
    EXPECT_EQ(s.windowTitle(), "Property Sheet");
    EXPECT_EQ(s.GetActiveIndex(), 0);
    // Pages are created when first shown, so the signature page does not exist yet.
    EXPECT_FALSE(s.GetPage(1)->IsCreated());
  };
  // The hook presses no button, and a sheet left that way ends as cancelled.
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}

TEST_F(BarSheetTest, SpinLimits) {
  Run(Bar(0), 1, [&](CBarPropSheet& s) {
    CSpinButtonCtrl* num = Spin(s.m_timeSig, TS::IDC_NUM_SPIN);
    CSpinButtonCtrl* exp = Spin(s.m_timeSig, TS::IDC_EXP_SPIN);
    // More clicks than the range holds, to show that the spin stops at its end and does not wrap
    // round.
    for (int i = 0; i < 40; ++i) num->Click(true);
    EXPECT_EQ(Text(s.m_timeSig, TS::IDC_NUMERATOR), "32");
    for (int i = 0; i < 6; ++i) exp->Click(true);
    EXPECT_EQ(Text(s.m_timeSig, TS::IDC_DENOMINATOR), "32");
    for (int i = 0; i < 6; ++i) exp->Click(false);
    EXPECT_EQ(Text(s.m_timeSig, TS::IDC_DENOMINATOR), "2");
    // Four steps from 2, by way of 4, 8 and 16, bring the denominator back to 32.
    exp->Click(true);
    exp->Click(true);
    exp->Click(true);
    exp->Click(true);
    s.PressButton(ID_APPLY_NOW);
    EXPECT_FALSE(s.IsApplyEnabled());
    s.PressButton(IDCANCEL);
  });
  // Apply stays after Cancel; a /32 bar gets its length.
  EXPECT_EQ(Bar(0).GetLength(), 32 * 15);
}
}  // namespace
