/*
 * Exercises a page through its byte record, its symbol list and its link to the staves. Records
 * pass through Load and Save and must come back unchanged, while staves reach a page through
 * SetLayoutHost and RefillStaves. The page owns its symbols; the staves live in the host, and the
 * page merely refers to them. Layout sets up host and page in the required order, PageRecord
 * supplies the sample bytes, and RecordingDC logs what drawing produced.
 */
#include "model/pages/page.h"

#include <gtest/gtest.h>

#include "model/symbols/crescendo.h"
#include "model/symbols/text_symbol.h"
#include "page_layout_support.h"
#include "platform/core/archive.h"
#include "symbol_recorder.h"

namespace {
// Top offset -200, 4 staves, three symbols (the staves layer, a text "Hi" at (100, -200),
// a hairpin), flags 1 and two reserved bytes.
std::vector<std::uint8_t> PageRecord() {
  // Values are little-endian: 0x38, 0xFF is 0xFF38, or -200. The stave count is byte 2, the 16-bit
  // symbol count bytes 3 and 4, and the first symbol's type byte 5. The bad-record test patches
  // bytes 3 to 5 by index, so a change here must keep those offsets in step.
  auto v = ByteList({0x38, 0xFF, 4, 3, 0, 15});
  for (int b : {1, 100, 0, 0x38, 0xFF, 0xA0, 0x05, 0x30, 0xFD, 0, 0xFF, 0,
                0, 0, 0, 0, 5, 0x41, 0x72, 0x69, 0x61, 0x6C, 0xF0, 0x00, 2, 0x48, 0x69, 0, 0, 0, 0})  // "Arial", "Hi"
    v.push_back(static_cast<std::uint8_t>(b));
  for (int b : {6, 12, 0, 0xF6, 0xFF, 0xB4, 0, 10, 0, 0, 1, 0, 1, 0}) v.push_back(static_cast<std::uint8_t>(b));
  for (int b : {1, 0, 0, 0}) v.push_back(static_cast<std::uint8_t>(b));
  return v;
}

// A page on a host with n staves, each selected so that drawing it leaves a frame.
struct Layout {
  // Declared before the page so that it is destroyed after it; the page keeps a pointer to the
  // host.
  FakeLayoutHost host;
  CQVXPage page;
  explicit Layout(int staves, int bars = 100) {
    host.barCount = bars;
    host.AddStaves(staves);
    for (auto& s : host.staves) s->Select(1);
    page.SetLayoutHost(&host);
    // The page picks up its staves from the host here, so the host must already be set and hold
    // them.
    page.RefillStaves();
  }
};

// The page takes ownership; the returned pointer only borrows the text, for later reordering or
// editing. The text lands after the staves layer that a new page already holds.
CQVXText* AddText(CQVXPage& page) {
  auto t = std::make_unique<CQVXText>();
  t->SetText("x");
  t->SetPosition(100, -100, FALSE);
  return static_cast<CQVXText*>(page.AddSymbol(std::move(t)));
}
}  // namespace

TEST(Page, NewPageIsTenBytes) {
  CQVXPage page;
  EXPECT_STREQ(page.GetRuntimeClassName(), "CQVXPage");
  ASSERT_EQ(page.GetSymbolCount(), 1);
  EXPECT_EQ(page.GetSymbol(0)->GetType(), 15);
  EXPECT_EQ(page.GetSymbol(0)->GetOwner(), &page);
  EXPECT_EQ(page.GetStaveCount(), 6);
  EXPECT_EQ(page.GetTopOffset(), 0);
  EXPECT_EQ(page.GetFirstStave(), 0);
  CArchive out;
  page.Save(out);
  // Top offset (2 bytes), stave count 6, symbol count 1 (2 bytes), the layer's lone type byte 15,
  // flags (2 bytes) and the reserved pair add up to ten.
  EXPECT_EQ(out.GetBuffer(), ByteList({0, 0, 6, 1, 0, 15, 0, 0, 0, 0}));
}

TEST(Page, RecordRoundTripsItsSymbols) {
  auto bytes = PageRecord();
  bytes[bytes.size() - 2] = 7;  // reserved, ignored
  CQVXPage page;
  CArchive in(bytes);
  page.Load(in);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(page.GetTopOffset(), -200);
  EXPECT_EQ(page.GetStaveCount(), 4);
  EXPECT_EQ(page.GetFlags(), 1);
  ASSERT_EQ(page.GetSymbolCount(), 3);
  EXPECT_EQ(page.GetSymbol(0)->GetType(), 15);
  EXPECT_EQ(dynamic_cast<CQVXText*>(page.GetSymbol(1))->GetText(), "Hi");
  EXPECT_EQ(dynamic_cast<CQVXCrescendo*>(page.GetSymbol(2))->GetSide(), 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(page.GetSymbol(i)->GetOwner(), &page);
  CArchive out;
  page.Save(out);
  // Compared with the unpatched record: the 7 put into the reserved pair must come out as 0.
  EXPECT_EQ(out.GetBuffer(), PageRecord());
}

TEST(Page, BadRecordsAreArchiveErrorsAndLeaveThePageAsItWas) {
  auto withCount = [](int lo, int hi) {
    auto v = PageRecord();
    v[3] = static_cast<std::uint8_t>(lo);
    v[4] = static_cast<std::uint8_t>(hi);
    return v;
  };
  const auto good = PageRecord();
  auto ownerDraw = PageRecord();
  ownerDraw[5] = 16;  // an owner-draw marker belongs to a fretboard diagram
  // The counts test the sign and the bytes left in the archive. The last entry lacks only the
  // final reserved byte, so loading fails after the three symbols were read, and even then none of
  // them may reach the page.
  const std::vector<std::vector<std::uint8_t>> bad = {
      withCount(0xFF, 0xFF),  // -1
      withCount(0x00, 0x80),  // -32768
      withCount(0xFF, 0x7F),  // more records than bytes
      ownerDraw,
      std::vector<std::uint8_t>(good.begin(), good.end() - 1),
  };
  for (const auto& bytes : bad) {
    CQVXPage page;
    CArchive in(bytes);
    EXPECT_THROW(page.Load(in), CArchiveException);
    // These are a new page's values, not the record's 3 symbols, 4 staves and offset -200, so a
    // failed Load must not have stored anything.
    ASSERT_EQ(page.GetSymbolCount(), 1);
    EXPECT_EQ(page.GetSymbol(0)->GetType(), 15);
    EXPECT_EQ(page.GetStaveCount(), 6);
    EXPECT_EQ(page.GetTopOffset(), 0);
  }

  // A page list is a 32-bit count followed by the page records, here two of the ten-byte records
  // of a new page.
  auto list = ByteList({2, 0, 0, 0});
  for (int i = 0; i < 2; ++i)
    for (int b : {0, 0, 6, 1, 0, 15, 0, 0, 0, 0}) list.push_back(static_cast<std::uint8_t>(b));
  FakeLayoutHost host;
  CArchive in(list);
  auto pages = CQVXPage::ReadList(in, nullptr, &host);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1]->GetLayoutHost(), &host);
  CArchive out;
  CQVXPage::WriteList(out, pages);
  EXPECT_EQ(out.GetBuffer(), list);
  // The counts are -1, 3 with only two records behind it, and 2147483647, which must be refused as
  // an archive error rather than used to reserve memory.
  for (auto count : {ByteList({0xFF, 0xFF, 0xFF, 0xFF}), ByteList({3, 0, 0, 0}), ByteList({0xFF, 0xFF, 0xFF, 0x7F})}) {
    auto bytes = count;
    // Skips the valid four-byte count and keeps the two page records behind the bad one.
    bytes.insert(bytes.end(), list.begin() + 4, list.end());
    CArchive badList(bytes);
    EXPECT_THROW(CQVXPage::ReadList(badList, nullptr, &host), CArchiveException);
  }
}

TEST(Page, TheLayersPlaceDecidesWhatLiesOverTheStaves) {
  // 'F' is the selected stave's frame, 'T' the text.
  Layout l(1);
  CQVXSymbol* layer = l.page.GetSymbol(0);
  CQVXText* text = AddText(l.page);
  auto draw = [&] {
    RecordingDC r;
    l.page.DrawSymbols(r.dc.get());
    return r.log.order;
  };
  EXPECT_EQ(draw(), "FT");
  // TRUE moves a symbol to the end of the list, where it is drawn last and so on top; FALSE moves
  // it to the start.
  layer->ReorderInOwner(TRUE);
  EXPECT_EQ(draw(), "TF");
  layer->ReorderInOwner(FALSE);
  // The layer is first again at this point, so moving the text before it gives the same result as
  // moving the layer behind the text.
  text->ReorderInOwner(FALSE);
  EXPECT_EQ(draw(), "TF");

  // Written with the layer first and read back, the staves still lie beneath.
  text->ReorderInOwner(TRUE);
  CArchive out;
  l.page.Save(out);
  CQVXPage back;
  // The record carries a stave count but no staves, so the page read back needs the host for
  // anything to be drawn beneath its text.
  back.SetLayoutHost(&l.host);
  back.RefillStaves();
  CArchive in(out.TakeBuffer());
  back.Load(in);
  RecordingDC r;
  r.SetPageMapping();
  back.DrawSymbols(r.dc.get());
  EXPECT_EQ(r.log.order, "FT");
  // The text sits at (100, -100) from that corner, which puts the corner at (1080, -1080).
  EXPECT_EQ(r.log.texts[0].at, CPoint(1180, -1180));  // the printable area's corner
}

TEST(Page, StavesChainBarByBarAndShortPagesAnswerTheirLastStave) {
  Layout l(4);  // stave count 6, only 4 staves
  l.host.staves[0]->SetFirstBar(0);
  l.host.staves[2]->SetFirstBar(40);  // the layout's first bars are rechained
  RecordingDC r;
  // Drawing is what places the staves and chains their first bars: the 40 set above becomes 6,
  // since each stave here takes three bars. The hit tests below rely on these positions.
  l.page.DrawStaves(r.dc.get());
  EXPECT_EQ(r.log.frames.size(), 4u);
  // The tops start at -1080 and step down by 2304, the height of one stave.
  const int ys[] = {-1080, -3384, -5688, -7992};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(l.host.staves[static_cast<std::size_t>(i)]->GetY(), ys[i]);
    EXPECT_EQ(l.host.staves[static_cast<std::size_t>(i)]->GetFirstBar(), 3 * i);
  }

  // With four staves against a count of 6, a point off the staves answers the last one, index 3,
  // whether it lies above them (-500) or below (-14000).
  struct Case {
    CPoint p;
    int index;
  } cases[] = {{{5000, -2000}, 0}, {{5000, -4000}, 1}, {{1080, -8000}, 3}, {{5000, -14000}, 3}, {{5000, -500}, 3}};
  for (const Case& c : cases) EXPECT_EQ(l.page.StaveIndexAtPoint(c.p.x, c.p.y), c.index) << c.p.y;

  // A full page answers -1 off its staves; a page whose first stave is missing never
  // answers another page's stave.
  Layout full(6);
  full.page.DrawStaves(r.dc.get());
  EXPECT_EQ(full.page.StaveIndexAtPoint(5000, -500), -1);
  // Six staves of 2304 from -1080 end at -14904, so this point lies just below the last one.
  EXPECT_EQ(full.page.StaveIndexAtPoint(5000, -15000), -1);
  CQVXPage beyond;
  beyond.SetLayoutHost(&full.host);
  // The host has staves 0 to 5, so this page starts one past the end.
  beyond.SetFirstStave(6);
  EXPECT_EQ(beyond.StaveIndexAtPoint(5000, -2000), -1);
  EXPECT_EQ(beyond.GetStave(6), nullptr);
  EXPECT_EQ(beyond.GetStave(-1), nullptr);
}

TEST(Page, PagesWithoutStavesDrawNone) {
  Layout l(2);
  l.page.RefillStaves();
  CQVXPage empty;  // no host: no staves at all
  empty.RefillStaves();
  RecordingDC r;
  empty.DrawStaves(r.dc.get());
  empty.DrawSymbols(r.dc.get());
  EXPECT_TRUE(r.log.frames.empty());

  // Flags bit 0 from a record.
  auto bytes = ByteList({0, 0, 6, 1, 0, 15, 1, 0, 0, 0});
  CArchive in(bytes);
  // The page still has its two staves; bit 0 of the loaded flags alone keeps them from being
  // drawn. The log was never cleared, so it covers the empty page as well.
  l.page.Load(in);
  l.page.DrawStaves(r.dc.get());
  EXPECT_TRUE(r.log.frames.empty());
}

TEST(Page, StaveCountAndHeights) {
  CQVXPage page;
  FakeLayoutHost host;
  page.SetLayoutHost(&host);
  // The count stays within 0 to 255. Only the exact text "add" adds, so "Add" takes a stave away.
  struct Case {
    int start;
    const char* how;
    int after;
  } cases[] = {{6, "add", 7}, {255, "add", 255}, {6, "remove", 5}, {0, "remove", 0}, {1, "Add", 0}};
  for (const Case& c : cases) {
    page.SetStaveCount(c.start);
    page.AddOrRemoveStave(c.how);
    EXPECT_EQ(page.GetStaveCount(), c.after) << c.start << c.how;
  }
  // One relayout for each of the five passes, including the two whose count already stood at its
  // limit.
  EXPECT_EQ(host.relayouts, 5);

  // No staves: nothing is first and nothing is divided.
  page.RefillStaves();
  CQVXStave stave;
  EXPECT_FALSE(page.IsFirstStave(&stave));
  EXPECT_FALSE(page.IsFirstStave(nullptr));
  page.DistributeStaveHeights();

  Layout l(4);
  l.page.SetTopOffset(-80);
  // The height is divided by the four staves the page really has, not by its stave count of 6:
  // -13600 / 4 = -3400.
  l.page.DistributeStaveHeights();  // (-13680 + 80) / 4
  for (auto& s : l.host.staves) EXPECT_EQ(s->GetSize(), CSize(10080, -3400));
  EXPECT_TRUE(l.page.IsFirstStave(l.host.staves[0].get()));
  EXPECT_FALSE(l.page.IsFirstStave(l.host.staves[1].get()));
}

TEST(Page, CopyFromSharesTheStavesAndCopiesTheSymbols) {
  Layout l(3);
  l.page.SetStaveCount(3);
  l.page.SetTopOffset(-40);
  l.page.SetFirstStave(0);
  CQVXText* text = AddText(l.page);
  text->SetText("Bridge");
  CQVXPage copy;
  copy.CopyFrom(l.page);
  EXPECT_EQ(copy.GetStaveCount(), 3);
  EXPECT_EQ(copy.GetTopOffset(), -40);
  EXPECT_EQ(copy.GetStaves(), l.page.GetStaves());
  // The copy refers to the same staves, and their back pointer moves from the source page to the
  // copy.
  EXPECT_EQ(l.host.staves[0]->GetPage(), &copy);
  // The copied layer replaces the one the new page started with; otherwise there would be three
  // symbols.
  ASSERT_EQ(copy.GetSymbolCount(), 2);
  EXPECT_EQ(copy.GetSymbol(0)->GetType(), 15);
  auto* t = dynamic_cast<CQVXText*>(copy.GetSymbol(1));
  ASSERT_TRUE(t);
  EXPECT_NE(t, text);
  EXPECT_EQ(t->GetText(), "Bridge");
  EXPECT_EQ(t->GetOwner(), &copy);
}
