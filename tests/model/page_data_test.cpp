/*
 * Checks the byte payload that carries page symbols and an anchor point, written by WritePageData
 * and read back by ReadPageData. The payload holds an event count with its events, then the
 * anchor, then a symbol count with its symbols. Good payloads must return symbols owned by the
 * target page, damaged ones must leave no symbols behind, and extreme anchors must be limited.
 */
#include <gtest/gtest.h>

#include "model/event.h"
#include "model/pages/page.h"
#include "model/pages/page_data.h"
#include "model/symbols/rectangle_symbol.h"
#include "model/symbols/text_symbol.h"
#include "platform/core/archive.h"

namespace {
// Heights are passed as negative numbers because y falls towards the bottom of the page.
std::unique_ptr<CQVXSymbol> Box(int x, int y, int w, int h) {
  auto r = std::make_unique<CQVXRectangle>();
  r->SetPosition(x, y, FALSE);
  r->SetSize(CSize(w, h));
  return r;
}
}  // namespace

TEST(PageData, RoundTripsTheAnchorAndSymbolsAndSkipsEventRecords) {
  auto a = Box(100, -200, 500, -300);
  CQVXText t;
  t.SetText("Verse");
  t.SetPosition(700, -900, FALSE);
  // The null entry is skipped, so two symbols come back.
  const std::vector<std::uint8_t> bytes = WritePageData(CPoint(100, -200), {a.get(), nullptr, &t});

  CQVXPage page;
  PageDataPayload p;
  ASSERT_TRUE(ReadPageData(bytes, nullptr, &page, &p));
  EXPECT_EQ(p.anchor, CPoint(100, -200));
  ASSERT_EQ(p.symbols.size(), 2u);
  EXPECT_EQ(p.symbols[0]->GetRect(FALSE), a->GetRect(FALSE));
  EXPECT_EQ(p.symbols[0]->GetOwner(), &page);
  ASSERT_TRUE(dynamic_cast<CQVXText*>(p.symbols[1].get()));
  EXPECT_EQ(static_cast<CQVXText*>(p.symbols[1].get())->GetText(), "Verse");

  // Another writer may send events first: they are read and dropped.
  CArchive ar;
  ar.WriteU32(2);
  for (int i = 0; i < 2; ++i) {
    CEvent2 e;
    e.Write(ar);
  }
  // The first four bytes are the writer's own event count; they are cut off because the archive
  // above supplies a count of 2 with its events.
  const std::vector<std::uint8_t> symbolPart(bytes.begin() + 4, bytes.end());
  std::vector<std::uint8_t> withEvents = ar.TakeBuffer();
  withEvents.insert(withEvents.end(), symbolPart.begin(), symbolPart.end());
  ASSERT_TRUE(ReadPageData(withEvents, nullptr, &page, &p));
  EXPECT_EQ(p.anchor, CPoint(100, -200));
  EXPECT_EQ(p.symbols.size(), 2u);
}

TEST(PageData, DamagedPayloadsAreRefusedWhole) {
  auto a = Box(0, 0, 100, -100);
  const std::vector<std::uint8_t> good = WritePageData(CPoint(0, 0), {a.get()});
  // Overwrites a little-endian 32-bit value: the event count at 0, or the symbol count at 12 after
  // the eight-byte anchor.
  auto with = [&](std::size_t at, std::uint32_t value) {
    std::vector<std::uint8_t> b = good;
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return b;
  };
  std::vector<std::uint8_t> truncated(good.begin(), good.end() - 3);
  std::vector<std::uint8_t> stavesLayerInDiagramSlot = WritePageData(CPoint(0, 0), {});
  stavesLayerInDiagramSlot[12] = 1;  // one symbol...
  stavesLayerInDiagramSlot.push_back(16);  // ...an owner-draw marker, which no page holds
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"truncated symbol", truncated},
      {"event count beyond the data", with(0, 0x7FFFFFFF)},
      {"symbol count beyond the data", with(12, 0x40000000)},
      {"a marker that does not belong on a page", stavesLayerInDiagramSlot},
  };
  CQVXPage page;
  for (const auto& c : cases) {
    PageDataPayload p;
    // The payload starts out filled, so a failed read has to clear old symbols too.
    p.symbols.push_back(Box(1, 1, 1, 1));
    EXPECT_FALSE(ReadPageData(c.bytes, nullptr, &page, &p)) << c.name;
    EXPECT_TRUE(p.symbols.empty()) << c.name;
  }
}

TEST(PageData, AnAnchorOutsideAnyPageIsBroughtToItsEdge) {
  auto a = Box(0, 0, 100, -100);
  const struct {
    CPoint anchor, expected;
  } cases[] = {
      {CPoint(1080, -1080), CPoint(1080, -1080)},
      {CPoint(-2147482568, 2147483647), CPoint(-kMaxReadCoordinate, kMaxReadCoordinate)},
  };
  CQVXPage page;
  for (const auto& c : cases) {
    PageDataPayload p;
    ASSERT_TRUE(ReadPageData(WritePageData(c.anchor, {a.get()}), nullptr, &page, &p));
    EXPECT_EQ(p.anchor, c.expected);
    // Moving the symbols from the anchor to a drop point stays in range.
    const CPoint drop(3000, -4000);
    // With the raw anchor, 3000 + 2147482568 would exceed the int range; the limited anchor keeps
    // both differences small enough.
    p.symbols.front()->Offset(drop.x - p.anchor.x, drop.y - p.anchor.y);
  }
}
