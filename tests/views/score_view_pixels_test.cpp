// The score view's picture, pixel for pixel: a full repaint of the six-track fixture at fixed
// positions against the hashes of pictures that were looked at (each bar drawn from a whole
// pixel), and scrolled pictures against full repaints.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <cstdio>
#include <string>
#include <vector>

#include "model/document.h"
#include "model/bar_info.h"
#include "model/event.h"
#include "model/theory/key_signature.h"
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
      {"start", 0, 100, 0, 0, false, "c9697367cdf36c98dd8036bc7d41738319d49582"},
      {"middle", 25, 100, 0, 2, true, "537f3661c6bc63c8695bed5b42f1cbaa286303ea"},
      {"zoomed", 7, 133, 20, 1, false, "b667215e8b844f96166cc1edbcfe9b2026d9fe24"},
      {"small", 40, 75, 0, 5, false, "f28cddf3eb11b12758d7d850bfdcb56bcd6d9d82"},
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

// A scroll moves what is drawn and draws only what changed; the picture must be the one a
// full repaint of the same position draws, for every step, in both directions, at several
// zooms, across bars of other widths and a key change (where the view draws all again).
TEST(ScoreViewPixels, AScrolledPictureIsTheFullRepaintOfItsPosition) {
  ScoreFixture f(60);
  f.doc.GetBarAt(9)->SetWidth(5200);
  f.doc.GetBarAt(10)->SetWidth(1900);
  f.doc.GetBarAt(14)->SetTimeSignature(3, 4);
  CKeySignature d;
  d.SetKeyBySharps(2, CKeySignature::kMajor);
  f.doc.SetKeySignatureAt(&d, 30);
  f.doc.AssignKeySignaturesToBars();
  f.doc.SetCurrentTrack(2);
  for (int i = 20; i < 230; i += 9) f.doc.AddToEventSelection(f.doc.GetVoiceEvents(1, 0)->at(i).get());
  f.doc.UpdateAllViews(nullptr, 0);

  CQVX20View reference;
  reference.SetDocument(&f.doc);
  reference.resize(1920, 1080);
  reference.OnInitialUpdate();
  auto expected = [&](const CQVX20View& scrolled) {
    reference.SetZoom(scrolled.GetZoom());
    reference.OnVScroll(scrolled.GetVScroll());
    reference.SetFirstVisibleBar(scrolled.GetFirstVisibleBar());
    reference.Invalidate();
    reference.DrawInvalid(QRegion(reference.rect()));
    return reference.GetWindowImage()->Snapshot();
  };

  struct Step {
    int bars;
    bool page;
  };
  std::vector<Step> steps;
  for (int i = 0; i < 40; ++i) steps.push_back({1, false});
  for (int i = 0; i < 6; ++i) steps.push_back({1, true});
  for (int i = 0; i < 55; ++i) steps.push_back({-1, false});
  for (int i = 0; i < 4; ++i) steps.push_back({-1, true});
  for (int zoom : {100, 133, 75}) {
    f.view.SetZoom(zoom);
    f.view.OnVScroll(zoom == 133 ? 20 : 0);
    f.view.ScrollToBar(0);
    f.view.DrawInvalid(QRegion(f.view.rect()));
    int moved = 0, position = 0;
    for (const Step& s : steps) {
      ++position;
      const int before = f.view.GetFirstVisibleBar();
      if (s.page) f.view.OnHScroll(s.bars > 0 ? CQVX20View::HScroll::PageRight : CQVX20View::HScroll::PageLeft);
      else f.view.OnScrollBy(s.bars);
      if (f.view.GetFirstVisibleBar() == before) continue;
      if (f.view.IsPictureCurrent()) ++moved;  // drawn at once: the picture was moved
      f.view.DrawInvalid(QRegion(f.view.rect()));
      const QImage got = f.view.GetWindowImage()->Snapshot();
      const QImage want = expected(f.view);
      if (got != want) {
        const std::string name = "scrolled-" + std::to_string(zoom) + "-" + std::to_string(position);
        ADD_FAILURE() << "zoom " << zoom << ", step " << position << ", first bar " << f.view.GetFirstVisibleBar()
                      << ": " << Keep(got, name) << " against " << Keep(want, name + "-full");
        break;
      }
    }
    // Most steps move the picture; those across the key change draw it whole.
    EXPECT_GT(moved, 60) << "zoom " << zoom;
  }
  // A jump of more than a screen draws everything again, and right.
  f.view.SetZoom(100);
  f.view.ScrollToBar(0);
  f.view.DrawInvalid(QRegion(f.view.rect()));
  f.view.OnHScroll(CQVX20View::HScroll::ThumbTrack, 25);
  f.view.DrawInvalid(QRegion(f.view.rect()));
  EXPECT_EQ(f.view.GetWindowImage()->Snapshot(), expected(f.view));
}
