/*
 * Checks how a run of events is turned into flags, beams and stubs, and how those are packed, hit,
 * dragged and drawn. Building the group works out the segments from the events' duration letters,
 * and drawing then places them at the stem ends stored in the events. Stem ends are set by hand
 * here, so hit tests and drawing use those points even after a drag has changed the stem lengths.
 * Dragging joins the parts: a hit picks one end or the whole beam, the view reports where the
 * mouse ended, and the stems follow.
 */
#include "model/beam_group.h"

#include <gtest/gtest.h>

#include "draw_log_support.h"
#include "model/event.h"

namespace {
using S = CBeamSegment;
using Segs = std::vector<CBeamSegment>;

// Events with given letters at ticks 0, 60, 120 ...; up stems (anchor 20, length 90).
struct BeamRun {
  // The group is built once all the members are in, since its segments depend on the whole run.
  explicit BeamRun(const std::string& letters) {
    for (std::size_t i = 0; i < letters.size(); ++i) {
      auto e = std::make_unique<CEvent2>();
      e->SetStartTick(static_cast<std::uint32_t>(60 * i));
      CDurationWord w;
      // Each event gets 60 ticks whatever its letter, so differences between the patterns come
      // from the letters alone.
      w.SetTicks(60);
      w.SetLetter(letters[i]);
      e->SetDurationWord(w);
      e->GetTabStem().SetAnchor(20);
      // A stem points up while its length is below five times its anchor: 90 < 5 * 20. Tests turn
      // it down by setting 200.
      e->GetTabStem().SetLength(90);
      group.AddMember(e.get());
      events.push_back(std::move(e));
    }
    group.Build();
  }
  // Declared before the group, so the events outlive it when both are destroyed.
  CEventList events;
  CBeamGroup group;
};
}  // namespace

TEST(BeamGroup, SegmentsForEachPattern) {
  struct Case { const char* pattern; Segs segs; };
  // Beam takes the first and last member and a level. Level 0 is the main beam, s adds level 5 and
  // z also level 10. A stub belongs to a member with no neighbour to share that level with; true
  // turns it back to the left, false to the right. A lone q still gets a flag, but next to other
  // events it only breaks the run.
  const Case cases[] = {
      {"e", {S::Flag(0)}},
      {"q", {S::Flag(0)}},
      {"eq", {S::Flag(0)}},
      {"ee", {S::Beam(0, 1, 0)}},
      {"eee", {S::Beam(0, 2, 0)}},
      {"eeee", {S::Beam(0, 3, 0)}},
      {"ss", {S::Beam(0, 1, 0), S::Beam(0, 1, 5)}},
      {"sss", {S::Beam(0, 2, 0), S::Beam(0, 2, 5)}},
      {"ssss", {S::Beam(0, 3, 0), S::Beam(0, 3, 5)}},
      {"ess", {S::Beam(0, 2, 0), S::Beam(1, 2, 5)}},
      {"sse", {S::Beam(0, 2, 0), S::Beam(0, 1, 5)}},
      {"ssse", {S::Beam(0, 3, 0), S::Beam(0, 2, 5)}},
      {"esss", {S::Beam(0, 3, 0), S::Beam(1, 3, 5)}},
      {"ses", {S::Beam(0, 2, 0), S::Stub(0, 5, false), S::Stub(2, 5, true)}},
      {"es", {S::Beam(0, 1, 0), S::Stub(1, 5, true)}},
      {"se", {S::Beam(0, 1, 0), S::Stub(0, 5, false)}},
      {"ezzzz", {S::Beam(0, 4, 0), S::Beam(1, 4, 5), S::Beam(1, 4, 10)}},
      {"zzzze", {S::Beam(0, 4, 0), S::Beam(0, 3, 5), S::Beam(0, 3, 10)}},
      {"zzzzzzzz", {S::Beam(0, 7, 0), S::Beam(0, 7, 5), S::Beam(0, 7, 10)}},
      // The general rule.
      {"zzs", {S::Beam(0, 2, 0), S::Beam(0, 2, 5), S::Beam(0, 1, 10)}},
      {"szz", {S::Beam(0, 2, 0), S::Stub(0, 5, false), S::Beam(1, 2, 5), S::Beam(1, 2, 10)}},
      {"ezzs", {S::Beam(0, 3, 0), S::Beam(1, 3, 5), S::Beam(1, 2, 10)}},
      {"eeeeee", {S::Beam(0, 5, 0)}},
      {"zse", {S::Beam(0, 2, 0), S::Beam(0, 1, 5), S::Stub(0, 10, false)}},
      {"sszzzz", {S::Beam(0, 5, 0), S::Beam(0, 1, 5), S::Beam(2, 5, 5), S::Beam(2, 5, 10)}},
      {"szzszz", {S::Beam(0, 5, 0), S::Stub(0, 5, false), S::Beam(1, 3, 5), S::Beam(1, 2, 10),
                  S::Beam(4, 5, 5), S::Beam(4, 5, 10)}},
      // Longer values break the beam.
      {"qe", {S::Flag(1)}},
      {"qee", {S::Beam(1, 2, 0)}},
      {"eqe", {S::Flag(0), S::Flag(2)}},
      {"esqss", {S::Beam(0, 1, 0), S::Stub(1, 5, true), S::Beam(3, 4, 0), S::Beam(3, 4, 5)}},
      {"hq", {}},
  };
  for (const Case& c : cases) {
    BeamRun run(c.pattern);
    EXPECT_EQ(run.group.GetSegments(), c.segs) << c.pattern;
  }
  EXPECT_TRUE(CBeamGroup().GetSegments().empty());
}

TEST(BeamGroup, SegmentWordLayout) {
  // The kind sits in the low three bits, the level in seven bits from bit 3, the first member from
  // bit 10 and the last from bit 16. Flags and stubs name their one member twice.
  EXPECT_EQ(S::Flag(3).Pack(), 0x1u | (3u << 10) | (3u << 16));
  EXPECT_EQ(S::Stub(2, 5, true).Pack(), 0x4u | (5u << 3) | (2u << 10) | (2u << 16));
  EXPECT_EQ(S::Beam(1, 4, 10).Pack(), (10u << 3) | (1u << 10) | (4u << 16));
  // The level is signed: all seven bits set read back as -1, not 127.
  EXPECT_EQ(S::Unpack(0x7Fu << 3).level, -1);
}

TEST(BeamGroup, InnerStemsLieOnTheLineBetweenTheOuterOnes) {
  BeamRun run("eee");
  run.events[0]->GetTabStem().SetLength(100);
  run.events[2]->GetTabStem().SetLength(160);
  run.group.AdjustTabStems();
  // The middle event is halfway in ticks, so its length is halfway between 100 and 160.
  EXPECT_EQ(run.events[1]->GetTabStem().GetLength(), 130);

  run.events[1]->GetNotationStem().SetLength(7);
  run.events[0]->GetNotationStem().SetLength(-20);
  run.events[2]->GetNotationStem().SetLength(-40);
  run.group.AdjustNotationStems();
  // The 7 set above is overwritten, as inner lengths come from the outer stems alone.
  EXPECT_EQ(run.events[1]->GetNotationStem().GetLength(), -30);

  // Outer events at one display tick: the beam lies flat.
  run.events[2]->SetDisplayOffset(-120);
  run.group.AdjustTabStems();
  // The offset of -120 brings the last event from tick 120 to 0. With no distance between the ends
  // a slope would divide by zero, so the first stem's length is used.
  EXPECT_EQ(run.events[1]->GetTabStem().GetLength(), 100);

  BeamRun two("ee");
  two.events[1]->GetTabStem().SetLength(500);
  two.group.AdjustTabStems();
  // Two events have no inner stem, and the outer ones are never adjusted.
  EXPECT_EQ(two.events[1]->GetTabStem().GetLength(), 500);
}

TEST(BeamGroup, HitCodesAroundTheStemEnds) {
  BeamRun run("eee");
  for (int i = 0; i < 3; ++i) run.events[static_cast<std::size_t>(i)]->SetTabStemEnd({200 * i, 100});
  // 1 and 2 are the ends, 3 the beam and 0 a miss. An end is still caught 49 units to the side,
  // but not at 51.
  struct Case { CPoint p; int hit; };
  // Up stems: the beam's band lies 45 above the ends.
  for (const Case& c : {Case{{0, 120}, 1}, Case{{400, 145}, 2}, Case{{200, 100}, 3}, Case{{200, 80}, 0},
                        Case{{49, 120}, 1}, Case{{51, 120}, 0}, Case{{1000, 100}, 0}})
    EXPECT_EQ(run.group.HitTest(c.p), c.hit) << c.p.x << "," << c.p.y;
  // Down stems: the band lies below.
  run.events[0]->GetTabStem().SetLength(200);
  EXPECT_EQ(run.group.HitTest({0, 80}), 1);
  EXPECT_EQ(run.group.HitTest({0, 120}), 0);

  BeamRun flag("e");
  flag.events[0]->SetTabStemEnd({10, 10});
  // A lone flag is caught to the right of its stem end and below it, here 30 across and 40 down.
  EXPECT_EQ(flag.group.HitTest({40, -30}), 1);
  EXPECT_EQ(flag.group.HitTest({100, 10}), 0);
  EXPECT_EQ(CBeamGroup().HitTest({0, 0}), 0);
}

TEST(BeamGroup, MovingTheBeamTurnsTheStemsOver) {
  BeamRun run("ee");
  for (auto& e : run.events) e->MakeRest(e->GetStartTick(), 60);  // top band 2, bottom 3
  for (auto& e : run.events) e->GetTabStem().SetAnchor(20);
  // Each line counts 2 in length, so 90 becomes 100. That is no longer below 5 * 20, which turns
  // the stems down and moves their anchors.
  run.group.MoveTabStems(5);
  EXPECT_EQ(run.events[1]->GetTabStem().GetLength(), 100);
  EXPECT_EQ(run.events[1]->GetTabStem().GetAnchor(), 44) << "direction turned: anchor below the bottom";
  run.group.MoveTabStems(-5);
  EXPECT_EQ(run.events[0]->GetTabStem().GetLength(), 90);
  EXPECT_EQ(run.events[0]->GetTabStem().GetAnchor(), 44) << "90 < 5 x 44: still up, anchor stays";
}

TEST(BeamGroup, DrawsFlagsAsGlyphsAndBeamsAsWindingQuadrilaterals) {
  DrawLog log;
  // The device context writes to this log, so the log is declared first and outlives it.
  auto dc = MakeLoggingDC(&log);
  SetScoreMapping(*dc);

  BeamRun up("e");
  up.events[0]->SetTabStemEnd({100, 200});
  up.group.DrawTab(dc.get(), 1.0f);
  BeamRun down("z");
  down.events[0]->GetTabStem().SetLength(200);
  down.events[0]->SetNotationStemEnd({100, 200});
  down.group.DrawNotation(dc.get(), 1.0f);
  ASSERT_EQ(log.texts.size(), 2u);
  EXPECT_EQ(log.texts[0].text, "\xA1");
  // The up flag is placed 5 above the stem end and hangs from its top; the down flag sits 25 below
  // its end, on the baseline.
  EXPECT_EQ(log.texts[0].at, CPoint(100, 205));
  EXPECT_EQ(log.texts[0].align, TA_LEFT | TA_TOP);
  EXPECT_EQ(log.texts[1].text, "\xA6");
  EXPECT_EQ(log.texts[1].at, CPoint(100, 175));
  EXPECT_EQ(log.texts[1].align, TA_LEFT | TA_BASELINE);
  // Flags are drawn left aligned, but that setting must not leak into later text.
  EXPECT_EQ(dc->GetTextAlign(), TA_CENTER);

  BeamRun es("es");
  es.events[0]->SetTabStemEnd({0, 100});
  es.events[1]->SetTabStemEnd({120, 112});
  es.group.DrawTab(dc.get(), 1.0f);
  ASSERT_EQ(log.polygons.size(), 2u);
  // The outline follows the two stem ends and returns 3 higher, the beam's thickness at scale 1.
  EXPECT_EQ(log.polygons[0].pts, (std::vector<CPoint>{{0, 100}, {120, 112}, {120, 115}, {0, 103}}));
  EXPECT_EQ(log.polygons[0].fillMode, WINDING);
  // The stub starts 5 above the second end and runs 60 to the left. The beam rises 12 over 120, so
  // the stub's far end lies 6 lower, at 111.
  EXPECT_EQ(log.polygons[1].pts, (std::vector<CPoint>{{120, 117}, {60, 111}, {60, 114}, {120, 120}}));
  // The winding mode is for the beams only and is put back afterwards.
  EXPECT_EQ(dc->GetPolyFillMode(), ALTERNATE);

  // A down stem puts the band below; ends that share an x give flat stubs.
  es.events[0]->GetTabStem().SetLength(200);
  es.events[1]->SetTabStemEnd({0, 112});
  es.group.DrawTab(dc.get(), 2.0f);
  ASSERT_EQ(log.polygons.size(), 4u);
  // At scale 2 the thickness is 6 instead of 3 and lies below the ends. Only the first stem was
  // turned down, so it decides for the whole beam.
  EXPECT_EQ(log.polygons[2].pts, (std::vector<CPoint>{{0, 100}, {0, 112}, {0, 106}, {0, 94}}));
  // The level doubles too: 112 + 10 = 122. The length of 60 doesn't scale.
  EXPECT_EQ(log.polygons[3].pts, (std::vector<CPoint>{{0, 122}, {-60, 122}, {-60, 128}, {0, 128}}));
}

namespace {
// A view whose tracker ends at a scripted device point and whose lines are y / -15.
class ScriptedView : public IBeamDragView {
public:
  // Sets *end even when the drag is cancelled, so the caller has to look at the result.
  bool TrackLineEnd(CPoint start, CPoint* end) override {
    started = start;
    *end = endAt;
    return !cancel;
  }
  void PointToTickAndLine(CPoint logical, int* tick, int* line) const override {
    *tick = logical.x;
    *line = logical.y / -15;
  }
  CPoint started, endAt;
  bool cancel = false;
};
}  // namespace

TEST(BeamGroup, DraggingAStemEndOrTheBeam) {
  CDC dc;  // text mapping: logical = device
  BeamRun run("eee");
  for (int i = 0; i < 3; ++i) {
    auto& e = run.events[static_cast<std::size_t>(i)];
    e->MakeRest(e->GetStartTick(), 60);  // rest band 2-3: anchors 20 or 44
    e->GetTabStem().SetAnchor(20);
    e->GetTabStem().SetLength(90);
    // Puts the ends at y -300, so a press at -290 falls in the band above them.
    e->SetTabStemEnd({200 * i, -300});
  }
  ScriptedView view;
  view.endAt = {0, -150};  // line 10
  EXPECT_EQ(run.group.TrackDrag(&view, &dc, {0, -290}), CBeamGroup::hitFirstEnd);
  EXPECT_EQ(view.started, CPoint(0, -290));
  EXPECT_EQ(run.events[0]->GetTabStem().GetLength(), 50);
  EXPECT_EQ(run.events[0]->GetTabStem().GetAnchor(), 20);
  EXPECT_EQ(run.events[1]->GetTabStem().GetLength(), 70) << "the inner stem follows the line";

  // Dragged down past the anchor: the stem turns over and its anchor moves to the bottom.
  view.endAt = {400, -450};  // line 30
  EXPECT_EQ(run.group.TrackDrag(&view, &dc, {400, -290}), CBeamGroup::hitLastEnd);
  EXPECT_EQ(run.events[2]->GetTabStem().GetLength(), 150);
  EXPECT_EQ(run.events[2]->GetTabStem().GetAnchor(), 44);

  // The whole beam by the difference of lines.
  view.endAt = {200, -330};  // line 22, from line 19
  EXPECT_EQ(run.group.TrackDrag(&view, &dc, {200, -290}), CBeamGroup::hitBeam);
  // Three lines at 2 each are added to the 50 from the first drag. Moving the whole beam shifts
  // the lengths rather than setting them.
  EXPECT_EQ(run.events[0]->GetTabStem().GetLength(), 56);

  view.cancel = true;
  // A cancelled drag still reports what was hit, so the code alone doesn't tell whether a stem
  // changed.
  EXPECT_EQ(run.group.TrackDrag(&view, &dc, {0, -290}), CBeamGroup::hitFirstEnd);
  EXPECT_EQ(run.events[0]->GetTabStem().GetLength(), 56);
  EXPECT_EQ(run.group.TrackDrag(&view, &dc, {0, 500}), CBeamGroup::hitNothing);
}
