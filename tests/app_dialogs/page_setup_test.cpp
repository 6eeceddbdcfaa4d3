/*
 * Checks the conversion between margin texts in inches and stored sizes, then the property sheet
 * that uses it on a real document. The first test calls PageSetup directly. The others hand a
 * script to OnSheet and then call Run, whose command opens the sheet and lets the script type and
 * press buttons; the script must be set before Run. Results are read from the document afterwards.
 * Heights run downwards as negative numbers, so a bottom margin is a smaller number than the top
 * one.
 */
#include "app/app_song_services.h"
#include "dialogs/page_setup_sheet.h"
#include "dialogs/settings_fixture.h"

namespace {
using M = CPInfoPropPage1;

class PageSetupTest : public SettingsTest {
protected:
  void SetUp() override {
    SettingsTest::SetUp();
    InstallAppSongServices();
    doc.EnsureLayout();
    // Laying out may mark the document as changed, so the flag is cleared last and IsModified then
    // tells what the sheet did.
    doc.SetModifiedFlag(false);
  }
  void Run() { ASSERT_TRUE(doc.OnCmdMsg(cmd::PageSetup, nullptr)); }
  // Opens the sheet, types into the Margins page and presses OK.
  void SetMargins(const QString& top, const QString& left, const QString& scale) {
    // The texts are captured by copy, as the script runs later, inside Run.
    OnSheet([=](CPropertySheet& s) {
      Type(Item(s, 0, M::IDC_TOP), top);
      Type(Item(s, 0, M::IDC_LEFT), left);
      Type(Item(s, 0, M::IDC_SCALE), scale);
      s.PressButton(IDOK);
    });
    Run();
  }
  CRect Margins() {
    CRect r;
    doc.GetMargins(&r);
    return r;
  }
};
}  // namespace

TEST(PageSetup, TextsAndTwipsConvertThroughThePrintScale) {
  CString texts[4];
  PageSetup::MarginTexts(100, CQVX20Doc::kPageSize, CQVX20Doc::kMargins, texts);
  for (const CString& t : texts) EXPECT_EQ(t, "0.75");
  // Sizes are divided by the scale as a fraction: at 50 the width is 12240 / 0.5 = 24480 and the
  // margin 1080 / 0.5 = 2160. The scale is held between 10 and 1000, so "5" and texts without a
  // number give 10 and "2000" gives 1000. Leading digits count, so " 12x" is 12 and the margin
  // 1080 / 0.12 = 9000.
  const struct {
    const char* scale;
    int stored;
    CSize page;
    int margin;
  } cases[] = {{"100", 100, {12240, -15840}, 1080}, {"50", 50, {24480, -31680}, 2160},
               {"5", 10, {122400, -158400}, 10799},  // 1080 / 0.1f, truncated
               {"2000", 1000, {1224, -1584}, 108},  {"", 10, {122400, -158400}, 10799},  {" 12x", 12, {102000, -132000}, 9000},
               {"abc", 10, {122400, -158400}, 10799}};
  for (const auto& c : cases) {
    const CString margins[4] = {"0.75", "0.75", "0.75", "0.75"};
    PageSetup out;
    ASSERT_TRUE(PageSetup::FromTexts(c.scale, margins, out)) << c.scale;
    EXPECT_EQ(out.scale, c.stored) << c.scale;
    EXPECT_EQ(out.page, c.page) << c.scale;
    // Right and bottom are stored as positions on the page, not as widths. At 50 the bottom is
    // -31680 + 2160 = -29520.
    EXPECT_EQ(out.margins, CRect(c.margin, -c.margin, c.page.cx - c.margin, c.page.cy + c.margin)) << c.scale;
    CString back[4];
    PageSetup::MarginTexts(out.scale, out.page, out.margins, back);
    // Rounding hides the lost twip: 10799 at scale 10 is 1079.9 / 1440 = 0.7499 inches, shown as
    // 0.75.
    EXPECT_EQ(back[0], "0.75") << c.scale;
    EXPECT_EQ(back[3], "0.75") << c.scale;
  }
  // Negative margins, numbers too large for the page and margins that meet are refused.
  const struct {
    // The page is 8.5 by 11 inches, so 4.25 + 4.25 and 6 + 5 leave no room between the margins,
    // and that is refused too.
    CString left, top, right, bottom;
  } bad[] = {{"-0.5", "1", "1", "1"}, {"1", "9999999999", "1", "1"}, {"4.25", "1", "4.25", "1"},
             {"1", "6", "1", "5"},    {"1", "1e400", "1", "1"}};
  for (const auto& b : bad) {
    const CString texts4[4] = {b.left, b.top, b.right, b.bottom};
    PageSetup out;
    EXPECT_FALSE(PageSetup::FromTexts("100", texts4, out)) << b.left << " " << b.top;
  }
  // Text that is not a number counts as 0 inches.
  const CString zero[4] = {"x", "0", "0.5in", "0"};
  PageSetup out;
  ASSERT_TRUE(PageSetup::FromTexts("100", zero, out));
  // "0.5in" is read up to the letters, giving 0.5 * 1440 = 720 off the right edge; the other three
  // sides lie on the page edge.
  EXPECT_EQ(out.margins, CRect(0, 0, 12240 - 720, -15840));
}

TEST_F(PageSetupTest, ScaleFiftyDoublesThePageAndRealignsTheHeadings) {
  OnSheet([&](CPropertySheet& s) {
    ASSERT_EQ(s.GetPageCount(), 3);
    EXPECT_EQ(s.windowTitle(), "Property Sheet");
    EXPECT_EQ(Text(Item(s, 0, M::IDC_LEFT)), "0.75");
    EXPECT_EQ(Text(Item(s, 0, M::IDC_SCALE)), "100");
    Type(Item(s, 0, M::IDC_SCALE), "50");
    EXPECT_TRUE(s.IsApplyEnabled());
    s.PressButton(IDOK);
  });
  Run();
  EXPECT_EQ(doc.GetPrintScale(), 50);
  EXPECT_EQ(doc.GetPageSize(), CSize(24480, -31680));
  EXPECT_EQ(Margins(), CRect(2160, -2160, 22320, -29520));
  // The title spans the width between the margins, 22320 - 2160 = 20160. The author text ends at
  // that same right edge, so its x is the width less its own size.
  EXPECT_EQ(doc.GetTitleText()->GetSize().cx, 20160);
  EXPECT_EQ(doc.GetAuthorText()->GetPosition(FALSE).x, 20160 - doc.GetAuthorText()->GetSize().cx);
  EXPECT_TRUE(doc.IsModified());
  // Opening the sheet again and pressing OK unchanged must leave the margins as they are, so the
  // trip through the texts may not shift them.
  OnSheet([&](CPropertySheet& s) {
    EXPECT_EQ(Text(Item(s, 0, M::IDC_TOP)), "0.75");
    EXPECT_EQ(Text(Item(s, 0, M::IDC_SCALE)), "50");
    s.PressButton(IDOK);
  });
  Run();
  EXPECT_EQ(Margins(), CRect(2160, -2160, 22320, -29520));
}

TEST_F(PageSetupTest, NewMarginsLayTheStavesOutAgain) {
  for (int i = 0; i < 11; ++i) ASSERT_TRUE(doc.OnCmdMsg(cmd::AddMeasure, nullptr));
  doc.LayoutStavesAndPages(1, 1);
  const int before = doc.GetStaves().front().GetBarCount();
  // With a single bar on the first staff the count could not drop, and the comparison below would
  // prove nothing.
  ASSERT_GT(before, 1);
  SetMargins("0.75", "4.25", "100");
  // 4.25 inches is 6120, while the right side stays at 11160. The staves have 5040 left, half of
  // the former 10080.
  EXPECT_EQ(Margins(), CRect(6120, -1080, 11160, -14760));
  EXPECT_EQ(doc.GetPrintScale(), 100);
  EXPECT_LT(doc.GetStaves().front().GetBarCount(), before);
  EXPECT_LE(doc.GetStaves().front().GetBoundsRect(FALSE).Width(), 11160 - 6120);
}

TEST_F(PageSetupTest, BadMarginsAreRefusedAndCancelTouchesNothing) {
  OnSheet([&](CPropertySheet& s) {
    Type(Item(s, 0, M::IDC_LEFT), "-1");
    s.PressButton(IDOK);
    // The refused OK leaves the sheet open, so the script can go on. Changing to another page is
    // refused as well until the margin is valid.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, M::kBadMargins);
    EXPECT_FALSE(s.SetActivePage(2));
    Type(Item(s, 0, M::IDC_LEFT), "1");
    ASSERT_TRUE(s.SetActivePage(2));
    Type(Item(s, 2, CPInfoPropPage3::IDC_TITLE), "Changed");
    // By now a valid margin and a new title are waiting in the sheet; Cancel must drop both.
    s.PressButton(IDCANCEL);
  });
  Run();
  EXPECT_EQ(Margins(), CQVX20Doc::kMargins);
  EXPECT_EQ(doc.GetTitleText()->GetText(), "Title");
  EXPECT_FALSE(doc.IsModified());
}

TEST_F(PageSetupTest, TitlesPageWritesTheHeadings) {
  OnSheet([&](CPropertySheet& s) {
    ASSERT_TRUE(s.SetActivePage(2));
    EXPECT_EQ(Text(Item(s, 2, CPInfoPropPage3::IDC_AUTHOR)), "John Doe");
    Type(Item(s, 2, CPInfoPropPage3::IDC_TITLE), "Etude");
    Type(Item(s, 2, CPInfoPropPage3::IDC_NOTES), "Slowly");
    s.PressButton(IDOK);
  });
  Run();
  EXPECT_EQ(doc.GetTitleText()->GetText(), "Etude");
  EXPECT_EQ(doc.GetPerformanceNotesText()->GetText(), "Slowly");
  // The author was only looked at, so it keeps its text, and the margins stay the same although OK
  // covers all the pages.
  EXPECT_EQ(doc.GetAuthorText()->GetText(), "John Doe");
  EXPECT_EQ(Margins(), CQVX20Doc::kMargins);
}
