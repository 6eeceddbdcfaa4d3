// Mapping modes, object selection and the drawing state, through the recording DC.
#include <gtest/gtest.h>

#include "platform/gdi/dc.h"
#include "platform/gdi/font_names.h"
#include "platform/gdi/recording_dc.h"

namespace {

// The score view's mapping: isotropic, window (1440, -1440) at (0, 210), viewport
// (zoom, zoom) at (0, -3 x vertical scroll).
void PrepareScoreView(CDC& dc, int zoom, int vscroll) {
  // The order matters. The mode comes first because fixed modes ignore SetWindowExt, and the
  // window extent comes before the viewport extent because isotropic mode fits the viewport to the
  // window already set. The negative window height makes logical y run upwards.
  dc.SetMapMode(MM_ISOTROPIC);
  dc.SetWindowExt(1440, -1440);
  dc.SetWindowOrg(0, 210);
  dc.SetViewportExt(zoom, zoom);
  dc.SetViewportOrg(0, -3 * vscroll);
}

struct MapCase {
  int zoom, vscroll;
  CPoint logical, device;
};

// Device x is x * zoom / 1440, and device y is (210 - y) * zoom / 1440 - 3 * vscroll. At zoom 100
// and scroll 37, (200, -450) gives 13.9 and 45.8 - 111 = -65.2, so (14, -65). Halves go towards
// the larger number, not away from zero.
TEST(DCMapping, ScoreViewMappingGivesDevicePoints) {
  const MapCase cases[] = {
      {100, 0, {0, 210}, {0, 0}},
      {100, 0, {1440, 210}, {100, 0}},
      {100, 0, {720, -1230}, {50, 100}},
      {100, 0, {36, 210}, {3, 0}},        // 2.5 rounds up
      {100, 0, {-36, 210}, {-2, 0}},      // -2.5 rounds up too
      {100, 0, {10, 210}, {1, 0}},        // 0.69
      {150, 0, {1440, 210}, {150, 0}},
      {150, 0, {100, 0}, {10, 22}},       // 10.42 and 21.875
      {150, 10, {100, 0}, {10, -8}},      // -30 + 21.875
      {150, 10, {-500, -3000}, {-52, 304}},  // -52.08 and -30 + 334.4
      {100, 37, {200, -450}, {14, -65}},  // 13.9 and -111 + 45.8
  };
  for (const auto& c : cases) {
    CRecordingDC dc;
    PrepareScoreView(dc, c.zoom, c.vscroll);
    CPoint p = c.logical;
    dc.LPtoDP(&p);
    EXPECT_EQ(p, c.device) << "zoom " << c.zoom << " scroll " << c.vscroll << " at (" << c.logical.x
                           << "," << c.logical.y << ")";
  }
}

// At zoom 100 a pixel is 14.4 units, so (50, 100) goes back to 50 * 14.4 = 720 and 210 - 100 *
// 14.4 = -1230. The points are picked to divide evenly, which keeps rounding out of the
// comparison.
TEST(DCMapping, DeviceToLogicalInvertsTheScoreView) {
  CRecordingDC dc;
  PrepareScoreView(dc, 100, 0);
  CPoint pts[3] = {CPoint(100, 0), CPoint(50, 100), CPoint(0, 25)};
  dc.DPtoLP(pts, 3);
  EXPECT_EQ(pts[0], CPoint(1440, 210));
  EXPECT_EQ(pts[1], CPoint(720, -1230));
  EXPECT_EQ(pts[2], CPoint(0, -150));
  // A client rectangle becomes a logical one with y running downwards (top > bottom).
  CRect client(0, 0, 200, 100);
  dc.DPtoLP(&client);
  EXPECT_EQ(client, CRect(0, 210, 2880, -1230));
}

// A size has no position, so the window origin and the scroll of 3 must not enter, and the upward
// y axis must not turn the height negative. At zoom 150, 15 pixels are 15 * 1440 / 150 = 144
// units.
TEST(DCMapping, SizesConvertAsMagnitudes) {
  CRecordingDC dc;
  PrepareScoreView(dc, 150, 3);
  CSize s(1440, 1440);
  dc.LPtoDP(&s);
  EXPECT_EQ(s, CSize(150, 150));
  CSize d(15, 15);
  dc.DPtoLP(&d);
  EXPECT_EQ(d, CSize(144, 144));
}

// The smaller of the two scales wins and each axis keeps its own sign. Asking for (500, -250) over
// a 1000 by 1000 window offers 0.5 and 0.25, so both axes take 0.25 and the result is (250, -250).
TEST(DCMapping, IsotropicKeepsUnitsSquare) {
  CRecordingDC dc;
  dc.SetMapMode(MM_ISOTROPIC);
  dc.SetWindowExt(1000, 1000);
  dc.SetViewportExt(500, -250);
  EXPECT_EQ(dc.GetViewportExt(), CSize(250, -250));
  dc.SetViewportExt(-100, 400);
  EXPECT_EQ(dc.GetViewportExt(), CSize(-100, 100));
  // Entering the mode starts from the device's own proportions, units kept square.
  CRecordingDC screen(CSize(1000, 800), 96);
  screen.SetMapMode(MM_ISOTROPIC);
  CSize v = screen.GetViewportExt(), w = screen.GetWindowExt();
  EXPECT_LT(v.cy, 0);
  // Extents are whole numbers, so the two scales are compared with a tolerance rather than for
  // equality.
  EXPECT_NEAR(static_cast<double>(v.cx) / w.cx, static_cast<double>(-v.cy) / w.cy, 0.01);
  // Anisotropic keeps what it is given.
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetViewportExt(500, -250);
  EXPECT_EQ(dc.GetViewportExt(), CSize(500, -250));
}

TEST(DCMapping, FixedModesFollowTheDeviceResolution) {
  CRecordingDC dc(CSize(800, 600), 96);
  // A twip is 1/1440 inch, so at 96 pixels an inch 1440 units are 96 pixels. MM_LOENGLISH counts
  // hundredths of an inch, so 50 units are 48 pixels. Both have y upwards, which is why negative
  // logical y gives positive device y.
  dc.SetMapMode(MM_TWIPS);
  CPoint p(1440, -1440);
  dc.LPtoDP(&p);
  EXPECT_EQ(p, CPoint(96, 96));
  // Extents cannot be changed in a fixed mode.
  dc.SetWindowExt(10, 10);
  EXPECT_EQ(dc.GetWindowExt(), CSize(1440, 1440));
  dc.SetMapMode(MM_LOENGLISH);
  p = CPoint(100, -50);
  dc.LPtoDP(&p);
  EXPECT_EQ(p, CPoint(96, 48));
  dc.SetMapMode(MM_TEXT);
  p = CPoint(7, 9);
  dc.LPtoDP(&p);
  EXPECT_EQ(p, CPoint(7, 9));
}

// Pen, brush and font each have their own slot, and selecting returns what that slot held before.
// Callers depend on this to put the old object back when they have finished drawing.
TEST(DCObjects, SelectionReturnsThePreviousObject) {
  CRecordingDC dc;
  CPen red(PS_SOLID, 10, RGB(255, 0, 0));
  CPen blue(PS_DASH, 1, RGB(0, 0, 255));
  CPen* stockPen = dc.GetCurrentPen();
  EXPECT_EQ(stockPen, CGdiObject::GetStockObject(BLACK_PEN));
  EXPECT_EQ(dc.SelectObject(&red), stockPen);
  EXPECT_EQ(dc.SelectObject(&blue), &red);
  EXPECT_EQ(dc.SelectObject(stockPen), &blue);

  CBrush brush(RGB(1, 2, 3));
  EXPECT_EQ(dc.SelectObject(&brush), CGdiObject::GetStockObject(WHITE_BRUSH));
  // The stock call also hands back the caller's own brush, the same pointer that was selected.
  EXPECT_EQ(dc.SelectStockObject(NULL_BRUSH), &brush);
  EXPECT_EQ(dc.GetCurrentBrush(), CGdiObject::GetStockObject(NULL_BRUSH));

  CFont font;
  LOGFONT lf = GetMusicLogFont();
  ASSERT_TRUE(font.CreateFontIndirect(&lf));
  CFont* oldFont = dc.SelectObject(&font);
  EXPECT_EQ(oldFont, CGdiObject::GetStockObject(SYSTEM_FONT));
  // Selecting a stock object through the base pointer goes to the right slot.
  EXPECT_EQ(dc.SelectObject(static_cast<CGdiObject*>(oldFont)), &font);

  // An object that was never created is refused and changes nothing.
  CPen empty;
  // The null return is the only sign of refusal, so the current pen is checked too: it must still
  // be the one selected before.
  EXPECT_EQ(dc.SelectObject(&empty), nullptr);
  EXPECT_EQ(dc.GetCurrentPen(), stockPen);
  EXPECT_EQ(dc.SelectStockObject(9), nullptr);
}

// The DC copies the pen's record when it is selected, and drawing works from that copy. If it went
// back through the pointer, the LineTo after the delete would read freed memory.
TEST(DCObjects, DrawingUsesTheRecordSelectedEvenAfterTheObjectIsGone) {
  CRecordingDC dc;
  {
    CPen pen(PS_SOLID, 30, RGB(255, 0, 255));
    dc.SelectObject(&pen);
    dc.SelectStockObject(BLACK_PEN);
  }
  CPen* pen = new CPen(PS_DOT, 1, RGB(150, 150, 255));
  dc.SelectObject(pen);
  delete pen;  // drawing must not read it
  dc.MoveTo(0, 0);
  dc.LineTo(100, 0);
  // LineTo is logged as a two-point "Polyline", so that is the name to search for.
  auto lines = dc.Find("Polyline");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].state.pen.lopnStyle, static_cast<UINT>(PS_DOT));
  EXPECT_EQ(lines[0].state.pen.lopnColor, RGB(150, 150, 255));
}

// Saves nest. The first level is 1, and the pen, alignment and mapping are changed between the two
// saves. RestoreDC(-1) undoes just the latest save, so the text colour goes back to 0 while the
// pen stays. RestoreDC(level) then names the first save and brings back the starting state.
TEST(DCObjects, SaveAndRestoreBringBackStateAndObjects) {
  CRecordingDC dc;
  CPen pen(PS_SOLID, 10, 0);
  int level = dc.SaveDC();
  EXPECT_EQ(level, 1);
  dc.SelectObject(&pen);
  dc.SetTextAlign(TA_CENTER | TA_BASELINE);
  dc.SetMapMode(MM_TWIPS);
  dc.SaveDC();
  dc.SetTextColor(RGB(255, 0, 0));
  EXPECT_TRUE(dc.RestoreDC(-1));
  EXPECT_EQ(dc.GetTextColor(), 0u);
  EXPECT_EQ(dc.GetCurrentPen(), &pen);
  EXPECT_TRUE(dc.RestoreDC(level));
  EXPECT_EQ(dc.GetCurrentPen(), CGdiObject::GetStockObject(BLACK_PEN));
  EXPECT_EQ(dc.GetTextAlign(), TA_LEFT | TA_TOP);
  EXPECT_EQ(dc.GetMapMode(), MM_TEXT);
  EXPECT_FALSE(dc.RestoreDC(1));  // nothing left to restore
}

TEST(DCRecording, LogsCallsInLogicalUnitsWithTheirState) {
  CRecordingDC dc;
  PrepareScoreView(dc, 150, 2);
  CPen pen(PS_SOLID, 10, RGB(0, 0, 0));
  dc.SelectObject(&pen);
  dc.SetTextAlign(TA_CENTER | TA_TOP);
  dc.SetTextColor(RGB(255, 0, 0));
  dc.MoveTo(200, -100);
  dc.LineTo(560, -100);
  dc.TextOut(300, -150, "12");
  CPoint tri[3] = {{25, -150}, {175, -300}, {25, -450}};
  dc.Polygon(tri, 3);

  // MoveTo only sets the current position and leaves no entry, so the line, the text and the
  // polygon make three.
  ASSERT_EQ(dc.Calls().size(), 3u) << dc.Dump();
  const auto& line = dc.Calls()[0];
  EXPECT_EQ(line.op, "Polyline");
  EXPECT_EQ(line.points, (std::vector<CPoint>{{200, -100}, {560, -100}}));
  // The width stays 10 logical units, although at zoom 150 it would be about one pixel (10 * 150 /
  // 1440).
  EXPECT_EQ(line.state.pen.lopnWidth.x, 10);
  const auto& text = dc.Calls()[1];
  EXPECT_EQ(text.text, "12");
  EXPECT_EQ(text.points[0], CPoint(300, -150));
  EXPECT_EQ(text.state.textAlign, TA_CENTER | TA_TOP);
  EXPECT_EQ(text.state.textColor, RGB(255, 0, 0));
  EXPECT_EQ(text.state.viewportExt, CSize(150, 150));
  EXPECT_EQ(dc.Calls()[2].points.size(), 3u);
  // The position is still the end of the line: TextOut without TA_UPDATECP and Polygon leave it
  // alone.
  EXPECT_EQ(dc.GetCurrentPosition(), CPoint(560, -100));
}

// With TA_UPDATECP the text starts at the current position and the point passed in is ignored,
// hence the unlikely 999. Afterwards x has moved on by the text's width and y is unchanged.
TEST(DCRecording, UpdatingTheCurrentPositionAdvancesAlongTheText) {
  CRecordingDC dc;
  dc.SetTextAlign(TA_UPDATECP);
  dc.MoveTo(10, 20);
  dc.TextOut(999, 999, "ab");
  CSize ab = dc.GetTextExtent("ab");
  EXPECT_EQ(dc.Find("TextOut")[0].points[0], CPoint(10, 20));
  EXPECT_EQ(dc.GetCurrentPosition(), CPoint(10 + ab.cx, 20));
}

TEST(DCRecording, DrawTextMeasuresDownwardsUnderYUp) {
  CRecordingDC dc;
  dc.SetMapMode(MM_TWIPS);
  CFont font;
  LOGFONT lf;
  lf.lfHeight = -240;
  lf.SetFaceName("Arial");
  font.CreateFontIndirect(&lf);
  dc.SelectObject(&font);
  CRect r(100, -200, 100, -200);
  // DT_CALCRECT only measures: it grows the empty rectangle and draws nothing. The height returned
  // is positive even though bottom ends up below top in value.
  int h = dc.DrawText("x", &r, DT_CALCRECT);
  EXPECT_GT(h, 0);
  EXPECT_GT(r.right, r.left);
  EXPECT_LT(r.bottom, r.top);  // further down the page
  EXPECT_TRUE(dc.Find("TextOut").empty());
  // Word breaking puts the second word on the next line, lower on the page.
  dc.Clear();
  CSize word = dc.GetTextExtent("word");
  // The box has room for one word and 10 units more, too little for the second. Its bottom is
  // negative because y still runs upwards here.
  CRect box(0, 0, word.cx + 10, -2000);
  dc.DrawText("word word", &box, DT_WORDBREAK | DT_LEFT);
  auto texts = dc.Find("TextOut");
  ASSERT_EQ(texts.size(), 2u) << dc.Dump();
  EXPECT_EQ(texts[0].points[0].x, 0);
  EXPECT_LT(texts[1].points[0].y, texts[0].points[0].y);
}

// Between BeginPath and EndPath the curves are collected instead of logged. FillPath then logs one
// call with the control points of both, 4 + 4 = 8, and uses the path up, so a second call fails.
TEST(DCRecording, PathsAreDrawnWhenFilled) {
  CRecordingDC dc;
  dc.SetPolyFillMode(ALTERNATE);
  dc.BeginPath();
  CPoint c1[4] = {{0, 0}, {10, 40}, {30, 40}, {40, 0}};
  CPoint c2[4] = {{0, 0}, {10, 50}, {30, 50}, {40, 0}};
  dc.PolyBezier(c1, 4);
  dc.PolyBezier(c2, 4);
  dc.EndPath();
  EXPECT_TRUE(dc.Calls().empty());
  EXPECT_TRUE(dc.FillPath());
  ASSERT_EQ(dc.Calls().size(), 1u);
  EXPECT_EQ(dc.Calls()[0].op, "FillPath");
  EXPECT_EQ(dc.Calls()[0].points.size(), 8u);
  EXPECT_FALSE(dc.FillPath());  // the path is used up
}

TEST(DCRecording, PrintingAndDeviceSizeComeFromTheDevice) {
  CRecordingDC screen(CSize(640, 480));
  EXPECT_FALSE(screen.IsPrinting());
  EXPECT_EQ(screen.GetDeviceCaps(HORZRES), 640);
  // 5100 by 6600 dots at 600 to the inch is a page of 8.5 by 11 inches; the last argument makes
  // the DC report that it is printing.
  CRecordingDC printer(CSize(5100, 6600), 600, true);
  EXPECT_TRUE(printer.IsPrinting());
  EXPECT_EQ(printer.GetDeviceCaps(LOGPIXELSY), 600);
  CDC none;
  EXPECT_FALSE(none.IsPrinting());
  EXPECT_TRUE(none.LineTo(5, 5));  // a DC without a device draws nothing, safely
}

TEST(MusicFontRecord, GetMusicLogFontDescribesTheFont) {
  LOGFONT lf = GetMusicLogFont();
  // A negative height asks for the character height, without the internal leading.
  EXPECT_EQ(lf.lfHeight, -120);
  EXPECT_EQ(lf.lfWeight, 400);
  EXPECT_EQ(lf.lfItalic, 0);
  EXPECT_EQ(lf.lfCharSet, 0);
  EXPECT_EQ(lf.lfPitchAndFamily, 0x20);
  EXPECT_EQ(lf.FaceName(), "Veskar Special");
}

// Face names match without case, the music font keeps its name, and an empty name falls back on
// the family. Music symbols map to 0xF000 plus the byte, so 0x83 becomes U+F083, while '+' stays
// as it is.
TEST(FontNames, SubstitutesAndMapsBytes) {
  EXPECT_EQ(qvx::SubstituteFontFace("Times New Roman"), "Liberation Serif");
  EXPECT_EQ(qvx::SubstituteFontFace("arial"), "Liberation Sans");
  EXPECT_EQ(qvx::SubstituteFontFace("MS Sans Serif"), "Liberation Sans");
  EXPECT_EQ(qvx::SubstituteFontFace("Veskar Special"), "Veskar Special");
  EXPECT_EQ(qvx::SubstituteFontFace("", FF_ROMAN), "Liberation Serif");
  // One mapping for the music font, no code page: 0x83 and 0x96 stay apart from the
  // punctuation Windows-1252 puts there.
  EXPECT_EQ(qvx::MusicCharToCodePoint('+'), U'+');
  EXPECT_EQ(qvx::MusicCharToCodePoint(0x83), U'\uF083');
  EXPECT_EQ(qvx::MusicCharToCodePoint(0xB2), U'\uF0B2');
  // The letter after the escape must not be a hex digit: "\x96a" would be read as one longer
  // escape.
  EXPECT_EQ(qvx::DecodeFontText("Veskar Special", "\x96q"), U"\uF096q");
  EXPECT_EQ(qvx::DecodeFontText("Arial", "\x80\xBD"), U"\u20AC\u00BD");
}

}  // namespace
