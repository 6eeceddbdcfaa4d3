// Drawing onto images: pen widths, the filled-shape edge rule, text placement under y-up
// mappings, raster operations, window images, memory DCs and PDF output.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

#include "platform/gdi/client_dc.h"
#include "platform/gdi/draw_list.h"
#include "platform/gdi/music_font.h"
#include "platform/gdi/painter_device.h"
#include "platform/gdi/qt_fonts.h"
#include "platform/gdi/printer_dc.h"
#include "platform/gdi/window_image.h"

namespace {

QImage White(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  return img;
}

bool Dark(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 128; }

// The box of dark pixels, or a null rectangle.
QRect Ink(const QImage& img) {
  QRect r;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (Dark(img, x, y)) r |= QRect(x, y, 1, 1);
  return r;
}

void PrepareScoreView(CDC& dc, int zoom, int vscroll) {
  dc.SetMapMode(MM_ISOTROPIC);
  dc.SetWindowExt(1440, -1440);
  dc.SetWindowOrg(0, 210);
  dc.SetViewportExt(zoom, zoom);
  dc.SetViewportOrg(0, -3 * vscroll);
}

TEST(Render, ScoreViewMappingPlacesPixels) {
  const struct { int zoom, vscroll; CPoint logical; QPoint pixel; } cases[] = {
      {100, 0, {1440, 210}, {100, 0}},
      {100, 0, {720, -1230}, {50, 100}},
      {150, 10, {100, 0}, {10, -8}},
      {150, 10, {2000, -3000}, {208, 304}},
  };
  for (auto c : cases) {
    QImage img = White(400, 500);
    CImageDC dc(&img);
    PrepareScoreView(dc, c.zoom, c.vscroll);
    // Moved 100 pixels down so negative device rows land on the image.
    dc.SetViewportOrg(0, dc.GetViewportOrg().y + 100);
    dc.SetPixel(c.logical, RGB(0, 0, 0));
    EXPECT_EQ(Ink(img), QRect(c.pixel + QPoint(0, 100), QSize(1, 1))) << "zoom " << c.zoom;
  }
}

TEST(Render, PenWidthIsInLogicalUnits) {
  // At viewport extent v, 1440 units are v pixels: a 10-unit pen is v / 144 pixels wide.
  const struct { int zoom, pixels; } cases[] = {{1440, 10}, {720, 5}, {288, 2}, {100, 1}};
  for (auto c : cases) {
    QImage img = White(120, 120);
    CImageDC dc(&img);
    PrepareScoreView(dc, c.zoom, 0);
    CPen pen(PS_SOLID, 10, RGB(0, 0, 0));
    dc.SelectObject(&pen);
    // A horizontal line 60 pixels below the top.
    int y = 210 - 60 * 1440 / c.zoom + 1;
    dc.MoveTo(0, y);
    dc.LineTo(1440 * 100 / c.zoom, y);
    int dark = 0;
    for (int row = 0; row < img.height(); ++row) dark += Dark(img, 50, row);
    EXPECT_EQ(dark, c.pixels) << "zoom " << c.zoom;
  }
}

TEST(Render, FilledShapesLeaveOutTheirRightAndBottomEdges) {
  QImage img = White(40, 40);
  CImageDC dc(&img);
  CBrush black(RGB(0, 0, 0));
  dc.FillRect(CRect(10, 10, 20, 20), &black);
  EXPECT_EQ(Ink(img), QRect(10, 10, 10, 10));

  // With a pen the outline lies on the inside pixels; without one the fill is one
  // pixel narrower and lower.
  img.fill(Qt::white);
  dc.SelectStockObject(BLACK_BRUSH);
  dc.Rectangle(5, 5, 15, 25);
  EXPECT_EQ(Ink(img), QRect(5, 5, 10, 20));
  img.fill(Qt::white);
  dc.SelectStockObject(NULL_PEN);
  dc.Rectangle(5, 5, 15, 25);
  EXPECT_EQ(Ink(img), QRect(5, 5, 9, 19));

  // Under a y-up mapping the rule applies on the device: a rest box 180 wide and 65
  // high at (0, top) covers whole device pixels from its device top-left.
  img.fill(Qt::white);
  CImageDC up(&img);
  up.SetMapMode(MM_ISOTROPIC);
  up.SetWindowExt(1440, -1440);
  up.SetViewportExt(144, 144);  // 10 units a pixel
  up.FillRect(CRect(100, -100, 280, -165), &black);
  EXPECT_EQ(Ink(img), QRect(10, 10, 18, 7));  // y 10 .. 16.5 -> rows 10..16
}

TEST(Render, TextStaysUprightAndAlignsUnderYUp) {
  ASSERT_TRUE(qvx::LoadMusicFont());
  QImage img = White(300, 200);
  CImageDC dc(&img);
  dc.SetMapMode(MM_ISOTROPIC);
  dc.SetWindowExt(1440, -1440);
  dc.SetViewportExt(1440, 1440);  // one unit a pixel, y up
  dc.SetViewportOrg(0, 100);
  CFont font;
  LOGFONT lf;
  lf.lfHeight = -80;
  lf.SetFaceName("Arial");
  font.CreateFontIndirect(&lf);
  dc.SelectObject(&font);
  dc.SetBkMode(TRANSPARENT);
  TEXTMETRIC tm;
  dc.GetTextMetrics(&tm);

  // Baseline: the ink of "L" ends at the baseline row (device y 100); its foot is at the
  // bottom, so the text is not mirrored.
  dc.SetTextAlign(TA_LEFT | TA_BASELINE);
  dc.TextOut(20, 0, "L");
  QRect ink = Ink(img);
  EXPECT_NEAR(ink.bottom(), 99, 1);
  EXPECT_NEAR(ink.left(), 20 + 6, 4);
  int topRow = 0, bottomRow = 0;
  for (int x = ink.left(); x <= ink.right(); ++x) {
    topRow += Dark(img, x, ink.top() + 1);
    bottomRow += Dark(img, x, ink.bottom() - 1);
  }
  EXPECT_GT(bottomRow, 2 * topRow);

  // Top: the cell top is at the point, so the capital starts ascent - cap height lower.
  img.fill(Qt::white);
  dc.SetTextAlign(TA_LEFT | TA_TOP);
  dc.TextOut(20, 0, "H");
  ink = Ink(img);
  int capHeight = static_cast<int>(80 * 1409 / 2048.0);
  EXPECT_NEAR(ink.top(), 100 + (tm.tmAscent - capHeight), 2);

  // Centre: the ink is centred on the point (the letter is symmetric).
  img.fill(Qt::white);
  dc.SetTextAlign(TA_CENTER | TA_BASELINE);
  dc.TextOut(150, 0, "H");
  ink = Ink(img);
  EXPECT_NEAR((ink.left() + ink.right()) / 2.0, 150, 2);
  EXPECT_NEAR(ink.bottom(), 99, 1);
}

TEST(Render, FontHeightsEscapementAndWidth) {
  ASSERT_TRUE(qvx::LoadMusicFont());
  QImage img = White(200, 200);
  CImageDC dc(&img);
  auto select = [&](CFont& font, LONG height, LONG width, LONG escapement) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.SetFaceName("Times New Roman");
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
  };
  TEXTMETRIC tm;
  CFont em, cell, narrow, turned;
  // Negative: the character height (cell less internal leading).
  select(em, -100, 0, 0);
  dc.GetTextMetrics(&tm);
  EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, 100, 1);
  // Positive: the cell height.
  select(cell, 100, 0, 0);
  dc.GetTextMetrics(&tm);
  EXPECT_NEAR(tm.tmHeight, 100, 1);
  // A width asks for that average character width.
  select(narrow, -210, 75, 0);
  dc.GetTextMetrics(&tm);
  EXPECT_NEAR(tm.tmAveCharWidth, 75, 2);
  // Escapement 900 turns the line a quarter counter-clockwise: it runs upwards.
  select(turned, -40, 0, 900);
  dc.SetBkMode(TRANSPARENT);
  dc.TextOut(100, 180, "IIIIIIII");
  QRect ink = Ink(img);
  EXPECT_GT(ink.height(), 2 * ink.width());
  EXPECT_LE(ink.bottom(), 180);
}

TEST(Render, XorDrawnTwiceRestoresTheImage) {
  QImage img = White(100, 80);
  {
    CImageDC dc(&img);
    CBrush brush(RGB(30, 160, 90));
    dc.FillRect(CRect(10, 10, 60, 50), &brush);
    dc.TextOut(5, 50, "score");
  }
  const QImage before = img.copy();
  const int rops[] = {R2_XORPEN, R2_NOT, R2_NOTXORPEN};
  for (int rop : rops) {
    CImageDC dc(&img);
    PrepareScoreView(dc, 133, 4);
    CPen pen(PS_SOLID, 30, RGB(255, 0, 255));
    dc.SelectObject(&pen);
    dc.SetROP2(rop);
    for (int pass = 0; pass < 2; ++pass) {
      dc.MoveTo(300, 0);
      dc.LineTo(300, -20000);
      if (pass == 0) {
        EXPECT_NE(img, before) << "rop " << rop;
      }
    }
    EXPECT_EQ(img, before) << "rop " << rop;
    for (int pass = 0; pass < 2; ++pass) {
      dc.InvertRect(CRect(0, 0, 400, -400));
      dc.DrawFocusRect(CRect(100, -100, 700, -600));
    }
    EXPECT_EQ(img, before) << "rop " << rop;
  }
}

TEST(Render, PolygonFillModesAndFilledPaths) {
  // A five-pointed star drawn in one stroke: its centre is inside twice.
  const CPoint star[5] = {{50, 5}, {78, 90}, {5, 37}, {95, 37}, {22, 90}};
  QImage img = White(100, 100);
  CImageDC dc(&img);
  dc.SelectStockObject(BLACK_BRUSH);
  dc.SelectStockObject(NULL_PEN);
  dc.SetPolyFillMode(ALTERNATE);
  dc.Polygon(star, 5);
  EXPECT_FALSE(Dark(img, 50, 50));
  EXPECT_TRUE(Dark(img, 50, 20));
  img.fill(Qt::white);
  dc.SetPolyFillMode(WINDING);
  dc.Polygon(star, 5);
  EXPECT_TRUE(Dark(img, 50, 50));

  // A slur: two curves from the same ends, filled with the alternate rule, leave the
  // crescent between them.
  img.fill(Qt::white);
  dc.SetPolyFillMode(ALTERNATE);
  dc.BeginPath();
  const CPoint outer[4] = {{10, 80}, {30, 20}, {70, 20}, {90, 80}};
  const CPoint inner[4] = {{10, 80}, {30, 40}, {70, 40}, {90, 80}};
  dc.PolyBezier(outer, 4);
  dc.PolyBezier(inner, 4);
  dc.EndPath();
  dc.FillPath();
  EXPECT_TRUE(Dark(img, 50, 40));   // between the curves
  EXPECT_FALSE(Dark(img, 50, 70));  // under both
  EXPECT_FALSE(Dark(img, 50, 20));  // above both
}

TEST(Render, ClipRectangleLimitsDrawing) {
  QImage img = White(50, 50);
  CImageDC dc(&img);
  dc.IntersectClipRect(10, 10, 20, 20);
  CBrush black(RGB(0, 0, 0));
  dc.FillRect(CRect(0, 0, 50, 50), &black);
  EXPECT_EQ(Ink(img), QRect(10, 10, 10, 10));
  CRect box;
  dc.GetClipBox(&box);
  EXPECT_EQ(box, CRect(10, 10, 20, 20));
}

TEST(Render, MemoryBitmapsCopyIntoImages) {
  CBitmap sprite;
  ASSERT_TRUE(sprite.CreateBitmap(20, 10));
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  CBitmap* old = mem.SelectObject(&sprite);
  EXPECT_EQ(old, nullptr);
  CBrush red(RGB(255, 0, 0));
  mem.FillRect(CRect(0, 0, 10, 10), &red);
  EXPECT_EQ(mem.GetPixel(2, 2), RGB(255, 0, 0));
  EXPECT_EQ(mem.GetPixel(15, 2), RGB(255, 255, 255));

  QImage img = White(40, 40);
  CImageDC dc(&img);
  EXPECT_TRUE(dc.BitBlt(5, 5, 20, 10, &mem, 0, 0, SRCCOPY));
  EXPECT_EQ(img.pixel(6, 6), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(20, 6), qRgb(255, 255, 255));
  // A mask copied with AND keeps black where the mask is black.
  CBrush black(RGB(0, 0, 0));
  mem.FillRect(CRect(0, 0, 20, 10), &black);
  mem.FillRect(CRect(0, 0, 5, 10), &red);
  EXPECT_TRUE(dc.BitBlt(5, 5, 20, 10, &mem, 0, 0, SRCAND));
  EXPECT_EQ(img.pixel(6, 6), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(20, 6), qRgb(0, 0, 0));
}

TEST(Render, MemoryDCOutlivingItsBitmapDrawsSafely) {
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  {
    CBitmap board;
    ASSERT_TRUE(board.CreateCompatibleBitmap(&mem, 30, 30));
    mem.SelectObject(&board);
  }
  CBrush black(RGB(0, 0, 0));
  mem.FillRect(CRect(0, 0, 10, 10), &black);
  EXPECT_EQ(mem.GetPixel(1, 1), RGB(0, 0, 0));
  CBitmap none;
  EXPECT_FALSE(none.LoadBitmap(151));  // no resources installed
}

TEST(WindowImage, ClientDCDrawsIntoTheImageAndAsksForARepaint) {
  std::vector<CRect> repaints;
  CWindowImage image([&](const CRect& r) { repaints.push_back(r); });
  image.Resize(CSize(100, 50), 2.0);
  EXPECT_EQ(image.GetSize(), CSize(100, 50));
  {
    CClientDC dc(&image);
    CBrush black(RGB(0, 0, 0));
    dc.FillRect(CRect(10, 10, 20, 20), &black);
  }
  ASSERT_EQ(repaints.size(), 1u);
  EXPECT_EQ(repaints[0], CRect(10, 10, 20, 20));
  QImage snap = image.Snapshot();
  EXPECT_EQ(snap.width(), 200);  // drawn at the device-pixel ratio
  EXPECT_TRUE(Dark(snap, 25, 25));
  EXPECT_FALSE(Dark(snap, 41, 41));

  // Painting draws without asking for another repaint, clipped to the painted part.
  CRect part(0, 0, 15, 50);
  {
    CPaintDC dc(&image, &part);
    CBrush grey(RGB(100, 100, 100));
    dc.FillRect(CRect(0, 0, 100, 50), &grey);
  }
  EXPECT_EQ(repaints.size(), 1u);
  snap = image.Snapshot();
  EXPECT_EQ(snap.pixel(20, 80), qRgb(100, 100, 100));
  EXPECT_EQ(snap.pixel(180, 80), qRgb(255, 255, 255));

  // Growing keeps what was there.
  image.Resize(CSize(150, 60), 2.0);
  snap = image.Snapshot();
  EXPECT_EQ(snap.pixel(20, 80), qRgb(100, 100, 100));
  EXPECT_EQ(snap.pixel(280, 110), qRgb(255, 255, 255));
}

TEST(WindowImage, APaintKeepsOnePainterForAllItsCallsAndTextShapesOnce) {
  ASSERT_TRUE(qvx::LoadMusicFont());
  CWindowImage image;
  image.Resize(CSize(120, 40), 1.0);
  {
    CPaintDC dc(&image, nullptr);
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    dc.SelectObject(&pen);
    for (int x = 0; x < 100; x += 10) {
      dc.MoveTo(x, 0);
      dc.LineTo(x, 10);
    }
    // Drawing through another DC meanwhile does nothing, and does not wait.
    CClientDC other(&image);
    CBrush red(RGB(255, 0, 0));
    other.FillRect(CRect(0, 20, 10, 30), &red);
  }
  QImage snap = image.Snapshot();
  for (int x = 0; x < 100; x += 10) EXPECT_TRUE(Dark(snap, x, 5)) << x;
  EXPECT_EQ(snap.pixel(5, 25), qRgb(255, 255, 255));
  {
    CClientDC after(&image);
    CBrush red(RGB(255, 0, 0));
    after.FillRect(CRect(0, 20, 10, 30), &red);
  }
  EXPECT_EQ(image.Snapshot().pixel(5, 25), qRgb(255, 0, 0));

  // The same text in the same font is shaped once and drawn the same way each time.
  LOGFONT lf;
  lf.SetFaceName("Times New Roman");
  lf.lfHeight = -20;
  const qvx::ResolvedFont f = qvx::ResolveFont(lf);
  EXPECT_EQ(qvx::ShapeText(f, "12"), qvx::ShapeText(f, "12"));
  EXPECT_NE(qvx::ShapeText(f, "12"), qvx::ShapeText(f, "21"));
  EXPECT_DOUBLE_EQ(qvx::ShapeText(f, "12")->advance, QFontMetricsF(f.font).horizontalAdvance("12"));
  QImage a(60, 30, QImage::Format_RGB32), b(60, 30, QImage::Format_RGB32);
  for (QImage* img : {&a, &b}) {
    img->fill(Qt::white);
    CImageDC dc(img);
    CFont font;
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    dc.TextOut(5, 5, "12");
  }
  EXPECT_EQ(a, b);
  int dark = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) dark += Dark(a, x, y) ? 1 : 0;
  EXPECT_GT(dark, 10);
}

// A paint puts solid thin lines off and draws them together (level and upright ones as
// filled rows and columns): the pixels are those of each line drawn on its own, in every
// colour and clip, with other drawing between the runs.
TEST(WindowImage, APaintDrawsItsThinLinesAsEachCallAloneWould) {
  constexpr int kW = 90, kH = 70;
  QImage alone = White(kW, kH);
  CImageDC reference(&alone);
  CWindowImage image;
  image.Resize(CSize(kW, kH), 1.0);
  image.Erase(CRect(0, 0, kW, kH), RGB(255, 255, 255));
  {
    CPaintDC paint(&image, nullptr);
    unsigned seed = 12345;
    auto next = [&seed](int n) {
      seed = seed * 1103515245u + 12345u;
      return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
    };
    for (int i = 0; i < 3000; ++i) {
      // Runs of a few lines in one pen and clip, then something else now and then.
      if (i % 7 == 0) {
        const COLORREF color = RGB(next(256), next(256), next(256));
        const int width = next(2);
        const bool clip = next(3) == 0;
        const CRect box(next(40), next(30), 30 + next(60), 20 + next(50));
        for (CDC* dc : {static_cast<CDC*>(&reference), static_cast<CDC*>(&paint)}) {
          CPen pen(PS_SOLID, width, color);
          dc->SelectObject(&pen);  // the DC copies what it draws with
          dc->SelectClipRect(nullptr);
          if (clip) dc->IntersectClipRect(box);
        }
        if (next(4) == 0) {
          const CRect fill(next(kW), next(kH), next(kW), next(kH));
          reference.FillSolidRect(fill, RGB(0, 128, 0));
          paint.FillSolidRect(fill, RGB(0, 128, 0));
        }
      }
      int x1 = next(kW + 40) - 20, y1 = next(kH + 40) - 20, x2 = next(kW + 40) - 20, y2 = next(kH + 40) - 20;
      switch (next(4)) {
        case 0: y2 = y1; break;
        case 1: x2 = x1; break;
        case 2: if (next(4) == 0) x2 = x1, y2 = y1; break;
        default: break;
      }
      for (CDC* dc : {static_cast<CDC*>(&reference), static_cast<CDC*>(&paint)}) {
        dc->MoveTo(x1, y1);
        dc->LineTo(x2, y2);
      }
    }
  }
  const QImage painted = image.Snapshot();
  int differing = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if ((painted.pixel(x, y) & 0xFFFFFF) != (alone.pixel(x, y) & 0xFFFFFF)) ++differing;
  EXPECT_EQ(differing, 0);
}

TEST(WindowImage, AnotherThreadMayDrawWhileTheWindowShowsTheImage) {
  std::atomic<int> repaints{0};
  CWindowImage image([&](const CRect&) { ++repaints; });
  image.Resize(CSize(64, 64), 1.0);
  std::thread light([&] {
    for (int i = 0; i < 200; ++i) {
      CClientDC dc(&image);
      CBrush brush(i % 2 ? RGB(255, 0, 0) : RGB(0, 128, 0));
      dc.FillRect(CRect(4, 4, 20, 20), &brush);
    }
  });
  for (int i = 0; i < 200; ++i) {
    QImage shown(64, 64, QImage::Format_RGB32);
    QPainter p(&shown);
    image.Paint(p, QRect(0, 0, 64, 64));
  }
  light.join();
  EXPECT_EQ(repaints.load(), 200);
  EXPECT_EQ(image.Snapshot().pixel(10, 10), qRgb(255, 0, 0));
}

TEST(Printing, WritesPdfPages) {
  ASSERT_TRUE(qvx::LoadMusicFont());
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::string path = QDir(dir.path()).filePath("out.pdf").toStdString();
  {
    CPrinterDC dc(path, 300);
    EXPECT_TRUE(dc.IsPrinting());
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 300);
    EXPECT_EQ(dc.GetDeviceCaps(PHYSICALWIDTH), 2550);  // 8.5 inches
    ASSERT_GT(dc.StartDoc("song"), 0);
    for (int page = 1; page <= 2; ++page) {
      ASSERT_GT(dc.StartPage(), 0);
      dc.SetMapMode(MM_ISOTROPIC);
      dc.SetWindowExt(1440, 1440);
      dc.SetViewportExt(dc.GetDeviceCaps(LOGPIXELSX), -dc.GetDeviceCaps(LOGPIXELSY));
      dc.SetWindowOrg(360, 120);
      CFont font;
      LOGFONT lf = GetMusicLogFont();
      lf.lfHeight = -460;
      font.CreateFontIndirect(&lf);
      CFont* old = dc.SelectObject(&font);
      dc.TextOut(1080, -1080, "\xB2");
      dc.SelectObject(old);
      dc.MoveTo(1080, -2000);
      dc.LineTo(11160, -2000);
      ASSERT_GT(dc.EndPage(), 0);
    }
    ASSERT_GT(dc.EndDoc(), 0);
  }
  QFile f(QString::fromStdString(path));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QByteArray data = f.readAll();
  EXPECT_TRUE(data.startsWith("%PDF"));
  EXPECT_TRUE(data.contains("VeskarSpecial")) << "the music font is embedded";
  EXPECT_EQ(data.count("/Type /Page\n") + data.count("/Type /Page\r") + data.count("/Type /Page "), 2)
      << "pages in the file";
}

}  // namespace

namespace {
// Random drawing of every kind the score uses: thin, wide and sloped lines, smoothed
// polygons and curves, ellipses, fills and texts, music glyphs whose ink leaves their cell
// among them. The same seed draws the same.
void DrawMixture(CDC* dc, unsigned seed, int w, int h) {
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
  };
  LOGFONT music = GetMusicLogFont();
  music.lfHeight = -96;
  LOGFONT text;
  text.SetFaceName("Times New Roman");
  text.lfHeight = -14;
  CFont musicFont, textFont;
  musicFont.CreateFontIndirect(&music);
  textFont.CreateFontIndirect(&text);
  for (int i = 0; i < 120; ++i) {
    const COLORREF color = RGB(next(256), next(256), next(256));
    CPen pen(PS_SOLID, next(3), color);
    CBrush brush(RGB(next(256), next(256), next(256)));
    dc->SelectObject(&pen);
    dc->SelectObject(&brush);
    const int x = next(w + 60) - 30, y = next(h + 60) - 30;
    switch (next(6)) {
      case 0: {
        dc->MoveTo(x, y);
        dc->LineTo(x + next(120) - 60, next(3) == 0 ? y : y + next(40) - 20);
        break;
      }
      case 1: {
        const CPoint beam[4] = {{x, y}, {x + 40 + next(40), y + next(12)}, {x + 40 + next(40), y + 4 + next(12)}, {x, y + 4}};
        dc->Polygon(beam, 4);
        break;
      }
      case 2: {
        const CPoint curve[4] = {{x, y}, {x + next(30), y - next(30)}, {x + next(60), y - next(30)}, {x + 60, y}};
        dc->PolyBezier(curve, 4);
        break;
      }
      case 3: dc->Ellipse(x, y, x + 4 + next(20), y + 4 + next(20)); break;
      case 4: dc->FillSolidRect(CRect(x, y, x + next(50), y + next(30)), color); break;
      default: {
        dc->SelectObject(next(2) ? &musicFont : &textFont);
        dc->SetTextColor(color);
        dc->SetBkMode(next(4) == 0 ? OPAQUE : TRANSPARENT);
        dc->SetTextAlign(next(2) ? TA_CENTER | TA_BASELINE : TA_LEFT | TA_TOP);
        // Music glyphs that reach well past their cell, and plain letters.
        const char glyphs[] = {static_cast<char>(170), static_cast<char>(173), static_cast<char>(166),
                               static_cast<char>(209), 'q', 'B'};
        dc->TextOut(x, y, std::string(1 + next(3), glyphs[next(6)]));
        break;
      }
    }
  }
}
}  // namespace

// Areas drawn again are the pixels a paint of the whole image draws there, whatever the
// calls cut across them; the rest of the image is left as it was, and the bounds sink
// hears every call, drawn or left out.
TEST(WindowImage, AreasDrawnAgainAreThePixelsOfAWholePaint) {
  ASSERT_TRUE(qvx::LoadMusicFont());
  constexpr int kW = 240, kH = 160;
  CWindowImage whole, areas;
  for (CWindowImage* image : {&whole, &areas}) image->Resize(CSize(kW, kH), 1.0);
  for (unsigned seed = 1; seed <= 60; ++seed) {
    whole.Erase(CRect(0, 0, kW, kH), RGB(255, 255, 255));
    CUnionBounds everything;
    {
      CPaintDC dc(&whole, nullptr);
      dc.SetBoundsSink(&everything);
      DrawMixture(&dc, seed, kW, kH);
    }
    areas.Erase(CRect(0, 0, kW, kH), RGB(1, 2, 3));
    // A tall strip, and a small square that most calls miss: a call whose box falls short
    // of its pixels leaves some of them out.
    const int x = static_cast<int>(seed * 37 % (kW - 6)), y = static_cast<int>(seed * 53 % (kH - 6));
    const std::vector<CRect> redraw = {CRect(x, y, x + 5, y + 5), CRect((x + 120) % (kW - 20), 0, (x + 120) % (kW - 20) + 17, kH)};
    CUnionBounds heard;
    areas.DrawAreas(redraw, [&](CDC* dc) {
      dc->SetBoundsSink(&heard);
      DrawMixture(dc, seed, kW, kH);
    });
    // A call left out is heard with a box at least as large as the one it draws.
    CRect both;
    both.UnionRect(heard.Box(), everything.Box());
    EXPECT_EQ(both, heard.Box()) << seed;
    const QImage want = whole.Snapshot(), got = areas.Snapshot();
    int wrong = 0, touched = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const bool inside = std::any_of(redraw.begin(), redraw.end(), [&](const CRect& r) { return r.PtInRect(CPoint(x, y)); });
        if (inside && (got.pixel(x, y) & 0xFFFFFF) != (want.pixel(x, y) & 0xFFFFFF)) ++wrong;
        if (!inside && (got.pixel(x, y) & 0xFFFFFF) != 0x010203) ++touched;
      }
    EXPECT_EQ(wrong, 0) << seed;
    EXPECT_EQ(touched, 0) << seed;
  }
}

// A scroll moves what lies inside each moved rectangle and nothing else, and draws its
// areas over the moved picture.
TEST(WindowImage, AScrollMovesInsideItsRectanglesAndDrawsItsAreas) {
  constexpr int kW = 64, kH = 32;
  CWindowImage image;
  image.Resize(CSize(kW, kH), 1.0);
  image.Erase(CRect(0, 0, kW, kH), RGB(255, 255, 255));
  {
    CPaintDC dc(&image, nullptr);
    for (int x = 0; x < kW; ++x) dc.FillSolidRect(CRect(x, 0, x + 1, kH), RGB(x, 100, 200));
  }
  for (int dx : {-5, 7}) {
    const QImage before = image.Snapshot();
    const std::vector<CRect> moved = {CRect(10, 0, kW, 16), CRect(0, 16, 30, kH)};
    const CRect area(dx < 0 ? kW + dx : 10, 0, dx < 0 ? kW : 10 + dx, 16);
    ASSERT_TRUE(image.ScrollAndDraw(dx, moved, {area}, [](CDC* dc) { dc->FillSolidRect(CRect(0, 0, kW, kH), RGB(9, 9, 9)); }));
    const QImage after = image.Snapshot();
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        QRgb want = before.pixel(x, y);
        for (const CRect& m : moved)
          if (m.PtInRect(CPoint(x, y)) && m.PtInRect(CPoint(x - dx, y))) want = before.pixel(x - dx, y);
        if (area.PtInRect(CPoint(x, y))) want = qRgb(9, 9, 9);
        ASSERT_EQ(after.pixel(x, y) & 0xFFFFFF, want & 0xFFFFFF) << "dx " << dx << " at " << x << "," << y;
      }
  }
}

// Large music glyphs drawn again where they were, over the same pixels, come back as they
// were drawn; over other pixels they are drawn anew. Either way the paint is the one a
// device without the cache draws.
TEST(WindowImage, LargeGlyphsDrawnAgainAreThePixelsOfADrawnPaint) {
  ASSERT_TRUE(qvx::LoadMusicFont());
  constexpr int kW = 240, kH = 160;
  auto paint = [&](CDC* dc, unsigned seed, COLORREF background) {
    dc->FillSolidRect(CRect(0, 0, kW, kH), background);
    DrawMixture(dc, seed, kW, kH);
  };
  auto cache = std::make_shared<CLargeTextCache>();
  QImage cached(kW, kH, QImage::Format_RGB32);
  for (unsigned seed = 1; seed <= 12; ++seed) {
    for (COLORREF background : {RGB(255, 255, 255), RGB(255, 255, 255), RGB(200, 210, 220), RGB(255, 255, 255)}) {
      {
        auto device = std::make_unique<CPainterDevice>(&cached);
        device->KeepPainterOpen();
        device->SetLargeTextCache(cache);
        CDC dc(std::move(device));
        paint(&dc, seed, background);
      }
      QImage plain = White(kW, kH);
      {
        CImageDC dc(&plain);
        paint(&dc, seed, background);
      }
      ASSERT_EQ(cached, plain) << "seed " << seed;
    }
  }
  EXPECT_GT(cache->Size(), 0u);
}

// A paint kept as a list and drawn in parts on several threads is the paint drawn call
// after call; no two parts reach a common pixel. A paint that reads pixels back cannot be
// kept.
TEST(DrawList, APaintDrawnInPartsIsThePaintDrawnCallAfterCall) {
  ASSERT_TRUE(qvx::LoadMusicFont());
  constexpr int kW = 1200, kH = 200;
  std::size_t mostParts = 0;
  CDrawList list;  // used again for each paint, as a window does
  for (unsigned seed = 1; seed <= 30; ++seed) {
    QImage direct = White(kW, kH);
    {
      auto device = std::make_unique<CPainterDevice>(&direct);
      device->KeepPainterOpen();
      CDC dc(std::move(device));
      DrawMixture(&dc, seed, kW, kH);
    }
    QImage drawn = White(kW, kH);
    list.Clear();
    {
      CDC dc(list.Recorder(std::make_unique<CPainterDevice>(&drawn)));
      DrawMixture(&dc, seed, kW, kH);
    }
    ASSERT_TRUE(list.Complete());
    const std::vector<std::vector<std::size_t>> parts = list.Parts(drawn.size(), 4);
    mostParts = std::max(mostParts, parts.size());
    for (const std::vector<std::size_t>& part : parts) EXPECT_TRUE(std::is_sorted(part.begin(), part.end()));
    for (std::size_t a = 0; a < parts.size(); ++a)
      for (std::size_t b = a + 1; b < parts.size(); ++b)
        for (std::size_t i : parts[a])
          for (std::size_t j : parts[b]) ASSERT_FALSE(list.Reach(i).intersects(list.Reach(j))) << seed;
    list.DrawInto(drawn, 4);
    ASSERT_EQ(drawn, direct) << "seed " << seed;
  }
  EXPECT_EQ(mostParts, 4u);

  QImage image = White(40, 40);
  CDC dc(list.Recorder(std::make_unique<CPainterDevice>(&image)));
  dc.GetPixel(1, 1);
  EXPECT_FALSE(list.Complete());
}
