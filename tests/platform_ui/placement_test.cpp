/*
 * Checks how window positions are written to the profile as text, read back and applied to
 * widgets. An entry holds flags, a show command and the four edges of the normal rectangle, and a
 * restore checks it before touching the window. Each fixture test gets an empty profile in a
 * temporary directory. The MDI tests cover the arithmetic that keeps child windows inside their
 * area and spaces out a cascade.
 */
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QWidget>

#include "platform/core/profile.h"
#include "platform/ui/placement.h"

namespace {
class PlacementTest : public ::testing::Test {
protected:
  void SetUp() override { SetProfilePath(dir.filePath("profile.ini").toStdString()); }
  void TearDown() override { SetProfilePath(""); }
  QTemporaryDir dir;
};
}  // namespace

TEST(PlacementFormat, TextBothWays) {
  WINDOWPLACEMENT wp;
  wp.flags = 2;
  wp.showCmd = 3;
  wp.rcNormalPosition = CRect(-8, 10, 1024, 768);
  EXPECT_EQ(FormatWindowPlacement(wp), "2,3,-8,10,1024,768");
  WINDOWPLACEMENT back;
  ASSERT_TRUE(ParseWindowPlacement("2,3,-8,10,1024,768", back));
  EXPECT_EQ(back, wp);
}

TEST(PlacementFormat, MalformedEntriesAreRefused) {
  // The format is strict: exactly six numbers, no blanks, no plus sign, and no minus in the flags,
  // though coordinates may be negative. The long number does not fit in 32 bits.
  const char* const bad[] = {"",          "0,1,2,3,4",      "0,1,2,3,4,5,6", "0,1,2,3,4,x", "0, 1,2,3,4,5",
                             "0,1,2,3,4,5 ", "0,1,,3,4,5",  "-1,1,2,3,4,5",  "0,1,2,3,4,99999999999", "+0,1,2,3,4,5"};
  for (const char* text : bad) {
    WINDOWPLACEMENT wp;
    // A mark that must survive, showing that a refused entry leaves the result as it was.
    wp.showCmd = 7;
    EXPECT_FALSE(ParseWindowPlacement(text, wp)) << text;
    EXPECT_EQ(wp.showCmd, 7u) << text;
  }
}

TEST_F(PlacementTest, SaveThenRestoreGivesTheSameRectangle) {
  QWidget a;
  a.setGeometry(40, 50, 300, 200);
  a.show();
  EXPECT_EQ(SaveWindowPlacement(&a, "Met"), 1);
  // The profile stores right and bottom edges, not a size: 40 + 300 = 340 and 50 + 200 = 250.
  EXPECT_EQ(GetProfileString("WindowLocs", "Met"), "0,1,40,50,340,250");
  EXPECT_EQ(GetSavedWindowRect("Met"), CRect(40, 50, 340, 250));

  QWidget b;
  b.setGeometry(0, 0, 120, 90);
  EXPECT_EQ(RestoreWindowPlacement(&b, "Met", 0), 1);
  EXPECT_EQ(b.geometry(), QRect(40, 50, 300, 200));
}

TEST_F(PlacementTest, KeepSizeMovesOnly) {
  WriteProfileString("WindowLocs", "T", "0,1,60,70,500,400");
  QWidget w;
  w.setGeometry(0, 0, 150, 100);
  // With the last argument 1, the saved size of 440 by 330 is ignored and just the corner is used.
  EXPECT_EQ(RestoreWindowPlacement(&w, "T", 1), 1);
  EXPECT_EQ(w.geometry(), QRect(60, 70, 150, 100));
}

TEST_F(PlacementTest, MissingOrMalformedEntryLeavesTheWindow) {
  QWidget w;
  w.setGeometry(10, 20, 150, 100);
  EXPECT_EQ(RestoreWindowPlacement(&w, "Browser", 0), 0);
  // Four of the six numbers, so this entry is refused like a missing one.
  WriteProfileString("WindowLocs", "Browser", "0,1,60,70");
  EXPECT_EQ(RestoreWindowPlacement(&w, "Browser", 0), 0);
  EXPECT_EQ(w.geometry(), QRect(10, 20, 150, 100));
  EXPECT_EQ(GetSavedWindowRect("Browser"), CRect());
  // A restore that fails must not show the window either.
  EXPECT_FALSE(w.isVisible());
}

TEST_F(PlacementTest, MaximisedComesBackMaximisedMinimisedComesBackNormal) {
  WriteProfileString("WindowLocs", "MainFrm", "0,3,30,40,630,440");
  QWidget w;
  EXPECT_EQ(RestoreWindowPlacement(&w, "MainFrm", 0), 1);
  EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
  EXPECT_EQ(GetWindowPlacement(&w).showCmd, 3u);

  // Show command 2 means minimised. The window comes back at its normal rectangle instead, 600
  // wide from 630 - 30 and 400 high from 440 - 40.
  WriteProfileString("WindowLocs", "MainFrm", "0,2,30,40,630,440");
  QWidget m;
  EXPECT_EQ(RestoreWindowPlacement(&m, "MainFrm", 0), 1);
  EXPECT_FALSE(m.windowState() & Qt::WindowMinimized);
  EXPECT_EQ(m.geometry(), QRect(30, 40, 600, 400));
}

TEST_F(PlacementTest, OffScreenRectangleKeepsOnlyItsSize) {
  WriteProfileString("WindowLocs", "ChordLib", "0,1,-90000,-90000,-89600,-89700");
  QWidget w;
  w.setGeometry(25, 35, 100, 100);
  EXPECT_EQ(RestoreWindowPlacement(&w, "ChordLib", 0), 1);
  // The size comes from the saved edges, -89600 + 90000 = 400 and -89700 + 90000 = 300, while the
  // corner stays where the window was.
  EXPECT_EQ(w.geometry(), QRect(25, 35, 400, 300));
}

TEST(MdiPlacement, RectanglesAreBroughtInsideTheArea) {
  const QSize area(800, 600);
  const struct {
    QRect in, out;
  } cases[] = {
      {{10, 20, 300, 200}, {10, 20, 300, 200}},     // fits: unchanged
      {{700, 500, 300, 200}, {500, 400, 300, 200}},  // sticks out right and below: moved in
      {{-50, -40, 300, 200}, {0, 0, 300, 200}},      // above and left of the corner
      {{100, 100, 1200, 900}, {0, 0, 800, 600}},     // larger: the area's size
      {{100, 50, 1200, 100}, {0, 50, 800, 100}},     // wider only
  };
  for (const auto& c : cases) EXPECT_EQ(FitInside(c.in, area), c.out) << c.in.x() << "," << c.in.y();
}

TEST(MdiPlacement, CascadeStepsDownAndRightAndStartsAgainWhenTheWindowWouldNotFit) {
  const QSize area(800, 600), window(700, 500);
  // Room for 100 / 24 = 4 steps: five places.
  const int expected[] = {0, 24, 48, 72, 96, 0, 24};
  // Places repeat after five, so window 5 starts again at 0 and window 6 is at 24.
  for (int n = 0; n < 7; ++n) EXPECT_EQ(CascadePosition(n, window, area, 24), QPoint(expected[n], expected[n])) << n;
  // A window as large as the area, or larger, leaves no room for a step, so it goes to the corner
  // whatever its number.
  EXPECT_EQ(CascadePosition(3, QSize(800, 600), area, 24), QPoint(0, 0));
  EXPECT_EQ(CascadePosition(3, QSize(900, 700), area, 24), QPoint(0, 0));
}

TEST_F(PlacementTest, ASavedChildPlacementThatDoesNotFitIsBroughtInside) {
  QMdiArea area;
  area.resize(640, 480);
  area.show();
  auto* sub = area.addSubWindow(new QWidget);
  sub->show();
  WriteProfileString("WindowLocs", "Browser", "0,1,2000,1500,2400,1800");
  EXPECT_EQ(RestoreWindowPlacement(sub, "Browser", 0), 1);
  // The child lives in the viewport, so its size is the limit and not that of the whole MDI area.
  const QRect client(QPoint(0, 0), area.viewport()->size());
  EXPECT_TRUE(client.contains(sub->geometry()));
  EXPECT_EQ(sub->size(), QSize(400, 300));
  // This one is 2000 by 1500, larger than the area both ways, so it is cut down to fill it
  // exactly.
  WriteProfileString("WindowLocs", "Browser", "0,1,-10,-10,1990,1490");
  EXPECT_EQ(RestoreWindowPlacement(sub, "Browser", 0), 1);
  EXPECT_EQ(sub->geometry(), client);
}
