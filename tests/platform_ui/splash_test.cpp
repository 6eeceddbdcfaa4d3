/*
 * Checks which input events hide the startup splash. CStartupSplash is used through static calls
 * and its state lasts from one to the next, so the test enables it, shows it afresh for each event
 * and disables it again at the end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/ui/splash.h"

namespace {
QMouseEvent Press(QEvent::Type type, Qt::MouseButton button) {
  return QMouseEvent(type, QPointF(5, 5), QPointF(5, 5), button, button, Qt::NoModifier);
}
}  // namespace

TEST(Splash, KeysAndTheThreeMouseButtonsHideItOtherInputDoesNot) {
  CStartupSplash::EnableSplash(false);
  CStartupSplash::ShowSplash(nullptr);
  EXPECT_FALSE(CStartupSplash::IsShown());  // not allowed

  CStartupSplash::EnableSplash(true);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QMouseEvent left = Press(QEvent::MouseButtonPress, Qt::LeftButton);
  QMouseEvent right = Press(QEvent::MouseButtonPress, Qt::RightButton);
  QMouseEvent middle = Press(QEvent::MouseButtonPress, Qt::MiddleButton);
  // A press on the window frame arrives as its own event type, not as MouseButtonPress, and must
  // hide the splash as well.
  QMouseEvent frame = Press(QEvent::NonClientAreaMouseButtonPress, Qt::LeftButton);
  QMouseEvent back = Press(QEvent::MouseButtonPress, Qt::BackButton);
  QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
  const struct {
    const QEvent* event;
    bool hides;
  } cases[] = {{&key, true}, {&left, true}, {&right, true}, {&middle, true}, {&frame, true},
               {&back, false}, {&move, false}, {&release, false}};
  for (const auto& c : cases) {
    CStartupSplash::ShowSplash(nullptr);
    ASSERT_TRUE(CStartupSplash::IsShown());
    CStartupSplash::HideOnInput(c.event);
    EXPECT_EQ(CStartupSplash::IsShown(), !c.hides) << c.event->type();
    // The last three events leave the splash up, so it is taken down before the next round.
    CStartupSplash::HideSplash();
  }
  CStartupSplash::EnableSplash(false);
}
