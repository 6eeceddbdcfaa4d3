// The built music font: every code the program draws has a real glyph at its fixed code
// point, text still reads in it, and a sheet of all music glyphs is written for review.
#include <gtest/gtest.h>

#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QRawFont>

#include <cstdio>
#include <string>

#include "music_glyph_table.h"
#include "platform/gdi/font_names.h"
#include "platform/gdi/music_font.h"
#include "platform/gdi/painter_device.h"

namespace {

class MusicFont : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(qvx::LoadMusicFont()); }

  static QRawFont Raw() {
    QFont f(QString::fromUtf8(kMusicFontFace));
    f.setPixelSize(100);
    f.setStyleStrategy(QFont::NoFontMerging);
    return QRawFont::fromFont(f);
  }

  // One byte drawn through a DC in the music font, baseline-centred in a 200 x 200 image.
  static QImage Render(unsigned char code, const char* face = kMusicFontFace, LONG weight = 400) {
    QImage img(200, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    CImageDC dc(&img);
    LOGFONT lf = GetMusicLogFont();
    lf.lfHeight = -80;
    lf.lfWeight = weight;
    lf.SetFaceName(face);
    CFont font;
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_CENTER | TA_BASELINE);
    char text[2] = {static_cast<char>(code), 0};
    dc.TextOut(100, 120, std::string_view(text, 1));
    return img;
  }

  static int InkPixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += qGray(img.pixel(x, y)) < 160;
    return n;
  }
};

TEST_F(MusicFont, RegistersRegularAndBoldFaces) {
  QStringList styles = QFontDatabase::styles(QString::fromUtf8(kMusicFontFace));
  EXPECT_TRUE(styles.contains("Regular")) << styles.join(",").toStdString();
  EXPECT_TRUE(styles.contains("Bold")) << styles.join(",").toStdString();
  EXPECT_FALSE(qvx::MusicFontDirectory().empty());
}

TEST_F(MusicFont, EveryProgramCodeHasItsOwnGlyph) {
  QRawFont raw = Raw();
  ASSERT_TRUE(raw.isValid());
  ASSERT_EQ(raw.familyName().toStdString(), std::string(kMusicFontFace));
  // A code with no glyph draws the missing-glyph shape, if anything.
  ASSERT_FALSE(raw.supportsCharacter(QChar(0xF001)));
  QImage missing = Render(0x81);  // a byte that is neither music nor text
  for (const auto& g : kMusicGlyphs) {
    char32_t cp = qvx::MusicCharToCodePoint(g.code);
    EXPECT_TRUE(raw.supportsCharacter(static_cast<uint>(cp))) << "code 0x" << std::hex << int(g.code);
    QImage img = Render(g.code);
    EXPECT_GT(InkPixels(img), 10) << g.meaning;
    EXPECT_NE(img, missing) << g.meaning;
  }
  // The glyphs are all different from each other (no code falls back to another's shape).
  for (size_t i = 0; i < std::size(kMusicGlyphs); ++i)
    for (size_t j = i + 1; j < std::size(kMusicGlyphs); ++j)
      EXPECT_NE(Render(kMusicGlyphs[i].code), Render(kMusicGlyphs[j].code))
          << kMusicGlyphs[i].meaning << " / " << kMusicGlyphs[j].meaning;
}

TEST_F(MusicFont, LettersAndDigitsReadAsTextAndPlusMinusAreAccidentals) {
  for (char c : std::string("ABCDEFGNTWfrx0123456789")) {
    EXPECT_GT(InkPixels(Render(static_cast<unsigned char>(c))), 10) << c;
    EXPECT_EQ(Render(static_cast<unsigned char>(c)), Render(static_cast<unsigned char>(c), "Arial")) << c;
  }
  // '+' and '-' are drawn as sharp and flat, not as the text font's signs.
  EXPECT_NE(Render('+'), Render('+', "Arial"));
  EXPECT_NE(Render('-'), Render('-', "Arial"));
  // Other bytes from 0x80 up that are not music symbols draw their Windows-1252 letter.
  EXPECT_EQ(Render(0xE9), Render(0xE9, "Arial"));
  EXPECT_EQ(Render(0xBD), Render(0xBD, "Arial"));
  // Bold text uses the bold face.
  EXPECT_GT(InkPixels(Render('A', kMusicFontFace, 700)), InkPixels(Render('A')));
}

// Draws every music glyph the way the program places it, with its code and meaning.
TEST_F(MusicFont, WritesTheGlyphSheet) {
  const int columns = 8;
  const int cell = 1800;  // twips
  const int rows = static_cast<int>((std::size(kMusicGlyphs) + columns - 1) / columns);
  const int pixelsPerInch = 200;
  QImage img(columns * cell * pixelsPerInch / 1440, rows * cell * pixelsPerInch / 1440, QImage::Format_RGB32);
  img.fill(Qt::white);
  CImageDC dc(&img);
  dc.SetMapMode(MM_ISOTROPIC);
  dc.SetWindowExt(1440, -1440);
  dc.SetViewportExt(pixelsPerInch, pixelsPerInch);
  dc.SetBkMode(TRANSPARENT);
  CPen staffPen(PS_SOLID, 10, RGB(150, 150, 150));
  CPen markPen(PS_SOLID, 10, RGB(255, 0, 0));
  CPen stemPen(PS_SOLID, 12, RGB(0, 0, 0));
  LOGFONT labelLog;
  labelLog.lfHeight = -150;
  labelLog.SetFaceName("Arial");
  CFont labelFont;
  labelFont.CreateFontIndirect(&labelLog);

  for (size_t i = 0; i < std::size(kMusicGlyphs); ++i) {
    const MusicGlyph& g = kMusicGlyphs[i];
    int x0 = static_cast<int>(i % columns) * cell, y0 = -static_cast<int>(i / columns) * cell;
    int cx = x0 + cell / 2, top = y0 - 500;  // staff top line
    dc.SelectObject(&staffPen);
    for (int l = 0; l < 5; ++l) {
      dc.MoveTo(x0 + 200, top - 120 * l);
      dc.LineTo(x0 + cell - 200, top - 120 * l);
    }
    CPoint at(cx, top - 240);
    switch (g.place) {
      case GlyphPlace::OnMiddleLine: break;
      case GlyphPlace::OnBottomLine: at = CPoint(x0 + 500, top - 480); break;
      case GlyphPlace::HangFromStemTop:
        at = CPoint(cx, top - 60 + 5);
        dc.SelectObject(&stemPen);
        dc.MoveTo(cx, top - 60);
        dc.LineTo(cx, top - 420);
        break;
      case GlyphPlace::RiseFromStemEnd:
        at = CPoint(cx, top - 480 - 25);
        dc.SelectObject(&stemPen);
        dc.MoveTo(cx, top - 480);
        dc.LineTo(cx, top - 120);
        break;
      case GlyphPlace::FromPoint:
        at = CPoint((g.align & TA_CENTER) == TA_CENTER ? cx : x0 + 500, top);
        dc.SelectObject(&markPen);
        dc.MoveTo(at.x - 40, at.y);
        dc.LineTo(at.x + 40, at.y);
        dc.MoveTo(at.x, at.y - 40);
        dc.LineTo(at.x, at.y + 40);
        break;
    }
    LOGFONT lf = GetMusicLogFont();
    lf.lfHeight = -g.height;
    lf.lfWeight = g.bold ? 700 : 400;
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* old = dc.SelectObject(&font);
    dc.SetTextAlign(g.align);
    char text[2] = {static_cast<char>(g.code), 0};
    dc.TextOut(at.x, at.y, std::string_view(text, 1));
    dc.SelectObject(&labelFont);
    dc.SetTextAlign(TA_CENTER | TA_BOTTOM);
    char label[64];
    std::snprintf(label, sizeof label, "0x%02X %s", g.code, g.meaning);
    dc.TextOut(cx, y0 - cell + 120, label);
    dc.SelectObject(old);
    dc.SelectStockObject(BLACK_PEN);
  }
  QString path = QDir::current().filePath("music-font-glyphs.png");
  ASSERT_TRUE(img.save(path));
  std::printf("glyph sheet: %s\n", path.toStdString().c_str());
}

}  // namespace
