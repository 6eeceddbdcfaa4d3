/*
 * Tests the plain glyph symbol: its record, where and how it draws its character, and the tracker
 * rectangle it has while selected. Drawing goes to a recording DC that logs the text calls, and
 * glyph widths are set by hand so the measured rectangle is known in advance.
 */
#include "model/symbols/music_symbol.h"

#include <gtest/gtest.h>

#include "platform/core/archive.h"
#include "symbol_recorder.h"

TEST(MusicSymbol, RecordIsTheHeaderAlone) {
  // Type 0, x 30, y -10, width 15, height 15, char 0xB5, track 2, reserved 9.
  const auto bytes = ByteList({0, 30, 0, 0xF6, 0xFF, 15, 0, 15, 0, 0xB5, 2, 9});
  CArchive in(bytes);
  auto s = CreateSymbolByType(in.ReadU8());
  ASSERT_STREQ(s->GetRuntimeClassName(), "CQVXMusicSymbol");
  s->Load(in);
  EXPECT_TRUE(in.AtEnd());
  // Position and size give the corners: 30 + 15 = 45 and -10 + 15 = 5.
  EXPECT_EQ(s->GetRect(FALSE), CRect(30, -10, 45, 5));
  EXPECT_EQ(s->GetCharCode(), 0xB5);
  EXPECT_EQ(s->GetTrack(), 2);
  CArchive out;
  s->Save(out);
  auto expected = bytes;
  expected[11] = 0;
  EXPECT_EQ(out.GetBuffer(), expected);
}

TEST(MusicSymbol, DrawsItsByteAtTheScaledPointAndRestoresTheState) {
  RecordingDC r;
  r.dc->SetTextAlign(TA_RIGHT | TA_BASELINE);
  r.dc->SetTextColor(RGB(0, 0, 255));
  CQVXMusicSymbol s;
  s.SetCharCode(0xD3);
  s.SetPosition(7, -10, FALSE);
  s.Draw(r.dc.get(), 1000, 2000, 8.5f, -15.0f);
  ASSERT_EQ(r.log.texts.size(), 1u);
  // x is 1000 + 7 * 8.5 = 1059.5, cut to 1059; y is 2000 + -10 * -15 = 2150.
  EXPECT_EQ(r.log.texts[0].at, CPoint(1059, 2150));
  EXPECT_EQ(r.log.texts[0].text, "\xD3");
  EXPECT_EQ(r.log.texts[0].align, TA_LEFT | TA_TOP);
  EXPECT_EQ(r.log.texts[0].color, RGB(0, 0, 255));  // the caller's colour when not selected
  EXPECT_EQ(s.GetLastDrawnPoint(), CPoint(1059, 2150));
  EXPECT_EQ(r.dc->GetTextAlign(), TA_RIGHT | TA_BASELINE);
  // The alignment comes back as the caller set it, while the text colour is left black.
  EXPECT_EQ(r.dc->GetTextColor(), RGB(0, 0, 0));
  EXPECT_TRUE(r.log.frames.empty());
}

TEST(MusicSymbol, SelectedTrackerIsTheMeasuredGlyphPlusFourPixels) {
  // 1440 twips are 100 pixels: 720 twips 50, 144 twips 10, the line height 288 twips 20.
  struct Case {
    char glyph;
    int width;
    CRect tracker;
  } cases[] = {
      {'W', 720, CRect(96, 96, 154, 124)},
      {'i', 144, CRect(96, 96, 114, 124)},
      {'&', 144, CRect(96, 96, 114, 124)},  // a byte, not a prefix
  };
  for (const Case& c : cases) {
    RecordingDC r;
    r.SetScoreMapping();
    r.device->widths[c.glyph] = c.width;
    CQVXMusicSymbol s;
    s.SetCharCode(static_cast<std::uint8_t>(c.glyph));
    s.SetPosition(0, 0, FALSE);
    s.Select(1);
    s.Draw(r.dc.get(), 1440, -1440, 1, 1);
    // For 'W' the origin is pixel 100, so left and top are 100 - 4 = 96, right is 100 + 50 + 4 =
    // 154 and bottom is 100 + 20 + 4 = 124.
    EXPECT_EQ(s.m_rect, c.tracker) << c.glyph;
    EXPECT_EQ(s.m_nStyle, 0u);
    ASSERT_EQ(r.log.texts.size(), 1u);
    EXPECT_EQ(r.log.texts[0].color, RGB(255, 0, 0));
    EXPECT_EQ(r.dc->GetTextColor(), RGB(0, 0, 0));
    s.Select(0);
    EXPECT_TRUE(s.m_rect.IsRectNull());
  }
}
