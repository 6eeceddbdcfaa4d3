/*
 * Checks the grace note symbol, whose number is its own fret offset added to the fret of the note
 * that holds it. A grace is therefore given to a CNote2 through AddSymbol before it is drawn, and
 * one held by an event or by nothing draws no text. Further cases cover the stem glyph, the device
 * state handed back to the caller, the box, the eight-byte record and the edit hook that runs on
 * placing.
 */
#include "model/grace.h"

#include <gtest/gtest.h>

#include "model/event.h"
#include "model/note.h"
#include "model/theory/tuning.h"
#include "platform/core/archive.h"
#include "platform/gdi/dc.h"
#include "recorded_texts.h"

namespace {

std::vector<std::uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<std::uint8_t> out;
  for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

// A note on string 5 of the standard tuning at the given fret.
std::unique_ptr<CNote2> NoteAtFret(int fret) {
  // The pitch is set before the fret text is updated, since the fret follows from pitch and
  // tuning. The open string is taken as 40, so 45 gives fret 5.
  auto note = std::make_unique<CNote2>(5);
  note->SetMidiNoteRaw(40 + fret);
  note->UpdateFretText(CQVXTuning());
  return note;
}

TEST(Grace, DrawsTheFretRelativeToItsNote) {
  const struct {
    int noteFret, offset;
    const char* text;
  } cases[] = {{5, -2, "3"}, {3, -24, "-21"}, {0, 24, "24"}};
  for (const auto& c : cases) {
    auto note = NoteAtFret(c.noteFret);
    auto grace = std::make_unique<CQVXGrace>();
    grace->SetFretOffset(static_cast<std::int8_t>(c.offset));
    grace->SetStem(CQVXGrace::kNoStem);
    // The note takes ownership, so the raw pointer is good only while the note lives.
    CQVXGrace* g = static_cast<CQVXGrace*>(note->AddSymbol(std::move(grace)));
    CRecordingDC dc;
    RecordedTexts texts(dc);
    // The numbers are 5 - 2 = 3, 3 - 24 = -21 and 0 + 24 = 24; negative results are printed as
    // they are. The default position (-25, 2) lands at 1000 - 25 x 2 = 950 and 2000 - 2 x 15 =
    // 1970.
    g->Draw(&dc, 1000, 2000, 2.0f, -15.0f);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, c.text);
    EXPECT_EQ(texts[0].at, CPoint(1000 - 50, 2000 - 30));
    EXPECT_EQ(texts[0].font.FaceName(), "Times New Roman");
    EXPECT_EQ(texts[0].font.lfHeight, -165);
  }
}

TEST(Grace, StemsAndTheCallersState) {
  auto note = NoteAtFret(5);
  CQVXGrace* g = static_cast<CQVXGrace*>(note->AddSymbol(std::make_unique<CQVXGrace>()));
  CRecordingDC dc;
  RecordedTexts texts(dc);
  // Alignment, colour and font are set to recognisable values here so that anything Draw fails to
  // restore shows up in the loop.
  dc.SetTextAlign(TA_RIGHT | TA_BOTTOM);
  dc.SetTextColor(RGB(0, 0, 200));
  CFont* font = dc.GetCurrentFont();

  const struct {
    std::uint8_t stem;
    std::size_t texts;
    CPoint glyphAt;
    unsigned char glyph;
    UINT align;
  } cases[] = {
      {CQVXGrace::kNoStem, 1, {}, 0, 0},
      // drawn point (1000 - 25, 2000 - 30); (y + 12) x sy = -210
      {CQVXGrace::kStemUp, 2, {970 - 30, 1970 - 30}, 172, TA_BASELINE},
      {CQVXGrace::kStemDown, 2, {970 - 30, 2000 - 210 + 60}, 173, TA_LEFT | TA_TOP},
  };
  for (const auto& c : cases) {
    // All cases share one recorder, so old texts must go before the count is compared.
    texts.clear();
    g->SetStem(c.stem);
    g->SetPosition(-30, 2, FALSE);
    // With x at -30 the number stands at (970, 1970). The up stem goes 30 less on both axes, to
    // (940, 1940); the down stem is at 2000 + (2 + 12) x -15 + 60 = 1850.
    g->Draw(&dc, 1000, 2000, 1.0f, -15.0f);
    ASSERT_EQ(texts.size(), c.texts);
    EXPECT_EQ(texts[0].align, TA_RIGHT | TA_BOTTOM);  // the number uses the caller's alignment
    if (c.texts > 1) {
      EXPECT_EQ(texts[1].at, c.glyphAt);
      // Glyph codes above 127 are negative where char is signed, so the cast is needed for the
      // comparison.
      EXPECT_EQ(static_cast<unsigned char>(texts[1].text[0]), c.glyph);
      EXPECT_EQ(texts[1].align, c.align);
      EXPECT_EQ(texts[1].font.FaceName(), "Veskar Special");
      EXPECT_EQ(texts[1].font.lfHeight, -450);
    }
    EXPECT_EQ(dc.GetTextAlign(), TA_RIGHT | TA_BOTTOM);
    EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 200));
    EXPECT_EQ(dc.GetCurrentFont(), font);
  }

  // Selection turns the number red for this drawing only; the caller's blue is back afterwards.
  g->Select(1);
  texts.clear();
  g->Draw(&dc, 0, 0, 1.0f, -15.0f);
  EXPECT_EQ(texts[0].color, RGB(255, 0, 0));
  EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 200));
}

TEST(Grace, DrawsNothingOutsideANote) {
  CEvent2 event;
  CQVXGrace* g = static_cast<CQVXGrace*>(event.AddSymbol(std::make_unique<CQVXGrace>()));
  CRecordingDC dc;
  RecordedTexts texts(dc);
  g->Draw(&dc, 0, 0, 1.0f, -15.0f);
  CQVXGrace loose;
  loose.Draw(&dc, 0, 0, 1.0f, -15.0f);
  EXPECT_TRUE(texts.empty());
}

TEST(Grace, BoxOnItsNote) {
  CEvent2 event;
  event.SetStartTick(480);
  CNote2 note(2);
  note.SetEvent(&event);
  CQVXGrace* g = static_cast<CQVXGrace*>(note.AddSymbol(std::make_unique<CQVXGrace>()));
  // The event's tick and the string's place are added for TRUE: 480 - 25 = 455, less and plus 7
  // gives 448 to 462, and y runs from 20 + 2 = 22 for 15 units.
  EXPECT_EQ(g->GetRect(TRUE), CRect(448, 22, 462, 37));
  EXPECT_EQ(g->GetRect(FALSE), CRect(-32, 2, -18, 17));
}

TEST(Grace, Record) {
  // type 5, x -25, y 2, offset -2, stem up, reserved
  const auto record = Bytes({5, 0xE7, 0xFF, 0x02, 0x00, 0xFE, 0x01, 0x00});
  // A new grace already holds the values of the record above, so saving it checks the defaults and
  // the layout together.
  CQVXGrace fresh;
  CArchive out;
  fresh.Save(out);
  EXPECT_EQ(out.GetBuffer(), record);
  EXPECT_EQ(record.size(), CQVXGrace::kRecordSize);

  const auto other = Bytes({5, 0x10, 0x00, 0xF6, 0xFF, 0x18, 0x02, 0x7F});
  CQVXGrace g;
  CArchive in(other);
  // Save writes the type byte but Load does not read it, so it is taken off first.
  ASSERT_EQ(in.ReadU8(), 5);
  g.Load(in);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(g.GetX(), 16);
  EXPECT_EQ(g.GetY(), -10);
  EXPECT_EQ(g.GetFretOffset(), 24);
  EXPECT_EQ(g.GetStem(), CQVXGrace::kStemDown);
  CArchive again;
  g.Save(again);
  std::vector<std::uint8_t> expected = other;
  expected[7] = 0;  // the reserved byte is written 0
  EXPECT_EQ(again.GetBuffer(), expected);

  CQVXGrace copy;
  copy.CopyFrom(g);
  EXPECT_EQ(copy.GetFretOffset(), 24);
  EXPECT_EQ(copy.GetStem(), CQVXGrace::kStemDown);
  EXPECT_EQ(copy.GetX(), 16);

  // The range skips the type byte and drops the reserved one, leaving 6 of the 7 bytes Load needs.
  CArchive cut(std::vector<std::uint8_t>(other.begin() + 1, other.end() - 1));
  EXPECT_THROW(g.Load(cut), CArchiveException);
}

TEST(Grace, PlacingOpensTheEditor) {
  // Being static, the counter can be used in the lambdas without a capture.
  static int calls = 0;
  auto accept = [](CQVXGrace& copy, CWnd*) {
    ++calls;
    copy.SetFretOffset(-5);
    copy.SetStem(CQVXGrace::kStemDown);
    return 1;
  };
  // Returning 0 discards the edited copy, so the 7 set here never reaches the grace, which keeps
  // -5 from the accepted edit.
  auto cancel = [](CQVXGrace& copy, CWnd*) {
    ++calls;
    copy.SetFretOffset(7);
    return 0;
  };
  CQVXGrace g;
  CQVXGrace::EditHook old = CQVXGrace::SetEditHook(accept);
  g.OnPlaced();
  EXPECT_EQ(g.GetFretOffset(), -5);
  EXPECT_EQ(g.GetStem(), CQVXGrace::kStemDown);
  CQVXGrace::SetEditHook(cancel);
  EXPECT_EQ(g.EditProperties(0, 0, nullptr), 0);
  EXPECT_EQ(g.GetFretOffset(), -5);
  EXPECT_EQ(calls, 2);
  // The hook is shared by all graces, so the previous one is put back for later tests.
  CQVXGrace::SetEditHook(old);
}

}  // namespace
