/*
 * Checks the two layer markers, record types 15 and 16, which draw nothing themselves but pass the
 * drawing on to their owner. The fakes pose as a page and a diagram through the class-name test
 * and note the calls they get. The tests run from bytes to symbol and back, then draw under right
 * and wrong owners, and end with which type fits which owner.
 */
#include "model/symbols/layer_symbols.h"

#include <gtest/gtest.h>

#include "model/bar_info.h"
#include "platform/core/archive.h"
#include "symbol_recorder.h"

namespace {
// Passes for a page by name alone: both its class name and IsKindOf say CQVXPage. It keeps the DC
// of each call, so tests can check the DC as well as the count.
class FakePage : public CObject, public CStavesLayerOwner {
public:
  const char* GetRuntimeClassName() const override { return "CQVXPage"; }
  bool IsKindOf(std::string_view n) const override { return n == "CQVXPage" || CObject::IsKindOf(n); }
  void DrawStaves(CDC* dc) override { calls.push_back(dc); }
  std::vector<CDC*> calls;
};

// Draws staves if asked, but is not a page.
class NotAPage : public CObject, public CStavesLayerOwner {
public:
  // IsKindOf is left alone here, so a count above zero would mean that the interface by itself was
  // enough to get drawn.
  void DrawStaves(CDC*) override { ++calls; }
  int calls = 0;
};

class FakeDiagram : public CQVXSymbol {
public:
  const char* GetRuntimeClassName() const override { return "CQVXFbdSymbol"; }
  bool IsKindOf(std::string_view n) const override { return n == "CQVXFbdSymbol" || CQVXSymbol::IsKindOf(n); }
  void DrawLayer(CDC* dc, int ox, int oy, float sx, float sy) override {
    ++calls;
    last = {ox, oy};
    scale = {sx, sy};
  }
  int calls = 0;
  CPoint last;
  std::pair<float, float> scale;
};
}  // namespace

TEST(LayerSymbols, RecordsAreTheTypeByteAndThePosition) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    CPoint pos;
  } cases[] = {
      {ByteList({15}), CPoint(0, -10)},
      {ByteList({16, 0xFD, 0xFF, 7, 0}), CPoint(-3, 7)},
  };
  for (const Case& c : cases) {
    // A plain glyph follows, so a marker that read too much would swallow it.
    auto bytes = c.bytes;
    // These twelve bytes are a whole type 0 record, so a marker that reads too far does not run
    // out of data and throw; the position check below has to catch it.
    for (int b : {0, 1, 0, 2, 0, 15, 0, 15, 0, 0x41, 0xFF, 0}) bytes.push_back(static_cast<std::uint8_t>(b));
    CArchive in(bytes);
    auto s = CreateSymbolByType(in.ReadU8());
    EXPECT_STREQ(s->GetRuntimeClassName(), "CQVXSymbol");
    EXPECT_EQ(s->GetType(), c.bytes[0]);
    s->Load(in);
    // The position includes the type byte. Type 15 is that byte alone and sits at (0, -10); type
    // 16 adds two little-endian 16-bit values, so 0xFD 0xFF is -3 and 7 0 is 7.
    EXPECT_EQ(in.GetPosition(), c.bytes.size());
    EXPECT_EQ(s->GetPosition(FALSE), c.pos);
    CArchive out;
    s->Save(out);
    EXPECT_EQ(out.GetBuffer(), c.bytes);
  }
  COwnerDrawSymbol marker;
  EXPECT_EQ(marker.GetRect(FALSE), CRect(0, 0, 0, 0));
  // The x is whole but y has only one of its two bytes, so the load must throw.
  CArchive cut(ByteList({16, 1, 0, 2}));
  auto s = CreateSymbolByType(cut.ReadU8());
  EXPECT_THROW(s->Load(cut), CArchiveException);
}

TEST(LayerSymbols, StavesLayerDrawsOnlyAPagesStaves) {
  RecordingDC r;
  FakePage page;
  CStavesLayerSymbol layer;
  layer.SetOwner(&page);
  layer.Draw(r.dc.get(), 5, 6, 2, 3);
  ASSERT_EQ(page.calls.size(), 1u);
  EXPECT_EQ(page.calls[0], r.dc.get());

  // Under a bar, an owner that is not a page, or no owner, it draws nothing and is safe.
  CBarInfo2 bar;
  NotAPage other;
  for (CObject* owner : {static_cast<CObject*>(&bar), static_cast<CObject*>(&other), static_cast<CObject*>(nullptr)}) {
    layer.SetOwner(owner);
    layer.Draw(r.dc.get(), 0, 0, 1, 1);
  }
  EXPECT_EQ(other.calls, 0);
  EXPECT_EQ(page.calls.size(), 1u);
  EXPECT_TRUE(r.log.texts.empty() && r.log.lines.empty());
}

TEST(LayerSymbols, OwnerDrawPassesTheDrawingOnToItsSymbol) {
  RecordingDC r;
  FakeDiagram diagram;
  COwnerDrawSymbol marker;
  marker.SetOwner(&diagram);
  // A fractional and a negative scale show that the values arrive without rounding or a change of
  // sign.
  marker.Draw(r.dc.get(), 40, -50, 1.5f, -2.0f);
  EXPECT_EQ(diagram.calls, 1);
  EXPECT_EQ(diagram.last, CPoint(40, -50));
  EXPECT_EQ(diagram.scale, (std::pair{1.5f, -2.0f}));

  CBarInfo2 bar;
  FakePage page;
  for (CObject* owner : {static_cast<CObject*>(&bar), static_cast<CObject*>(&page), static_cast<CObject*>(nullptr)}) {
    marker.SetOwner(owner);
    marker.Draw(r.dc.get(), 0, 0, 1, 1);
  }
  EXPECT_EQ(diagram.calls, 1);
}

// Each marker takes one kind of owner and refuses null. Types 0, 1 and 9 are not markers and fit
// the owner they are given, even null for type 9.
TEST(LayerSymbols, MarkersFitOnlyTheirOwners) {
  FakePage page;
  FakeDiagram diagram;
  CBarInfo2 bar;
  struct Case {
    int type;
    const CObject* owner;
    bool fits;
  } cases[] = {
      {15, &page, true},     {15, &diagram, false}, {15, &bar, false}, {15, nullptr, false},
      {16, &diagram, true},  {16, &page, false},    {16, &bar, false}, {16, nullptr, false},
      {0, &bar, true},       {1, &page, true},      {9, nullptr, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LayerMarkerFitsOwner(static_cast<std::uint8_t>(c.type), c.owner), c.fits) << c.type;
}
