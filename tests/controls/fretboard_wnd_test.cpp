/*
 * Checks the fretboard window by its pixels and by the messages it sends to its owner. Qt mouse
 * events go in; a LogWindow collects the presses and releases that come out, with drag steps
 * arriving only once posted messages are dispatched. Drawing is read back through Render, which
 * leaves drawn markers in place. Cells are pairs of string and fret, both from 0.
 */
#include "controls/fretboard_wnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <cstdlib>

#include "controls/music_scale.h"
#include "controls/tools_module.h"
#include "controls_support.h"

using namespace qvxtools;
using qvxtest::LogWindow;

namespace {

struct FretboardFixture : ::testing::Test {
  void SetUp() override { wnd.Create(nullptr, CRect(0, 0, 700, 120), owner.GetSafeHwnd()); }
  // Keeps the button state as Qt reports it: a move has no button of its own but carries the held
  // ones, and a release no longer lists any. A drag must therefore begin with a press, which sets
  // m_held.
  void Mouse(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers mods = {}) {
    Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(button);
    if (type == QEvent::MouseMove) held = m_held;
    else m_held = held;
    QMouseEvent e(type, QPointF(x, y), wnd.mapToGlobal(QPointF(x, y)), type == QEvent::MouseMove ? Qt::NoButton : button,
                  held, mods);
    QApplication::sendEvent(&wnd, &e);
  }
  // COLORREF has red in its low byte and QRgb has blue there, so the value is rebuilt; the mask
  // drops alpha on both sides of a comparison.
  static QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFF; }
  QRgb Pixel(int x, int y) const { return wnd.Render().pixel(x, y) & 0xFFFFFF; }

  LogWindow owner;
  CFretboardWnd wnd;
  Qt::MouseButtons m_held;
};

TEST(ModuleFretTable, RightEdgesOfThePositions) {
  const std::array<int, 25> expected = {36,  79,  120, 159, 196, 231, 264, 296, 327, 357, 386, 414, 441,
                                        467, 492, 516, 539, 561, 582, 602, 621, 639, 656, 672, 687};
  EXPECT_EQ(CFretboardWnd::kFretX, expected);
}

TEST_F(FretboardFixture, HitTestClampsToTheBoard) {
  struct Case {
    int firstFret;
    CPoint point;
    FretCell cell;
  };
  // An edge belongs to the cell on its right: x 36 is fret 1. With start fret 5 the base is 196,
  // so x 35 is 231 on the board, the edge that opens fret 6.
  const Case cases[] = {
      {0, {10, 20}, {1, 0}}, {0, {700, 200}, {5, 24}}, {0, {-5, -5}, {0, 0}}, {0, {36, 95}, {5, 1}},
      {5, {0, 0}, {0, 5}},   {5, {35, 0}, {0, 6}},     {5, {36, 0}, {0, 6}},  {30, {0, 0}, {0, 24}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.firstFret << " " << c.point.x << "," << c.point.y);
    wnd.SetStartFret(c.firstFret);
    EXPECT_EQ(wnd.HitTest(c.point), c.cell);
  }
}

TEST_F(FretboardFixture, StartFretIsClamped) {
  EXPECT_EQ(wnd.SetStartFret(30), 24);
  EXPECT_EQ(wnd.SetStartFret(-3), 0);
  EXPECT_EQ(wnd.SetStartFret(5), 5);
  EXPECT_EQ(wnd.GetBaseX(), 196);
}

TEST_F(FretboardFixture, DragSendsPressesAndReleasesCellByCell) {
  Mouse(QEvent::MouseButtonPress, 140, 40, Qt::LeftButton);
  Mouse(QEvent::MouseMove, 145, 41, Qt::LeftButton);  // same cell: nothing
  Mouse(QEvent::MouseMove, 178, 40, Qt::LeftButton);
  EXPECT_EQ(owner.log.size(), 1u);  // drag steps are posted
  // The release at the end is sent at once, so the drag steps must be dispatched first to keep
  // their order in the log.
  qvx::DispatchPostedMessages();
  Mouse(QEvent::MouseMove, 213, 40, Qt::LeftButton);
  qvx::DispatchPostedMessages();
  Mouse(QEvent::MouseButtonRelease, 213, 40, Qt::LeftButton);
  // The low four bits hold the string and the next ones the fret: 0x32 is string 2, fret 3. 0x1000
  // marks a drag step, so leaving fret 3 gives the release 0x1032 and entering fret 4 the press
  // 0x1042.
  const std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_FRETBOARD_PRESS, 0x32},          {WM_FRETBOARD_RELEASE, 0x1032}, {WM_FRETBOARD_PRESS, 0x1042},
      {WM_FRETBOARD_RELEASE, 0x1042},      {WM_FRETBOARD_PRESS, 0x1052},   {WM_FRETBOARD_RELEASE, 0x52},
  };
  std::vector<std::pair<UINT, WPARAM>> got;
  for (const auto& e : owner.log) got.push_back({e.message, e.wParam});
  EXPECT_EQ(got, expected);
  EXPECT_EQ(owner.log[0].lParam, MK_LBUTTON);
  EXPECT_EQ(owner.log.back().lParam, 0);
}

TEST_F(FretboardFixture, RightButtonFlagAndKeyFlags) {
  Mouse(QEvent::MouseButtonPress, 50, 8, Qt::RightButton, Qt::ControlModifier);
  Mouse(QEvent::MouseMove, 100, 8, Qt::RightButton);
  qvx::DispatchPostedMessages();
  Mouse(QEvent::MouseButtonRelease, 100, 8, Qt::RightButton);
  ASSERT_EQ(owner.log.size(), 4u);
  // 0x10000 is the right button's flag; x 50, y 8 is string 0, fret 1, which gives 0x10010.
  EXPECT_EQ(owner.log[0].wParam, 0x10010u);
  EXPECT_EQ(owner.log[0].lParam, MK_RBUTTON | MK_CONTROL);
  EXPECT_EQ(owner.log[2].wParam, 0x1020u);  // drag steps carry no right flag
  EXPECT_EQ(owner.log[3].wParam, 0x10020u);
}

TEST_F(FretboardFixture, SecondClickOfADoubleClickIsNoPress) {
  Mouse(QEvent::MouseButtonPress, 50, 8, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, 50, 8, Qt::LeftButton);
  Mouse(QEvent::MouseButtonDblClick, 50, 8, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, 50, 8, Qt::LeftButton);
  std::vector<UINT> got;
  for (const auto& e : owner.log) got.push_back(e.message);
  // The double click itself sends nothing, so the owner gets a release without a press before it.
  EXPECT_EQ(got, (std::vector<UINT>{WM_FRETBOARD_PRESS, WM_FRETBOARD_RELEASE, WM_FRETBOARD_RELEASE}));
}

TEST_F(FretboardFixture, MarkersStayUntilTheirCellIsRepainted) {
  const QRgb board = Pixel(9, 10);
  // DrawNote returns the MIDI note of the cell: 64 for the open top string, and 59 + 12 = 71 for
  // string 1 at fret 12.
  EXPECT_EQ(wnd.DrawNote(0, 0, "", 0, RGB(0, 0, 0)), 64);
  EXPECT_EQ(Pixel(9, 10), Rgb(CFretboardWnd::kDefaultMarker));  // back colour 0 is yellow
  EXPECT_EQ(wnd.DrawNote(1, 12, "B", RGB(0, 0, 255), RGB(255, 255, 255)), 71);
  wnd.InvalidateCell(0, 0);
  EXPECT_EQ(Pixel(9, 10), board);
  wnd.Redraw();
  wnd.DrawStringLine(2);
  EXPECT_EQ(Pixel(300, 16 * 2 + 11), Rgb(RGB(255, 0, 0)));
  wnd.Redraw();
  EXPECT_NE(Pixel(300, 16 * 2 + 11), Rgb(RGB(255, 0, 0)));
}

TEST_F(FretboardFixture, CellsOffTheBoardAreIgnored) {
  EXPECT_EQ(wnd.DrawNote(6, 0, "", 0, 0), -1);
  EXPECT_EQ(wnd.DrawNote(0, 25, "", 0, 0), -1);
  EXPECT_EQ(wnd.DrawNote(-1, 3, "", 0, 0), -1);
  EXPECT_EQ(wnd.GetMidiNote(5, 24), 64);
  EXPECT_EQ(wnd.GetMidiNote(5, 30), -1);
  wnd.InvalidateCell(9, 99);
  wnd.DrawStringLine(6);
  EXPECT_EQ(wnd.FindFret(0, "G"), 3);
  wnd.SetStartFret(5);
  // The search begins at the start fret: G at fret 3 lies before 5, so the one 12 frets up is
  // found.
  EXPECT_EQ(wnd.FindFret(0, "G"), 15);
}

TEST_F(FretboardFixture, BeyondTheBoardShowsTheBackground) {
  wnd.resize(1000, 120);
  wnd.SetStartFret(24);  // base x 672: the board ends at 328 in the window
  EXPECT_EQ(Pixel(900, 50), Rgb(CFretboardWnd::kBackground));
}

// The picture of the README: a minor pentatonic over A from the fifth fret.
TEST_F(FretboardFixture, ScalePicture) {
  CMusicScale scale;
  scale.CopyFrom(CToolsModule::Instance().m_Scales[4]);
  scale.SetRoot("A");
  for (int string = 0; string < 6; ++string)
    for (int fret = 0; fret <= 17; ++fret) {
      int midi = wnd.GetMidiNote(string, fret);
      if (!scale.ContainsPitch(midi)) continue;
      // A is pitch class 9, as in 57 = 4 * 12 + 9; the root is drawn in colours of its own.
      bool root = midi % 12 == 9;
      wnd.DrawNote(string, fret, scale.GetNoteName(midi), root ? RGB(220, 40, 40) : RGB(255, 255, 0),
                   root ? RGB(255, 255, 255) : RGB(0, 0, 0));
    }
  QImage shot = wnd.Render();
  EXPECT_EQ(shot.size(), QSize(700, 120));
  // What a paint shows is what Render gives.
  EXPECT_EQ(wnd.grab().toImage().convertToFormat(QImage::Format_RGB32), shot);
  if (const char* dir = std::getenv("QVX_DOCS_DIR")) {
    EXPECT_TRUE(shot.save(QDir(dir).filePath("module-fretboard.png")));
  }
}

}  // namespace
