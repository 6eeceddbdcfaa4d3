#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <set>

#include "app/toolbar_art.h"
#include "platform/gdi/music_font.h"

namespace {
// Every command that has a button on some toolbar.
std::set<UINT> ToolbarCommands() {
  QFile f(":/res/ui/toolbars.json");
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  std::set<UINT> ids;
  const QJsonObject bars = QJsonDocument::fromJson(f.readAll()).object();
  for (const QJsonValue& bar : bars)
    for (const QJsonValue& id : bar.toArray())
      if (id.toInt() != 0) ids.insert(static_cast<UINT>(id.toInt()));
  return ids;
}

QImage Painted(const QIcon& icon, QSize canvas, QRect rect, qreal dpr, QIcon::Mode mode, QIcon::State state) {
  QImage image(canvas * dpr, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::white);
  QPainter p(&image);
  icon.paint(&p, rect, Qt::AlignCenter, mode, state);
  return image;
}
}  // namespace

// A button's picture, drawn when first shown, is the picture drawn at once: in every mode
// and state, at the sizes and pixel ratios a button or menu asks for, as a pixmap and painted.
TEST(ToolbarArtTest, PictureDrawnOnFirstUseIsThePictureDrawnAtOnce) {
  qvx::LoadMusicFont();
  const std::set<UINT> ids = ToolbarCommands();
  ASSERT_GT(ids.size(), 50u);
  const QIcon::Mode modes[] = {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected};
  for (UINT id : ids) {
    SCOPED_TRACE(id);
    const QIcon drawn = ToolbarArt::DrawCommandIcon(id);
    const QIcon lazy = ToolbarArt::CommandIcon(id);
    ASSERT_FALSE(lazy.isNull());
    EXPECT_EQ(lazy.availableSizes(), drawn.availableSizes());
    for (QIcon::Mode mode : modes) {
      for (QIcon::State state : {QIcon::Off, QIcon::On}) {
        for (QSize size : {QSize(16, 16), QSize(20, 20), QSize(24, 24), QSize(40, 40), QSize(48, 20)}) {
          EXPECT_EQ(lazy.actualSize(size, mode, state), drawn.actualSize(size, mode, state));
          for (qreal dpr : {1.0, 1.5, 2.0}) {
            const QPixmap a = lazy.pixmap(size, dpr, mode, state), b = drawn.pixmap(size, dpr, mode, state);
            EXPECT_EQ(a.devicePixelRatio(), b.devicePixelRatio());
            EXPECT_EQ(a.toImage(), b.toImage()) << size.width() << "x" << size.height() << " at " << dpr;
          }
        }
        for (qreal dpr : {1.0, 2.0}) {
          EXPECT_EQ(Painted(lazy, QSize(30, 26), QRect(3, 2, 24, 22), dpr, mode, state),
                    Painted(drawn, QSize(30, 26), QRect(3, 2, 24, 22), dpr, mode, state));
        }
      }
    }
  }
}

// Copies share the drawn picture and outlive the icon they were made from.
TEST(ToolbarArtTest, CopiesOfAPictureOutliveTheOriginal) {
  QIcon copy;
  {
    QIcon icon = ToolbarArt::CommandIcon(ToolbarCommands().begin().operator*());
    copy = icon;
    (void)icon.pixmap(20, 20);
  }
  QIcon detached = copy;
  detached.addPixmap(QPixmap(8, 8), QIcon::Active);
  EXPECT_FALSE(copy.pixmap(20, 20).isNull());
  EXPECT_FALSE(detached.pixmap(20, 20).isNull());
}
