/*
 * Checks the bracket symbol: its record with a label of variable length, the hooks chosen by the
 * char code, the label text, and the tracker box of a selected bracket. Loading starts after the
 * type byte, which CreateSymbolByType uses to choose the class, and saving must give the same
 * bytes back. Drawings go to a CRecordingDC and are compared with points derived from S, the left
 * end of the bracket's line. Selection has an order to it: Select, then Draw to set the box, then
 * OnChangedRect after a drag.
 */
#include "model/symbols/bracket_graphic.h"

#include <gtest/gtest.h>

#include "platform/core/archive.h"
#include "platform/gdi/recording_dc.h"

namespace {

std::vector<std::uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<std::uint8_t> out;
  for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

// The bracket's strokes arrive as separate Polyline calls of two points, and this keeps them in
// the order in which they were drawn.
std::vector<std::vector<CPoint>> Lines(const CRecordingDC& dc) {
  std::vector<std::vector<CPoint>> out;
  for (const CRecordedCall& c : dc.Find("Polyline")) out.push_back(c.points);
  return out;
}

}  // namespace

TEST(Bracket, RecordIsTheHeaderPenStyleAndLabel) {
  // Header: type 19, x 0, y -20, width 1920, height 10, char 1, track 2, reserved; then pen
  // style 1 and the label "1." with its length byte.
  const auto bytes = Bytes({19, 0, 0, 0xEC, 0xFF, 0x80, 7, 10, 0, 1, 2, 0, 1, 2, '1', '.'});
  CArchive in(bytes);
  auto s = CreateSymbolByType(in.ReadU8());
  // The runtime name is not that of the C++ class, so the class itself is checked by dynamic_cast.
  EXPECT_STREQ(s->GetRuntimeClassName(), "CQVXGraphic");
  auto* b = dynamic_cast<CBracketGraphic*>(s.get());
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->Load(in));
  EXPECT_TRUE(in.AtEnd());
  // EC FF is -20 and 80 07 is 1920; the bottom is -20 + 10.
  EXPECT_EQ(b->GetRect(FALSE), CRect(0, -20, 1920, -10));
  EXPECT_EQ(b->GetCharCode(), 1);
  EXPECT_EQ(b->GetPenStyle(), 1);
  EXPECT_EQ(b->GetLabel(), "1.");
  EXPECT_EQ(b->GetTrack(), -1);  // drawn on every track whatever the byte says
  CArchive out;
  EXPECT_TRUE(b->Save(out));
  // The track byte 2 comes back although GetTrack gives -1, so the stored byte must be kept apart
  // from the answer.
  EXPECT_EQ(out.GetBuffer(), bytes);

  // A label of 300 bytes takes the long length form.
  b->SetLabel(std::string(300, 'x'));
  CArchive longOut;
  b->Save(longOut);
  // 13 bytes up to the pen style, then FF and a 16-bit length in place of the single length byte,
  // then the text.
  ASSERT_EQ(longOut.GetBuffer().size(), 13u + 3u + 300u);
  EXPECT_EQ(longOut.GetBuffer()[13], 0xFF);
  CArchive back(longOut.GetBuffer());
  auto again = CreateSymbolByType(back.ReadU8());
  again->Load(back);
  EXPECT_EQ(static_cast<CBracketGraphic*>(again.get())->GetLabel(), std::string(300, 'x'));

  for (std::size_t n = 1; n < bytes.size(); ++n) {
    CArchive cut(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(n)));
    auto c = CreateSymbolByType(cut.ReadU8());
    EXPECT_THROW(c->Load(cut), CArchiveException) << n;
  }
  // A label longer than what remains is refused.
  CArchive damaged(Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0xFF, 0xFD, 0xFF}));
  // Loaded without a type byte, so the data begins with x: 11 zero bytes, pen style 1, and a label
  // length of 0xFFFD with nothing after it.
  CBracketGraphic d;
  EXPECT_THROW(d.Load(damaged), CArchiveException);
}

TEST(Bracket, HooksFollowTheCharCode) {
  // Origin (1000, 2000), scales (2, -15): S = (1000, 2300), w 3840, h -150.
  const CPoint s(1000, 2300), leftEnd(1000, 2150), right(4840, 2300), rightEnd(4840, 2150);
  // The char code works as two bits: 1 draws the left hook and 2 the right one, so 3 draws both
  // and 0 the bare line.
  const struct {
    std::uint8_t code;
    std::vector<std::vector<CPoint>> lines;
  } cases[] = {
      {0, {{s, right}}},
      {1, {{s, leftEnd}, {s, right}}},
      {2, {{s, right}, {right, rightEnd}}},
      {3, {{s, leftEnd}, {s, right}, {right, rightEnd}}},
  };
  for (const auto& c : cases) {
    CBracketGraphic b;
    b.SetPosition(0, -20, FALSE);
    b.SetSize({1920, 10});
    b.SetCharCode(c.code);
    CRecordingDC dc;
    b.Draw(&dc, 1000, 2000, 2, -15);
    EXPECT_EQ(Lines(dc), c.lines) << int(c.code);
    for (const CRecordedCall& call : dc.Find("Polyline")) {
      EXPECT_EQ(call.state.pen.lopnStyle, static_cast<UINT>(PS_SOLID));
      EXPECT_EQ(call.state.pen.lopnWidth.x, 1);
      EXPECT_EQ(call.state.pen.lopnColor, RGB(0, 0, 0));
    }
    EXPECT_TRUE(dc.Find("TextOut").empty());
    // The point reported is the left end S, even when the last stroke drawn was the right hook.
    EXPECT_EQ(b.GetLastDrawnPoint(), s);
  }
}

TEST(Bracket, LabelStandsBesideTheLeftEndAndPenStyleZeroHidesTheLines) {
  CBracketGraphic b;
  b.SetLabel("2.");
  b.SetPenStyle(0);
  CRecordingDC dc;
  // An alignment other than the one used for the label shows whether Draw restores it.
  dc.SetTextAlign(TA_RIGHT | TA_BASELINE);
  CFont* callersFont = dc.GetCurrentFont();
  b.Draw(&dc, 100, 200, 1, 1);  // S = (100, 190)
  for (const CRecordedCall& call : dc.Find("Polyline"))
    EXPECT_EQ(call.state.pen.lopnStyle, static_cast<UINT>(PS_NULL));
  const auto texts = dc.Find("TextOut");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "2.");
  // 60 to the right of S, at the same height.
  EXPECT_EQ(texts[0].points[0], CPoint(160, 190));
  EXPECT_EQ(texts[0].state.textAlign, static_cast<UINT>(TA_LEFT | TA_TOP));
  EXPECT_EQ(texts[0].state.font.FaceName(), "Times New Roman");
  EXPECT_EQ(texts[0].state.font.lfHeight, -220);
  EXPECT_EQ(texts[0].state.font.lfWeight, FW_NORMAL);
  EXPECT_EQ(texts[0].state.font.lfCharSet, DEFAULT_CHARSET);
  EXPECT_EQ(dc.GetTextAlign(), static_cast<UINT>(TA_RIGHT | TA_BASELINE));
  EXPECT_EQ(dc.GetCurrentFont(), callersFont);
  // No pen was selected before, so the device must hold its default stock pen again.
  EXPECT_EQ(dc.GetCurrentPen(), CGdiObject::GetStockObject(BLACK_PEN));
}

TEST(Bracket, TrackerFrameIsSetOnTheFirstDrawingAfterSelection) {
  CBracketGraphic b;
  b.SetSize({100, 10});
  b.Select(1);
  CRecordingDC dc;
  b.Draw(&dc, 0, 0, 1, 1);  // S = (0, -10), w 100, h 10
  EXPECT_EQ(b.m_nStyle, static_cast<UINT>(CRectTracker::resizeOutside));
  EXPECT_EQ(b.m_rect, CRect(0, -10, 100, 0));
  EXPECT_EQ(b.m_sizeMin, CSize(5, 5));
  EXPECT_FALSE(dc.Find("FillRect").empty());

  // A drag moves and stretches horizontally only; later drawings keep its result.
  const CRect old = b.m_rect;
  b.m_rect = CRect(40, 30, 300, 90);
  b.OnChangedRect(old);
  EXPECT_EQ(b.m_rect, CRect(40, -10, 300, 0));
  // Drawing again must not set the box from the symbol's own size, or the drag's result would be
  // lost.
  b.Draw(&dc, 0, 0, 1, 1);
  EXPECT_EQ(b.m_rect, CRect(40, -10, 300, 0));

  // Selecting anew makes the next drawing set the box again. It comes out as before the drag, so
  // the drag by itself changed neither position nor size.
  b.Select(0);
  b.Select(1);
  b.Draw(&dc, 0, 0, 1, 1);
  EXPECT_EQ(b.m_rect, CRect(0, -10, 100, 0));
}

TEST(Bracket, NewBracketAndCopies) {
  CBracketGraphic b;
  EXPECT_EQ(b.GetCharCode(), 3);
  EXPECT_EQ(b.GetPenStyle(), 1);
  EXPECT_TRUE(b.GetLabel().IsEmpty());
  EXPECT_EQ(b.GetSize(), CSize(15, 15));
  EXPECT_EQ(b.GetType(), 19);
  EXPECT_TRUE(b.IsKindOf("CQVXGraphic"));

  // The values differ from the defaults just checked, so a setting that isn't copied would show.
  b.SetLabel("1., 2.");
  b.SetPenStyle(0);
  b.SetCharCode(1);
  b.SetPosition(0, -20, FALSE);
  // Label and pen style are carried by CopyGeometry as well as by CopyFrom.
  CBracketGraphic clone, copy;
  clone.CopyGeometry(b);
  copy.CopyFrom(b);
  for (const CBracketGraphic* c : {&clone, &copy}) {
    EXPECT_EQ(c->GetLabel(), "1., 2.");
    EXPECT_EQ(c->GetPenStyle(), 0);
    EXPECT_EQ(c->GetCharCode(), 1);
    EXPECT_EQ(c->GetPosition(FALSE), CPoint(0, -20));
  }
}
