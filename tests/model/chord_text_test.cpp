/*
 * Checks the chord name symbol, a line of text attached to an event: its record, default box,
 * sideways movement, drawing, copying and editing. Records go through CreateSymbolByType, Load and
 * Save, and must come back byte for byte. Dragging runs through a substitute track loop and
 * drawing through a recording device, so neither needs a mouse or a screen. The track loop and the
 * editor are shared settings, which the tests reset after use.
 */
#include "model/symbols/chord_text.h"

#include <gtest/gtest.h>

#include "model/event.h"
#include "platform/core/archive.h"
#include "symbol_recorder.h"

namespace {
// Moves the tracker rectangle by a fixed step, as a mouse drag would.
class DragLoop : public IRectTrackLoop {
public:
  explicit DragLoop(CSize step) : m_step(step) {}
  bool Track(CRectTracker& t, CWnd*, CPoint, bool, CWnd*) override {
    const CRect old = t.m_rect;
    t.m_rect.OffsetRect(m_step);
    // Called after the move with the old rectangle, so the tracker can still correct m_rect.
    t.OnChangedRect(old);
    return true;
  }
  bool TrackRubberBand(CRectTracker&, CWnd*, CPoint, bool) override { return false; }
  bool SetCursor(const CRectTracker&, CWnd*, int) override { return false; }

private:
  CSize m_step;
};
}  // namespace

TEST(ChordText, RecordKeepsEveryByteOfTheName) {
  // Type 8, x -15, y -45, width 60, height 20, char 0, track 2, reserved; the name
  // "A" 0x85 "+7-" 0xE9, then a reserved byte.
  const auto bytes = ByteList(
      {8, 0xF1, 0xFF, 0xD3, 0xFF, 60, 0, 20, 0, 0, 2, 0, 6, 'A', 0x85, '+', '7', '-', 0xE9, 0});
  CArchive in(bytes);
  auto s = CreateSymbolByType(in.ReadU8());
  ASSERT_STREQ(s->GetRuntimeClassName(), "CQVXChordText");
  s->Load(in);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(static_cast<CQVXChordText*>(s.get())->GetText(), "A\x85+7-\xE9");
  EXPECT_EQ(s->GetPlacementMode(), 1);
  CArchive out;
  s->Save(out);
  EXPECT_EQ(out.GetBuffer(), bytes);

  // Only the final reserved byte is missing, and that alone must make the load fail.
  CArchive cut(std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1));
  auto c = CreateSymbolByType(cut.ReadU8());
  EXPECT_THROW(c->Load(cut), CArchiveException);
}

TEST(ChordText, DefaultsAndTheConvertedName) {
  CQVXChordText plain;
  EXPECT_EQ(plain.GetRect(FALSE), CRect(-15, -45, 45, -25));
  CQVXChordText converted("Cmaj7");
  EXPECT_EQ(converted.GetText(), "Cmaj7");
  // The width is 30 for each character, here 5 * 30; the height stays 20.
  EXPECT_EQ(converted.GetSize(), CSize(150, 20));
  EXPECT_EQ(converted.GetPosition(FALSE), CPoint(-15, -45));
  // At 30 each this would be 150000, more than the record's 16-bit width can hold. The width must
  // still come out positive.
  CQVXChordText huge(std::string(5000, 'x'));
  EXPECT_GT(huge.GetWidth(), 0);
}

TEST(ChordText, MovesOnlySideways) {
  CQVXChordText c;
  c.Offset(25, 40);
  EXPECT_EQ(c.GetPosition(FALSE), CPoint(10, -45));

  // A diagonal drag keeps top and bottom; there are no resize handles.
  c.m_rect = CRect(100, 50, 160, 70);
  c.m_nStyle = CRectTracker::solidLine | CRectTracker::resizeOutside;
  // The empty mask overrides the resize style set above, so a point just outside the corner hits
  // nothing.
  EXPECT_EQ(c.GetHandleMask(), 0u);
  EXPECT_EQ(c.HitTestHandles({98, 48}), CRectTracker::hitNothing);
  EXPECT_EQ(c.HitTestHandles({100, 50}), CRectTracker::hitMiddle);
  DragLoop drag({30, 20});
  IRectTrackLoop* old = CRectTracker::SetTrackLoop(&drag);
  EXPECT_TRUE(c.Track(nullptr, {110, 60}, FALSE, nullptr));
  CRectTracker::SetTrackLoop(old);
  // The loop moved the rectangle to (130, 50 + 20); the tracker put top and bottom back and kept
  // the 30 sideways.
  EXPECT_EQ(c.m_rect, CRect(130, 50, 190, 70));
}

TEST(ChordText, DrawsInTheMusicFontAndRestoresTheCallersState) {
  for (int state : {0, 1}) {
    RecordingDC r;
    r.SetScoreMapping();
    // Colour, alignment and font differ from what the symbol uses, so a missing restore would
    // show.
    r.dc->SetTextColor(RGB(0, 0, 99));
    r.dc->SetTextAlign(TA_CENTER | TA_BASELINE);
    CFont callers;
    callers.CreateFont(-100, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Callers");
    r.dc->SelectObject(&callers);

    CQVXChordText c("G7");
    c.Select(state);
    c.Draw(r.dc.get(), 2880, 0, 8, -15);
    ASSERT_EQ(r.log.texts.size(), 1u);
    const auto& text = r.log.texts[0];
    // The offset is scaled and added to the origin: 2880 + -15 * 8 = 2760 and 0 + -45 * -15 = 675.
    EXPECT_EQ(text.at, CPoint(2760, 675));
    EXPECT_EQ(text.text, "G7");
    EXPECT_EQ(text.align, TA_LEFT | TA_TOP);
    EXPECT_EQ(text.font.lfHeight, -225);
    EXPECT_EQ(text.font.lfOrientation, 20);
    EXPECT_EQ(text.font.FaceName(), "Veskar Special");
    EXPECT_EQ(text.color, state ? RGB(255, 0, 0) : RGB(0, 0, 99));
    EXPECT_EQ(c.GetLastDrawnPoint(), CPoint(2760, 675));
    EXPECT_EQ(r.dc->GetTextColor(), RGB(0, 0, 99));
    EXPECT_EQ(r.dc->GetTextAlign(), TA_CENTER | TA_BASELINE);
    EXPECT_EQ(r.dc->GetCurrentFont(), &callers);
    if (state) {
      // "G7" measures 200 twips by 288: 14 by 20 pixels from the drawn point.
      EXPECT_EQ(c.m_rect, CRect(192, -47, 206, -27));
      // Selection shows in the red text alone, without border or handles.
      EXPECT_EQ(c.m_nStyle, 0u);
    }
    EXPECT_TRUE(r.log.frames.empty());
  }
}

TEST(ChordText, CopiesOfAnEventKeepTheName) {
  CEvent2 event;
  event.AddSymbol(std::make_unique<CQVXChordText>("Am"));
  CSymbolList copy;
  copy.CopyFrom(event.GetSymbols(), nullptr, nullptr);
  ASSERT_EQ(copy.GetCount(), 1);
  // The list copies through the base class, so the cast shows that the copy is still a chord name.
  auto* c = dynamic_cast<CQVXChordText*>(copy.GetAt(0));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->GetText(), "Am");
  EXPECT_EQ(c->GetSize(), CSize(60, 20));
}

TEST(ChordText, EditPropertiesTakesTheNameOnlyWhenConfirmed) {
  CQVXChordText c("C");
  for (bool ok : {false, true}) {
    CQVXChordText::SetEditor([ok](CString& name, CWnd*) {
      // The name is changed even when the editor then refuses, so the symbol's own text must not
      // be altered until true comes back.
      name = "D7";
      return ok;
    });
    EXPECT_EQ(c.EditProperties(0, 0, nullptr), 0);
    EXPECT_EQ(c.GetText(), ok ? "D7" : "C");
  }
  CQVXChordText::SetEditor(nullptr);
}
