/*
 * Draws single events into a recording device and compares the recorded calls with positions
 * worked out by hand. Each test builds a small TrackSong, adds notes or rests by tick and length,
 * and calls one of the event's drawing methods: notation, tablature, piano roll or velocity lane.
 * Most calls pass the event's own start tick as the origin, so the expected x values are plain
 * offsets. Coordinates have y pointing up, and 120 ticks make a quarter note.
 */
#include <gtest/gtest.h>

#include "model/note.h"
#include "platform/gdi/recording_dc.h"
#include "track_support.h"

namespace {
// Picks the calls that draw exactly this one glyph. The code is unsigned because music glyphs lie
// above 0x7F; the cast turns it into the byte stored in the recorded text.
std::vector<CRecordedCall> TextsOf(const CRecordingDC& dc, unsigned char glyph) {
  std::vector<CRecordedCall> out;
  for (const CRecordedCall& c : dc.Find("TextOut"))
    if (c.text == std::string(1, static_cast<char>(glyph))) out.push_back(c);
  return out;
}
}  // namespace

TEST(EventDraw, LedgerLines) {
  struct Case {
    int pitch;
    std::vector<int> steps;
  };
  // C6 is step 42, B2 step 27; steps 29-39 need none.
  for (const Case& c : {Case{72, {40, 42}}, Case{47, {28}}, Case{60, {}}}) {
    TrackSong song;
    CEvent2* e = song.AddNotes(0, 0, 480, {{0, c.pitch}});
    CRecordingDC dc;
    e->DrawNotation(1000, 0, 1.0f, 0, &dc, 0);
    std::vector<Seg> expected;
    // A step is 60 units high and step 38 lies at y 0, so step 40 is at 120, step 42 at 240 and
    // step 28 at -600. Each line reaches 120 to either side of the event's x of 1000.
    for (int s : c.steps) expected.push_back({{880, (s - 38) * 60}, {1120, (s - 38) * 60}});
    EXPECT_EQ(Segments(dc), expected) << c.pitch;  // a whole note: no stem
  }
}

TEST(EventDraw, HeadsOfSecondsMoveRight) {
  TrackSong song;
  // D5 over C5: a second.
  CEvent2* two = song.AddNotes(0, 0, 120, {{0, 74}, {1, 72}});
  // E5, D5, C5: both lower heads move.
  CEvent2* three = song.AddNotes(0, 120, 120, {{0, 76}, {1, 74}, {2, 72}});
  // G5 over C5: apart.
  CEvent2* apart = song.AddNotes(0, 240, 120, {{0, 79}, {1, 72}});
  auto headXs = [](CEvent2* e) {
    CRecordingDC dc;
    // The event's own start tick as origin puts its unshifted head at x 0, wherever the event lies
    // in the bar.
    e->DrawNotation(0, 0, 1.0f, static_cast<int>(e->GetStartTick()), &dc, 0);
    std::vector<int> xs;
    for (const auto& c : TextsOf(dc, 0xAF)) xs.push_back(c.points[0].x);
    return xs;
  };
  EXPECT_EQ(headXs(two), (std::vector<int>{0, 140}));
  // The shift does not add up: both lower heads move by the same 140, not by 140 and 280.
  EXPECT_EQ(headXs(three), (std::vector<int>{0, 140, 140}));
  EXPECT_EQ(headXs(apart), (std::vector<int>{0, 0}));
}

TEST(EventDraw, RestsInBothStaffs) {
  TrackSong song;
  CEvent2* r = song.AddRest(0, 0, 60);
  r->SelectNotesInRect(1, nullptr);
  CRecordingDC tab;
  r->DrawTab(0, 0, 1.0f, 0, &tab, 0);
  auto t = TextsOf(tab, 0xA9);
  ASSERT_EQ(t.size(), 1u);
  // The selection shows red in the tablature, while the notation drawn below from the same event
  // stays black.
  EXPECT_EQ(t[0].state.textColor, RGB(255, 0, 0));
  EXPECT_EQ(t[0].points[0], CPoint(0, -15 * 20));
  // The text colour is put back after the rest is drawn, or whatever is drawn next would be red
  // too.
  EXPECT_EQ(tab.GetState().textColor, RGB(0, 0, 0));
  CRecordingDC notation;
  r->DrawNotation(0, 0, 1.0f, 0, &notation, 0);
  auto n = TextsOf(notation, 0xA9);
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].state.textColor, RGB(0, 0, 0));
  EXPECT_EQ(n[0].points[0], CPoint(0, -12 * 20));
  // A letter of no rest draws 'N'.
  CEvent2* odd = song.AddRest(0, 120, 120);
  // The duration word is a copy, so the changed letter counts only once it is set back on the
  // event.
  CDurationWord w = odd->GetDurationWord();
  w.SetLetter('k');
  odd->SetDurationWord(w);
  CRecordingDC k;
  odd->DrawTab(0, 0, 1.0f, 0, &k, 0);
  EXPECT_EQ(k.Texts(), std::vector<std::string>{"N"});
  // Half and whole rests are blocks: the half sits on a line, the whole hangs from one.
  CEvent2* half = song.AddRest(0, 240, 240);
  CRecordingDC h;
  half->DrawTab(0, 0, 1.0f, 240, &h, 0);
  ASSERT_EQ(h.Find("FillRect").size(), 1u);
  const int x = 80;  // a half rest is shown a third of its length later
  // With y pointing up, -450 is the lower edge and the block rises 65 from it.
  EXPECT_EQ(h.Find("FillRect")[0].rect, CRect(x, -450, x + 180, -450 + 65));
  CRecordingDC hn;
  half->DrawNotation(0, 0, 1.0f, 240, &hn, 0);
  EXPECT_EQ(hn.Find("FillRect")[0].rect, CRect(x, -240, x + 180, -180));
}

TEST(EventDraw, TablatureStemsByDuration) {
  struct Case {
    int ticks;
    std::vector<Seg> lines;
    std::size_t outlines;
  };
  // Anchor 14 (below string 0) and length 215 (5 x 43): from y -210 to y -645.
  const std::vector<Case> cases = {
      {120, {{{0, -210}, {0, -645}}}, 0},
      {240, {{{-25, -210}, {-25, -645}}, {{25, -210}, {25, -645}}}, 0},
      {480, {}, 1},
  };
  for (const Case& c : cases) {
    TrackSong song;
    CEvent2* e = song.AddNotes(0, 0, c.ticks, {{0, 64}});
    e->GetTabStem().SetAnchor(14);
    e->GetTabStem().SetLength(215);
    CRecordingDC dc;
    e->DrawTab(0, 0, 1.0f, 0, &dc, 0);
    EXPECT_EQ(Segments(dc), c.lines) << c.ticks;
    std::vector<CRecordedCall> boxes;
    // Five points, the last repeating the first, make a closed box; other polylines are left out.
    for (const auto& p : dc.Find("Polyline"))
      if (p.points.size() == 5) boxes.push_back(p);
    ASSERT_EQ(boxes.size(), c.outlines);
    if (c.outlines)
      EXPECT_EQ(boxes[0].points,
                (std::vector<CPoint>{{-25, -210}, {25, -210}, {25, -645}, {-25, -645}, {-25, -210}}));
    // The stem end stays on the centre line for the doubled and outlined forms too.
    EXPECT_EQ(e->GetTabStemEnd(), CPoint(0, -645));
  }
}

TEST(EventDraw, DottedChordWithoutTablatureStems) {
  TrackSong song;
  CStaffWord w = song.track.GetTabStaff();
  w.Set(CStaffWord::kStemsBit, false);
  song.track.SetTabStaff(w);
  // 180 ticks are a quarter and a half of it, hence dotted. Pitch 64 is fret 0 on string 0, and 60
  // is fret 1 on string 1, whose open pitch is 59.
  CEvent2* e = song.AddNotes(0, 0, 180, {{0, 64}, {1, 60}});
  ASSERT_TRUE(e->IsDotted());
  CRecordingDC dc;
  e->DrawTab(0, 0, 1.0f, 0, &dc, 0);
  // The dots belong to the stems: with stems switched off neither is drawn, even though the event
  // is dotted.
  EXPECT_TRUE(dc.Find("Ellipse").empty());
  EXPECT_TRUE(dc.Find("Polyline").empty());
  EXPECT_EQ(dc.Texts(), (std::vector<std::string>{"0", "1"}));
  // With stems each note gets its dot.
  song.track.SetTabStaff(CStaffWord(w.GetWord() | CStaffWord::kStemsBit));
  CRecordingDC withStems;
  e->DrawTab(0, 0, 1.0f, 0, &withStems, 0);
  const auto dots = withStems.Find("Ellipse");
  ASSERT_EQ(dots.size(), 2u);
  // A circle of radius 30 centred at x 20, 80 below its string; string 1 lies 150 below string 0.
  EXPECT_EQ(dots[1].rect, CRect(20 - 30, -150 - 80 - 30, 20 + 30, -150 - 80 + 30));
  EXPECT_EQ(dots[1].state.brush.lbColor, RGB(0, 0, 0));
  EXPECT_EQ(withStems.GetState().bkMode, OPAQUE);
}

TEST(EventDraw, PianoRollAndVelocityLanes) {
  TrackSong song;
  CEvent2* e = song.AddNotes(0, 480, 120, {{0, 64}, {2, 55}});
  e->SetDisplayOffset(40);
  e->FindNoteOnString(2)->SetTimeOffset(10);
  e->FindNoteOnString(2)->SetVelocity(127);
  e->FindNoteOnString(0)->SetVelocity(0);
  CRecordingDC roll;
  e->DrawPianoRoll(0, 0, 2.0f, 480, &roll);
  const auto cells = roll.Find("Rectangle");
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0].rect.left, 0);  // no display offset in the piano roll
  EXPECT_EQ(cells[1].rect.top, -380 - 20);
  CRecordingDC vel;
  e->DrawVelocity(0, 0, 2.0f, 300, 480, &vel);
  // Offsets are scaled by 2: the display offset of 40 gives x 80, and the second note's own 10
  // more gives 100. Velocity 127 spans the full height from 300 to 0, and velocity 0 leaves a line
  // of no length.
  EXPECT_EQ(Segments(vel), (std::vector<Seg>{{{80, 300}, {80, 300}}, {{100, 300}, {100, 0}}}));
  CRecordingDC nothing;
  // A rest has no notes and so no velocities, and the device must not receive a single call.
  song.AddRest(0, 0, 120)->DrawVelocity(0, 0, 1.0f, 300, 0, &nothing);
  EXPECT_TRUE(nothing.Calls().empty());
}
