// The score view's picture, pixel for pixel: a full repaint of the six-track fixture at fixed
// positions against the hashes of the picture it has always drawn.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <cstdio>
#include <string>

#include "model/document.h"
#include "model/event.h"
#include "platform/gdi/music_font.h"
#include "platform/gdi/window_image.h"
#include "views/score_view.h"
#include "views/song_fixture_support.h"

namespace {
struct ScoreFixture {
  explicit ScoreFixture(int bars = 50) {
    qvx::LoadMusicFont();
    BuildFixtureSong(doc, bars, 6);
    view.SetDocument(&doc);
    view.resize(1920, 1080);
    view.OnInitialUpdate();
  }
  // Everything drawn again, as after hint 0.
  QImage FullRepaint() {
    view.Invalidate();
    view.DrawInvalid(QRegion(view.rect()));
    return view.GetWindowImage()->Snapshot();
  }
  CQVX20Doc doc;
  CQVX20View view;
};

std::string PixelHash(const QImage& image) {
  QCryptographicHash hash(QCryptographicHash::Sha1);
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb rgb = line[x] & 0xFFFFFFu;
      hash.addData(QByteArrayView(reinterpret_cast<const char*>(&rgb), 3));
    }
  }
  return hash.result().toHex().toStdString();
}

// Writes the picture for a look when it no longer matches (to QVX_SCORE_PIXELS_DIR, where
// every picture goes when it is set, or the temporary folder).
std::string Keep(const QImage& image, const std::string& name) {
  const QString dir = qEnvironmentVariable("QVX_SCORE_PIXELS_DIR", QDir::tempPath());
  const std::string path = QDir(dir).filePath(QString::fromStdString("score-view-" + name + ".png")).toStdString();
  image.save(QString::fromStdString(path));
  return path;
}
}  // namespace

TEST(ScoreViewPixels, FullRepaintDrawsThePictureItAlwaysDrew) {
  struct Case {
    const char* name;
    int firstBar, zoom, vscroll, currentTrack;
    bool selectSome;
    const char* hash;
  } cases[] = {
      {"start", 0, 100, 0, 0, false, "3b4e1d0f4f234949d3f09a99a35fde8bfde06431"},
      {"middle", 25, 100, 0, 2, true, "12f91ef79b6db4a17594fe0ebc0bc2539df12f84"},
      {"zoomed", 7, 133, 20, 1, false, "3b6a83bb0171eb0b833b61674119d6333452a04f"},
      {"small", 40, 75, 0, 5, false, "dcca717092153b142948b6e51b0dad8500f2c233"},
  };
  ScoreFixture f;
  for (const Case& c : cases) {
    f.view.SetZoom(c.zoom);
    f.view.OnVScroll(c.vscroll);
    f.view.ScrollToBar(c.firstBar);
    f.doc.SetCurrentTrack(c.currentTrack);
    f.doc.ClearEventSelection(1);
    if (c.selectSome)
      for (int i = 200; i < 260; i += 7) f.doc.AddToEventSelection(f.doc.GetVoiceEvents(0, 0)->at(i).get());
    const QImage image = f.FullRepaint();
    const std::string hash = PixelHash(image);
    if (qEnvironmentVariableIsSet("QVX_SCORE_PIXELS_DIR")) Keep(image, c.name);
    EXPECT_EQ(hash, c.hash) << c.name << ": " << Keep(image, c.name);
  }
}
