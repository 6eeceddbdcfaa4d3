/*
 * Tests the editing operations of CTabTrack on small songs built with TrackSong: where an event
 * may be placed, filling a bar with rests, beaming, trimming overlaps, and linking neighbouring
 * notes. Times are in ticks, 120 to a quarter and 480 to a 4/4 bar. The table-driven tests build a
 * fresh song for each case, call the operation and compare its return value and the events it
 * changed. The link tests also apply several calls in a row to the same notes, so there each
 * result depends on the calls before it.
 */
#include <gtest/gtest.h>

#include "model/note.h"
#include "model/tab_track.h"
#include "platform/core/msgbox.h"
#include "track_support.h"

namespace {
struct Rest {
  std::uint32_t start;
  int ticks;
  bool operator==(const Rest&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rest& r) { return os << "(" << r.start << "," << r.ticks << ")"; }

std::vector<Rest> Rests(const CTabTrack& t, int voice) {
  std::vector<Rest> out;
  for (const auto& e : *t.GetVoice(voice))
    if (e->IsRest()) out.push_back({e->GetStartTick(), e->GetDuration()});
  return out;
}
}  // namespace

TEST(TabTrackEdit, PlacementTable) {
  struct Case {
    int h, length, control, expected;
  };
  // The tick passed below is 480 + h, so h counts from the start of the second bar. With control 1
  // the offset must suit the length: 60 is accepted at 30, its half, but not at 45, which control
  // 0 allows. For 15 the half is rounded down to 7. In the 420 row, 420 + 120 = 540 passes the
  // bar's 480. The last length is the largest int, so adding a start tick to it as an int would
  // overflow.
  const std::vector<Case> cases = {
      {30, 60, 1, 1}, {45, 60, 1, 0}, {30, 60, 0, 1}, {45, 60, 0, 1},
      {120, 480, 1, 0}, {120, 480, 0, 0},                // a whole note only at the bar's start
      {420, 120, 0, 0}, {420, 120, 1, 0},                // must end inside the bar
      {7, 15, 1, 1}, {80, 40, 1, 1}, {60, 180, 1, 1}, {120, 180, 1, 0},
      {50, 100, 1, 1}, {60, 100, 1, 0},                  // any other length: 0, L/2 or L mod 2L
      {0, 0, 0, 0}, {0, -30, 0, 0}, {0, 2147483647, 0, 0},  // no length fits anywhere
  };
  for (const Case& c : cases) {
    TrackSong song({{4, 4}, {4, 4}});
    song.lengthControl = c.control;
    EXPECT_EQ(song.track.CanPlaceEvent(480 + c.h, c.length, 0, 1), c.expected)
        << "h " << c.h << " L " << c.length << " control " << c.control;
  }
}

// An event's time is a half-open range. The note covers 120 up to 240, so 120 ticks from 0 fit
// exactly before it, while 120 ticks from 60 end at 180 and collide.
TEST(TabTrackEdit, PlacementCollisions) {
  TrackSong song;
  song.AddNotes(0, 120, 120, {{0, 64}});
  song.AddRest(0, 240, 120);
  CTabTrack& t = song.track;
  EXPECT_EQ(t.CanPlaceEvent(120, 60, 0, 0), 0);  // on a note
  EXPECT_EQ(t.CanPlaceEvent(60, 120, 0, 0), 0);  // running into it
  EXPECT_EQ(t.CanPlaceEvent(0, 120, 0, 0), 1);   // ends where it starts
  EXPECT_EQ(t.CanPlaceEvent(240, 120, 0, 0), 1); // over a rest
  EXPECT_EQ(t.CanPlaceEvent(0, 60, 1, 0), 1);    // the other voice is empty
}

TEST(TabTrackEdit, FillRests) {
  struct Case {
    const char* name;
    TrackSong::BarSpec bar;
    std::vector<std::pair<std::uint32_t, int>> notes;
    int expected;
    std::vector<Rest> rests;
  };
  // The result is 1 when rests were added and 0 when none were. In the first row the rests grow
  // from 60 to 240 and end at 480, the bar's end. The gap of 100 gets a rest of 90, which leaves
  // ticks 110 to 120 empty.
  const std::vector<Case> cases = {
      {"eighth in 4/4", {4, 4}, {{0, 60}}, 1, {{60, 60}, {120, 120}, {240, 240}}},
      {"quarter in 6/4", {6, 4}, {{0, 120}}, 1, {{120, 480}, {600, 120}}},
      {"gap of 90", {4, 4}, {{0, 30}, {120, 360}}, 1, {{30, 90}}},
      {"gap of 100 snaps down", {4, 4}, {{0, 20}, {120, 360}}, 1, {{20, 90}}},
      {"a full bar", {4, 4}, {{0, 480}}, 0, {}},
      {"running past the end", {4, 4}, {{0, 240}, {120, 420}}, 0, {}},
      {"two whole rests in 12/4", {12, 4}, {{0, 120}}, 1, {{120, 480}, {600, 480}, {1080, 120}, {1200, 240}}},
  };
  for (const Case& c : cases) {
    CCapturingMessageBox boxes;
    TrackSong song({c.bar});
    for (auto [start, ticks] : c.notes) song.AddNotes(0, start, ticks, {{0, 64}});
    EXPECT_EQ(song.track.FillRests(0, 0), c.expected) << c.name;
    EXPECT_EQ(Rests(song.track, 0), c.rests) << c.name;
    EXPECT_TRUE(boxes.shown.empty()) << c.name;
    const CEventList& list = *song.track.GetVoice(0);
    for (std::size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(list[i]->GetIndex(), static_cast<int>(i));
      if (i) EXPECT_LE(list[i - 1]->GetStartTick(), list[i]->GetStartTick()) << c.name;
    }
  }
  TrackSong empty;
  EXPECT_EQ(empty.track.FillRests(0, 0), 0);
  EXPECT_TRUE(empty.track.GetVoice(0)->empty());
}

TEST(TabTrackEdit, AutoBeamWindows) {
  struct Case {
    const char* name;
    TrackSong::BarSpec bar;
    std::vector<std::pair<std::uint32_t, int>> notes;
    std::vector<int> beamNumbers;
    std::vector<int> groupSizes;  // members of each event's own group
  };
  // A beam number is the window's place in the bar, counted from 1, not a running count of beams.
  // In 4/4 a window has 120 ticks: start 240 gives 240 / 120 + 1 = 3, and the empty window at 120
  // leaves number 2 unused. Members are collected in the group of the window's first note, so the
  // groups of later notes stay empty. A quarter joins no group, but a lone eighth forms a group of
  // one.
  const std::vector<Case> cases = {
      {"4/4 two eighths, then a quarter", {4, 4}, {{0, 60}, {60, 60}, {120, 120}},
       {1, 1, 2}, {2, 0, 0}},
      {"4/4 a quarter in a window of eighths", {4, 4}, {{0, 60}, {60, 60}, {240, 120}, {360, 60}, {420, 60}},
       {1, 1, 3, 4, 4}, {2, 0, 0, 2, 0}},
      {"3/8 one window", {3, 8}, {{0, 60}, {60, 60}, {120, 60}}, {1, 1, 1}, {3, 0, 0}},
      {"6/8 windows of 180", {6, 8}, {{0, 60}, {60, 60}, {120, 60}, {180, 60}, {240, 60}, {300, 60}},
       {1, 1, 1, 2, 2, 2}, {3, 0, 0, 3, 0, 0}},
      {"a rest leads the window, the group lives in the first note", {4, 4}, {{60, 60}}, {1, 1}, {0, 1}},
      {"numerator 0 beams in quarters", {0, 4}, {{0, 60}, {60, 60}, {120, 60}}, {1, 1, 2}, {2, 0, 1}},
  };
  for (const Case& c : cases) {
    TrackSong song({c.bar});
    if (c.bar.numerator == 0) song.bars[0]->SetLength(480);
    // The word "rest" in a case's name decides whether the rest is added, so renaming a case can
    // change its input.
    if (std::string(c.name).find("rest") != std::string::npos) song.AddRest(0, 0, 60);
    for (auto [start, ticks] : c.notes) song.AddNotes(0, start, ticks, {{1, 60}});
    EXPECT_EQ(song.track.AutoBeam(0, 0), 1);
    std::vector<int> numbers, sizes;
    for (const auto& e : *song.track.GetVoice(0)) {
      numbers.push_back(e->GetBeamNumber());
      sizes.push_back(e->GetBeamGroup()->GetMemberCount());
    }
    EXPECT_EQ(numbers, c.beamNumbers) << c.name;
    EXPECT_EQ(sizes, c.groupSizes) << c.name;
  }
}

TEST(TabTrackEdit, AutoBeamStems) {
  // One voice, high strings: tab stems down from below the lowest string of the window.
  {
    TrackSong song;
    CEvent2* a = song.AddNotes(0, 0, 60, {{0, 64}, {1, 60}});
    CEvent2* b = song.AddNotes(0, 60, 60, {{0, 65}});
    song.track.AutoBeam(0, 0);
    // hs 0, ls 1: 0 < 6 - 1, so down with A = 10 + 43.
    EXPECT_EQ(a->GetTabStem().GetAnchor(), 24);
    EXPECT_EQ(a->GetTabStem().GetLength(), 5 * std::max(53 - 10, 10 + 43));
    EXPECT_EQ(b->GetTabStem().GetAnchor(), 14);
    EXPECT_EQ(b->GetTabStem().GetLength(), 5 * 43);
    EXPECT_EQ(a->GetTabStem().GetDirection(), -1);
    // Steps 35, 37 and 38 lie above the middle line (34): notation stems down from the
    // highest head to below the window's lowest one.
    EXPECT_EQ(a->GetNotationStem().GetAnchor(), (37 - 38) * 10);
    EXPECT_EQ(a->GetNotationStem().GetLength(), (std::min(35 - 7, 35 - 7 + 2) - 38) * 20);
    EXPECT_EQ(a->GetNotationStem().GetNotationDirection(), 1);
  }
  // Two voices: voice 1 up from its highest string, voice 2 down from its lowest.
  {
    // Both voices get their notes before either is beamed, because a second voice changes the
    // rule. Alone, voice 0 would stem down (2 < 6 - 2) and voice 1 up (4 is not below 6 - 5).
    TrackSong song;
    CEvent2* up = song.AddNotes(0, 0, 60, {{2, 55}});
    song.AddNotes(0, 60, 60, {{2, 57}});
    CEvent2* down = song.AddNotes(1, 0, 60, {{4, 45}});
    song.AddNotes(1, 60, 60, {{5, 40}});
    song.track.AutoBeam(0, 0);
    song.track.AutoBeam(0, 1);
    EXPECT_EQ(up->GetTabStem().GetAnchor(), 20);
    // An upward stem has a negative length, here 5 * min(-1, -9) = -45; the downward one below
    // gets 5 * max(85, 83) = 425.
    EXPECT_EQ(up->GetTabStem().GetLength(), 5 * std::min(10 * 2 - 31 + 10, 20 - 29));
    EXPECT_EQ(up->GetTabStem().GetDirection(), 1);
    EXPECT_EQ(down->GetTabStem().GetAnchor(), 54);
    EXPECT_EQ(down->GetTabStem().GetLength(), 5 * std::max(10 * 5 + 45 - 10, 40 + 43));
    EXPECT_EQ(down->GetTabStem().GetDirection(), -1);
  }
}

// A note is cut when it runs into the next one on its own string: 200 ticks from 0 pass the start
// at 120, so 119 remain. The 100 on string 1 ends in time and is kept.
TEST(TabTrackEdit, TrimNoteOverlaps) {
  TrackSong song;
  CEvent2* a = song.AddNotes(0, 0, 120, {{0, 64}, {1, 60}, {2, 55}});
  CEvent2* b = song.AddNotes(0, 120, 120, {{0, 64}, {1, 60}});
  a->FindNoteOnString(0)->SetDuration(200);
  a->FindNoteOnString(1)->SetDuration(100);
  a->FindNoteOnString(2)->SetDuration(300);  // no note on string 2 follows
  b->FindNoteOnString(1)->SetKind(static_cast<int>(LinkKind::TieEnd));
  song.track.TrimNoteOverlaps();
  EXPECT_EQ(a->FindNoteOnString(0)->GetDuration(), 119);
  EXPECT_EQ(a->FindNoteOnString(1)->GetDuration(), 100);
  EXPECT_EQ(a->FindNoteOnString(2)->GetDuration(), 300);
}

namespace {
// Two neighbouring notes on string 1, 120 ticks at 0 and 60 ticks at 120. n1 and n2 point into the
// song's events and are usable only while those exist.
struct Pair {
  TrackSong song;
  CNote2* n1;
  CNote2* n2;
  Pair(int pitch1, int pitch2) {
    n1 = song.AddNotes(0, 0, 120, {{1, pitch1}})->FindNoteOnString(1);
    n2 = song.AddNotes(0, 120, 60, {{1, pitch2}})->FindNoteOnString(1);
  }
};
std::vector<BendPoint> Slide(const CNote2* n) { return n->GetSlideCurve().GetPoints(); }
}  // namespace

// Equal pitches make a tie. The first note takes over the second's time, 120 + 60 = 180, and the
// second keeps its own 60, so the next call can undo the link exactly.
TEST(TabTrackEdit, TieAndUntie) {
  Pair p(60, 60);
  EXPECT_EQ(p.song.track.ToggleSlur(0, 0, 1), 1);
  EXPECT_EQ(p.n1->GetKind(), 1);
  EXPECT_EQ(p.n2->GetKind(), 2);
  EXPECT_EQ(p.n1->GetDuration(), 180);
  EXPECT_EQ(p.song.track.ToggleSlur(0, 0, 1), 1);
  EXPECT_EQ(p.n1->GetKind(), 0);
  EXPECT_EQ(p.n2->GetKind(), 0);
  EXPECT_EQ(p.n1->GetDuration(), 120);
  EXPECT_EQ(p.n2->GetDuration(), 60);
}

TEST(TabTrackEdit, HammerOnsAndPullOffs) {
  struct Case {
    int from, to, result, kind1;
    std::vector<BendPoint> slide;
  };
  // The middle bend value counts from 64 with 32 to a semitone: one up is 96, one down 32, two
  // down 0, and two up would be 128 but stops at 127. The last value is the tick, 120 being where
  // the second note starts.
  const std::vector<Case> cases = {
      {60, 62, 2, 4, {BendPoint(0, 64, 0), BendPoint(0, 127, 120)}},
      {60, 61, 2, 4, {BendPoint(0, 64, 0), BendPoint(0, 96, 120)}},
      {60, 59, 2, 5, {BendPoint(0, 32, 120)}},
      {60, 58, 2, 5, {BendPoint(0, 0, 120)}},
      {60, 65, 1, 6, {}},  // beyond a whole step: a slur
      {60, 55, 1, 6, {}},
  };
  for (const Case& c : cases) {
    Pair p(c.from, c.to);
    EXPECT_EQ(p.song.track.ToggleSlur(0, 0, 1), c.result) << c.to;
    EXPECT_EQ(p.n1->GetKind(), c.kind1) << c.to;
    EXPECT_EQ(p.n2->GetKind(), 8) << c.to;
    EXPECT_EQ(Slide(p.n1), c.slide) << c.to;
  }
  // Hammer-on: the first note sounds through both events; undoing gives it back.
  Pair h(60, 62);
  h.n1->SetVelocity(90);
  h.song.track.MakeHammerOn(0, 0, 1);
  EXPECT_EQ(h.n1->GetDuration(), 120 + 60 - 2);
  h.song.track.MakeHammerOn(0, 0, 1);
  EXPECT_EQ(h.n1->GetKind(), 0);
  EXPECT_EQ(h.n2->GetKind(), 0);
  EXPECT_TRUE(Slide(h.n1).empty());
  // 118 is 178 less the second note's 60, so undoing does not return the two ticks taken off when
  // the notes were joined.
  EXPECT_EQ(h.n1->GetDuration(), 118);
  EXPECT_EQ(h.n2->GetVelocity(), 90);
  // The pull-off lasts into the second note's own duration.
  Pair o(60, 59);
  o.n2->SetDuration(50);
  o.song.track.MakeHammerOn(0, 0, 1);
  EXPECT_EQ(o.n1->GetDuration(), 120 + 50 - 2);
}

TEST(TabTrackEdit, VersionOneMarkerAsksForGraceNotes) {
  CCapturingMessageBox boxes;
  Pair p(60, 64);
  p.n1->SetKind(static_cast<int>(LinkKind::Special));
  // Four semitones are more than a whole step, yet the marker sends the pair down the hammer-on
  // path, which returns 2 instead of a slur's 1.
  EXPECT_EQ(p.song.track.ToggleSlur(0, 0, 1), 2);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text,
            "You must use the Grace Note View to do the slurs yourself because the MIDI device will only support a "
            "whole-step or less.");
  EXPECT_EQ(p.n1->GetKind(), 4);
}

TEST(TabTrackEdit, RefusedPairs) {
  Pair p(60, 60);
  EXPECT_EQ(p.song.track.ToggleSlur(0, 1, 1), 0);   // the last event has no next one
  EXPECT_EQ(p.song.track.ToggleSlur(0, 0, 3), 0);   // no note on the string
  EXPECT_EQ(p.song.track.ToggleSlur(0, -1, 1), 0);
  TrackSong song;
  song.AddNotes(0, 0, 120, {{1, 60}});
  song.AddRest(0, 120, 120);
  EXPECT_EQ(song.track.ToggleSlur(0, 0, 1), 0);
  song.track.MakeHammerOn(0, 0, 1);
  EXPECT_EQ(song.track.GetEvent(0, 0)->GetNoteAt(0)->GetKind(), 0);
}

TEST(TabTrackEdit, TieChainsExtendAndCut) {
  TrackSong song;
  std::vector<CNote2*> n;
  for (int i = 0; i < 3; ++i) n.push_back(song.AddNotes(0, 120 * i, 120, {{1, 60}})->FindNoteOnString(1));
  CTabTrack& t = song.track;
  // The head of a chain carries the time of all its notes, 3 * 120 = 360, and kind 3 marks a note
  // tied on both sides. Toggling the middle note acts on the link after it, so the cut leaves 0-1
  // tied with 240.
  t.ToggleSlur(0, 0, 1);  // tie 0-1
  t.ToggleSlur(0, 1, 1);  // extend over 2
  EXPECT_EQ(n[0]->GetKind(), 1);
  EXPECT_EQ(n[1]->GetKind(), 3);
  EXPECT_EQ(n[2]->GetKind(), 2);
  EXPECT_EQ(n[0]->GetDuration(), 360);
  t.ToggleSlur(0, 1, 1);  // cut after the middle note
  EXPECT_EQ(n[1]->GetKind(), 2);
  EXPECT_EQ(n[2]->GetKind(), 0);
  EXPECT_EQ(n[0]->GetDuration(), 240);
  EXPECT_EQ(n[2]->GetDuration(), 120);
  // Tying a note to the start of a chain joins the chains.
  TrackSong join;
  std::vector<CNote2*> m;
  for (int i = 0; i < 3; ++i) m.push_back(join.AddNotes(0, 120 * i, 120, {{1, 60}})->FindNoteOnString(1));
  join.track.ToggleSlur(0, 1, 1);  // tie 1-2
  join.track.ToggleSlur(0, 0, 1);  // 0 onto the chain
  EXPECT_EQ(m[0]->GetKind(), 1);
  EXPECT_EQ(m[1]->GetKind(), 3);
  EXPECT_EQ(m[2]->GetKind(), 2);
  EXPECT_EQ(m[0]->GetDuration(), 360);
}
