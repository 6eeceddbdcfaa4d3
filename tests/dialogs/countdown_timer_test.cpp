/*
 * Tests the countdown window on a clock the fixture moves by hand, so no test waits for real time.
 * The window reads the time and beeps through two static hooks; Advance moves the clock and then
 * calls the window's timer handler, which works out the remaining time from the clock. Buttons are
 * pressed by their ids, and results are read from the display, the Start button's text and the
 * window title.
 */
#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>

#include "dialogs/countdown_timer.h"
#include "settings_fixture.h"

namespace {
using C = CCountdownTimerDlg;

class CountdownTest : public SettingsTest {
protected:
  void SetUp() override {
    SettingsTest::SetUp();
    // The hooks must be set before the window exists, since it takes its time from them.
    C::s_clock = [this] { return now; };
    C::s_beep = [this] { ++beeps; };
    timer = new C;
    timer->m_onDestroyed = [this] { destroyed = true; };
    timer->Create();
  }
  void TearDown() override {
    // The window may already have closed itself in the test, and the pointer must not be used
    // then. Closing comes before the hooks and the base fixture's settings go away.
    if (!destroyed) timer->close();
    C::s_clock = nullptr;
    C::s_beep = nullptr;
    SettingsTest::TearDown();
  }
  void Press(UINT id) { timer->PressButton(id); }
  void Keys(const char* digits) {
    // Relies on the ten digit buttons having consecutive ids.
    for (const char* d = digits; *d; ++d) Press(C::IDC_DIGIT0 + (*d - '0'));
  }
  // The clock moves on and the window's timer looks at it.
  void Advance(DWORD ms) {
    now += ms;
    timer->OnTimerTick();
  }
  CString Display() { return Text(timer->GetDlgItem(C::IDC_DISPLAY)); }
  CString StartText() { return Text(timer->GetDlgItem(C::IDC_START)); }

  // Starts away from zero, so a count that used the clock's value instead of the time elapsed
  // would show.
  DWORD now = 5000;
  int beeps = 0;
  bool destroyed = false;
  C* timer = nullptr;
};
}  // namespace

// The last two digits are plain seconds and may pass 59: 0090 is 90 seconds and reads 00:90. The
// first may pass 9: 10, 0, 3, 9 is 100 minutes and 39 seconds, 6039.
TEST(CountdownTimer, DigitsAreTakenAsTyped) {
  const struct {
    int digits[4];
    int seconds;
    const char* text;
  } cases[] = {{{0, 0, 9, 0}, 90, "00:90"}, {{2, 3, 4, 5}, 1425, "23:45"}, {{10, 0, 3, 9}, 6039, "100:39"},
               {{0, 0, 0, 0}, 0, "00:00"}};
  for (const auto& c : cases) {
    EXPECT_EQ(C::DigitsValue(c.digits), c.seconds) << c.text;
    EXPECT_EQ(C::FormatDigits(c.digits), c.text);
  }
}

TEST_F(CountdownTest, KeysShiftInFromTheRight) {
  EXPECT_EQ(Display(), "00:00");
  EXPECT_EQ(timer->windowTitle(), "Countdown Timer");
  // Five keys go into four places, so the leading 1 drops out.
  Keys("12345");
  EXPECT_EQ(Display(), "23:45");
  Press(C::IDC_RESET);
  EXPECT_EQ(Display(), "00:00");
}

TEST_F(CountdownTest, CountsDownOnceASecondAndBeepsOnTheLastSixValues) {
  Keys("0090");
  Press(C::IDC_START);
  EXPECT_EQ(Display(), "01:30");
  EXPECT_EQ(StartText(), "Stop");
  Advance(400);
  EXPECT_EQ(Display(), "01:30");
  Advance(600);
  EXPECT_EQ(Display(), "01:29");
  // Digits and Reset wait while counting.
  Keys("7");
  Press(C::IDC_RESET);
  EXPECT_EQ(Display(), "01:29");
  // A late look skips to the clock's time.
  Advance(3500);
  EXPECT_EQ(Display(), "01:26");
  EXPECT_EQ(beeps, 0);
  // The count of 90 seconds began at 5000, so 84 seconds later 6 remain, one above the first value
  // that beeps.
  now = 5000 + 84000;
  timer->OnTimerTick();
  EXPECT_EQ(Display(), "00:06");
  EXPECT_EQ(beeps, 0);
  for (int value = 5; value >= 0; --value) {
    Advance(1000);
    EXPECT_EQ(Display(), CString::Formatted("00:0%d", value));
    EXPECT_EQ(beeps, 6 - value);
  }
  // Showing zero does not end the count; that takes one more second.
  EXPECT_EQ(StartText(), "Stop");
  Advance(1000);
  EXPECT_EQ(StartText(), "Start");
  EXPECT_EQ(timer->GetState(), C::State::Idle);
  Advance(5000);
  EXPECT_EQ(beeps, 6);
}

TEST_F(CountdownTest, ZeroEndsAtOnceWithoutABeep) {
  Press(C::IDC_START);
  EXPECT_EQ(StartText(), "Start");
  EXPECT_EQ(timer->GetState(), C::State::Idle);
  // The zero that beeps at the end of a count stays silent here.
  EXPECT_EQ(beeps, 0);
}

TEST_F(CountdownTest, StopKeepsTheRemainingTimeAndPresetsRestart) {
  Keys("0100");
  Press(C::IDC_START);
  Advance(2000);
  Press(C::IDC_START);
  EXPECT_EQ(StartText(), "Start");
  EXPECT_EQ(Display(), "00:58");
  // Time spent stopped is not counted: the next start goes on from 58.
  Advance(5000);
  EXPECT_EQ(Display(), "00:58");
  Press(C::IDC_START);
  Advance(1000);
  EXPECT_EQ(Display(), "00:57");
  Press(C::IDC_PRESET2 + 2);  // 10 min while counting: a new count at once
  EXPECT_EQ(Display(), "10:00");
  EXPECT_EQ(StartText(), "Stop");
  Advance(1000);
  EXPECT_EQ(Display(), "09:59");
}

TEST_F(CountdownTest, HidingAndMinimisingKeepTheCountAndTheTitleShowsIt) {
  Press(C::IDC_PRESET2);
  timer->hide();
  Advance(1000);
  timer->show();
  EXPECT_EQ(Display(), "01:59");
  timer->setWindowState(Qt::WindowMinimized);
  QEvent change(QEvent::WindowStateChange);
  // Sent directly so that the title has been updated before it is checked.
  QCoreApplication::sendEvent(timer, &change);
  Advance(1000);
  ASSERT_TRUE(timer->isMinimized());
  EXPECT_EQ(timer->windowTitle(), "Timer - 01:58");
  timer->setWindowState(Qt::WindowNoState);
  QCoreApplication::sendEvent(timer, &change);
  EXPECT_EQ(timer->windowTitle(), "Countdown Timer");
}

TEST_F(CountdownTest, ClosingSavesThePlaceAndTellsTheOwner) {
  Press(C::IDC_PRESET2);
  timer->close();
  // After the close the test goes by the flag and the profile and leaves the window pointer alone.
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(GetProfileString("WindowLocs", "T").empty());
}
