#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "platform/gdi/client_dc.h"
#include "platform/gdi/dc.h"
#include "platform/ui/view.h"

namespace {
class SquareView : public CView {
public:
  void OnDraw(CDC* dc) override { dc->FillSolidRect(CRect(10, 10, 30, 30), RGB(255, 0, 0)); }
};
}  // namespace

TEST(ViewDrawing, PaintShowsOnDrawAndClientDrawingShowsToo) {
  SquareView view;
  view.resize(60, 50);
  QImage shot = view.grab().toImage();
  ASSERT_EQ(shot.width(), 60);
  EXPECT_EQ(shot.pixelColor(20, 20), QColor(255, 0, 0));
  EXPECT_EQ(shot.pixelColor(5, 5), QColor(255, 255, 255));

  // Drawn outside a paint event: kept in the window's image and shown by the next paint,
  // which draws OnDraw again over the untouched rest.
  {
    CClientDC dc(&view);
    dc.FillSolidRect(CRect(40, 5, 50, 15), RGB(0, 0, 255));
  }
  QApplication::processEvents();
  QImage after = view.grab().toImage();
  EXPECT_EQ(after.pixelColor(45, 10), QColor(0, 0, 255));
  EXPECT_EQ(after.pixelColor(20, 20), QColor(255, 0, 0));

  // An invalidated area is drawn again through OnDraw, which knows nothing of the blue.
  CRect all(0, 0, 60, 50);
  view.Invalidate(&all);
  QImage redrawn = view.grab().toImage();
  EXPECT_EQ(redrawn.pixelColor(45, 10), QColor(255, 255, 255));
  EXPECT_EQ(redrawn.pixelColor(20, 20), QColor(255, 0, 0));
}
