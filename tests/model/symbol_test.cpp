#include "model/symbols/symbol.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "draw_log_support.h"
#include "model/bar_info.h"
#include "model/symbols/symbol_list.h"
#include "platform/core/archive.h"

namespace {
std::vector<std::uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<std::uint8_t> out;
  for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

// A plain symbol's record: type 9, x -2, y 300, width 15, height -1, char 0x41, track -1,
// and a reserved byte the reader ignores.
const std::vector<std::uint8_t> kPlainRecord =
    Bytes({9, 0xFE, 0xFF, 0x2C, 0x01, 0x0F, 0x00, 0xFF, 0xFF, 0x41, 0xFF, 0x77});

// An owner that anchors at a fixed point and keeps its symbols in a list.
class FakeOwner : public CObject, public CSymbolOwner {
public:
  explicit FakeOwner(CPoint anchor = {}) : m_anchor(anchor) {}
  CPoint GetSymbolAnchor() const override { return m_anchor; }
  std::unique_ptr<CQVXSymbol> RemoveSymbol(CQVXSymbol* s) override { return list.Remove(s); }
  bool ReorderSymbol(CQVXSymbol* s, bool toFront) override { return list.Reorder(s, toFront); }
  CSymbolList list;

private:
  CPoint m_anchor;
};

// An owner of no listed class, as the document is for its heading texts.
class PlainOwner : public CObject {};

std::unique_ptr<CQVXSymbol> ReadOne(const std::vector<std::uint8_t>& bytes) {
  CArchive in(bytes);
  auto s = CreateSymbolByType(in.ReadU8());
  s->Load(in);
  EXPECT_TRUE(in.AtEnd());
  return s;
}
}  // namespace

TEST(Symbol, DefaultsAndFactoryForIdsWithoutAClass) {
  for (int id : {9, 14, 18, 20, 200, 255}) {
    auto s = CreateSymbolByType(static_cast<std::uint8_t>(id));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetType(), id);
    EXPECT_STREQ(s->GetRuntimeClassName(), "CQVXSymbol");
    EXPECT_EQ(s->GetRect(FALSE), CRect(0, -10, 15, 5));
    EXPECT_EQ(s->GetTrack(), -1);
    EXPECT_EQ(s->GetPlacementMode(), 0);
    EXPECT_FALSE(s->IsSelected());
  }
  // Every id makes an object.
  for (int id = 0; id < 256; ++id) EXPECT_TRUE(CreateSymbolByType(static_cast<std::uint8_t>(id))) << id;
}

TEST(Symbol, PlainRecordReadsElevenBytesAndWritesTheReservedByteAsZero) {
  for (int id : {9, 14, 18, 200}) {
    auto bytes = kPlainRecord;
    bytes[0] = static_cast<std::uint8_t>(id);
    auto s = ReadOne(bytes);
    EXPECT_EQ(s->GetRect(FALSE), CRect(-2, 300, 13, 299));
    EXPECT_EQ(s->GetCharCode(), 0x41);
    EXPECT_EQ(s->GetTrack(), -1);
    CArchive out;
    s->Save(out);
    bytes[11] = 0;
    EXPECT_EQ(out.GetBuffer(), bytes) << id;
  }
  CArchive shortRecord(Bytes({9, 1, 2, 3}));
  auto s = CreateSymbolByType(shortRecord.ReadU8());
  EXPECT_THROW(s->Load(shortRecord), CArchiveException);
}

TEST(Symbol, PositionIsRelativeToTheOwnersAnchor) {
  // A note on string 3 starting at tick 960.
  FakeOwner note({960, 30});
  auto* s = note.list.Add(CreateSymbolByType(9), &note);
  s->SetPosition(10, -15, FALSE);
  EXPECT_EQ(s->GetPosition(TRUE), CPoint(970, 15));
  EXPECT_EQ(s->GetRect(TRUE).TopLeft(), CPoint(970, 15));
  s->SetPosition(970, 15, TRUE);
  EXPECT_EQ(s->GetPosition(FALSE), CPoint(10, -15));
  EXPECT_TRUE(s->HitTest({971, 16}, TRUE));
  EXPECT_FALSE(s->HitTest({971, 16}, FALSE));

  PlainOwner doc;
  s->SetOwner(&doc);
  EXPECT_EQ(s->GetPosition(TRUE), CPoint(10, -15));
}

TEST(Symbol, ResizeKeepsAtLeastOneUnitAndUnnormalisedBoxesHoldNoPoint) {
  auto s = CreateSymbolByType(9);
  s->Resize(-20, -20);
  EXPECT_EQ(s->GetSize(), CSize(1, 1));
  s->SetSize({10, -10});
  s->SetPosition(0, 0, FALSE);
  EXPECT_FALSE(s->HitTest({5, -5}, FALSE));
  EXPECT_EQ(s->GetNormalizedRect(), CRect(0, -10, 10, 0));
}

TEST(Symbol, SizeRectConvertsTwipsOnABar) {
  CBarInfo2 bar;  // 4/4: (3200 - 600) / 480 units per tick
  bar.SetWidth(static_cast<std::uint16_t>(8 * 480 + 600));  // 8 units per tick
  bar.SetStartTick(4800);
  auto* s = bar.AddSymbol(CreateSymbolByType(9));
  s->SetPlacementMode(1);
  s->SetPosition(5, 7, FALSE);
  s->SetSize({1440, -720});
  EXPECT_EQ(s->GetRect(TRUE), CRect(5, 7, 185, 55));  // no anchor in this mode
  EXPECT_EQ(s->GetRect(FALSE), CRect(5, 7, 185, 55));

  // A bar narrower than its fixed parts has no usable scale: a unit per tick.
  bar.SetWidth(100);
  EXPECT_EQ(s->GetRect(FALSE), CRect(5, 7, 1445, 55));
}

TEST(Symbol, DeleteFromOwnerOnlyDeletesWhatTheOwnerReleases) {
  FakeOwner bar;
  auto* a = bar.list.Add(CreateSymbolByType(9), &bar);
  auto* b = bar.list.Add(CreateSymbolByType(20), &bar);
  EXPECT_TRUE(a->DeleteFromOwner());
  ASSERT_EQ(bar.list.GetCount(), 1);
  EXPECT_EQ(bar.list.GetAt(0), b);

  // Not in the owner's list, an owner of no listed class, no owner: nothing is deleted.
  auto loose = CreateSymbolByType(9);
  loose->SetOwner(&bar);
  EXPECT_FALSE(loose->DeleteFromOwner());
  PlainOwner doc;
  loose->SetOwner(&doc);
  EXPECT_FALSE(loose->DeleteFromOwner());
  loose->SetOwner(nullptr);
  EXPECT_FALSE(loose->DeleteFromOwner());
  EXPECT_EQ(loose->GetType(), 9);  // still alive
}

TEST(Symbol, ReorderInOwnerMovesToTheEndOrTheStart) {
  FakeOwner page;
  auto* a = page.list.Add(CreateSymbolByType(9), &page);
  auto* b = page.list.Add(CreateSymbolByType(9), &page);
  a->ReorderInOwner(TRUE);
  EXPECT_EQ(page.list.GetAt(1), a);
  a->ReorderInOwner(FALSE);
  EXPECT_EQ(page.list.GetAt(0), a);
  EXPECT_EQ(page.list.GetAt(1), b);
}

TEST(Symbol, CopyFromAndListCopyCloneEveryRecordField) {
  FakeOwner from, to;
  auto bytes = kPlainRecord;
  bytes[0] = 42;
  bytes[10] = 2;
  from.list.Add(ReadOne(bytes), &from);
  to.list.CopyFrom(from.list, &to, nullptr);
  ASSERT_EQ(to.list.GetCount(), 1);
  EXPECT_EQ(to.list.GetAt(0)->GetOwner(), &to);
  CArchive out;
  to.list.Write(out);
  bytes[11] = 0;
  // The track is not part of a copy: it takes the default.
  bytes[10] = 0xFF;
  EXPECT_EQ(out.GetBuffer(), bytes);
}

TEST(Symbol, SelectedPlainSymbolDrawsRedThenLeavesBlack) {
  DrawLog log;
  auto dc = MakeLoggingDC(&log);
  SetScoreMapping(*dc);
  dc->SetTextColor(RGB(0, 0, 255));
  dc->SetTextAlign(TA_CENTER | TA_BASELINE);
  auto s = CreateSymbolByType(9);
  s->SetCharCode(0x41);
  s->SetPosition(10, -15, FALSE);
  s->Draw(dc.get(), 1000, -300, 12.0f, -15.0f);
  ASSERT_EQ(log.texts.size(), 1u);
  EXPECT_EQ(log.texts[0].at, CPoint(1120, -75));
  EXPECT_EQ(log.texts[0].text, "A");
  EXPECT_EQ(log.texts[0].color, RGB(0, 0, 255));
  EXPECT_EQ(log.texts[0].align, TA_LEFT | TA_TOP);
  EXPECT_EQ(dc->GetTextColor(), RGB(0, 0, 0));
  EXPECT_EQ(dc->GetTextAlign(), TA_CENTER | TA_BASELINE);
  EXPECT_EQ(s->GetLastDrawnPoint(), CPoint(1120, -75));

  s->Select(1);
  s->Draw(dc.get(), 1000, -300, 12.0f, -15.0f);
  EXPECT_EQ(log.texts.back().color, RGB(255, 0, 0));
  EXPECT_EQ(dc->GetTextColor(), RGB(0, 0, 0));
  // The box 360 x 480 twips from the glyph, in pixels, four larger on every side.
  CPoint tl = dc->ToDevice({1120, -75}), br = dc->ToDevice({1480, -555});
  EXPECT_EQ(s->m_rect, CRect(tl.x - 4, tl.y - 4, br.x + 4, br.y + 4));
  EXPECT_EQ(s->m_nStyle, 0u);
  EXPECT_TRUE(log.fills.empty() && log.rectangles.empty());  // style 0 draws no frame

  s->Select(0);
  EXPECT_EQ(s->GetSelectState(), 0);
}

TEST(Symbol, EveryKindDrawnAtAnExtremeScaleStaysNearItsOrigin) {
  // A bar one tick long and 65535 units wide scales a tick by tens of thousands; products
  // of that with the largest positions and offsets a record holds are bounded, so the glyph
  // lands no farther from the origin than the bound and every sum after it stays in range.
  const CPoint origin(-5000, 70000);
  for (float scale : {1e9f, -1e9f, 65535.0f, -65535.0f}) {
    for (int type = 0; type <= 19; ++type) {
      DrawLog log;
      auto dc = MakeLoggingDC(&log);
      SetScoreMapping(*dc);
      auto s = CreateSymbolByType(static_cast<std::uint8_t>(type));
      s->SetPosition(32767, -32768, FALSE);
      s->SetSize(CSize(32767, -32768));
      s->Select(1);
      s->Draw(dc.get(), origin.x, origin.y, scale, scale);
      for (const DrawLog::Text& t : log.texts) {
        EXPECT_LE(std::abs(static_cast<long long>(t.at.x) - origin.x), 2LL * kMaxDrawnOffset) << type << " " << scale;
        EXPECT_LE(std::abs(static_cast<long long>(t.at.y) - origin.y), 2LL * kMaxDrawnOffset) << type << " " << scale;
      }
      const CPoint at = s->GetLastDrawnPoint();
      if (at != CPoint()) {
        EXPECT_LE(std::abs(static_cast<long long>(at.x) - origin.x), kMaxDrawnOffset) << type << " " << scale;
        EXPECT_LE(std::abs(static_cast<long long>(at.y) - origin.y), kMaxDrawnOffset) << type << " " << scale;
      }
    }
  }
}
