/*
 * Checks CStaffTrack by what it draws: a recording device context logs the calls, and Lines turns
 * the two-point polylines into values that can be compared with computed ones. One test covers the
 * defaults and the operations that leave no trace. The other works out where the staff lines and
 * the key signature's glyphs must fall. The tests call SetHost before drawing, so the track has a
 * song to take its bars from.
 */
#include "model/staff_track.h"

#include <gtest/gtest.h>

#include "model/theory/key_signature.h"
#include "platform/core/archive.h"
#include "platform/gdi/recording_dc.h"
#include "track_support.h"

namespace {
struct Line {
  CPoint from, to;
  bool operator==(const Line&) const = default;
};
std::vector<Line> Lines(const CRecordingDC& dc) {
  std::vector<Line> out;
  // Polylines with more points are passed over, so other shapes do not disturb the comparison of
  // staff lines.
  for (const CRecordedCall& c : dc.Find("Polyline"))
    if (c.points.size() == 2) out.push_back({c.points[0], c.points[1]});
  return out;
}
}  // namespace

TEST(StaffTrack, DefaultsAndDoNothingOperations) {
  CStaffTrack t;
  EXPECT_EQ(t.GetKind(), CTrackBase::Kind::AttachedMidi);
  EXPECT_EQ(t.GetName(), "Track 1");
  EXPECT_TRUE(t.GetNotationStaff().IsShown());
  EXPECT_FALSE(t.GetNotationStaff().IsLaidOut());
  EXPECT_EQ(t.GetNotationStaff().GetOffset(), -900);
  EXPECT_FALSE(t.GetTabStaff().IsShown() || t.GetTabStaff().IsLaidOut());
  EXPECT_EQ(t.GetTuning(), nullptr);
  EXPECT_EQ(t.FillRests(0, 0), 0);
  EXPECT_EQ(t.CanPlaceEvent(0, 120, 0, 0), 0);
  CArchive out;
  EXPECT_EQ(t.Write(out), 1);
  EXPECT_TRUE(out.GetBuffer().empty());
  for (int i = 0; i < 3; ++i) t.AddEvent(CMidiFileEvent());
  EXPECT_EQ(t.GetEvents(0).size(), 3u);
  EXPECT_TRUE(t.GetEvents(1).empty());
  // The tablature bar and the lanes draw nothing.
  TrackSong song;
  t.SetHost(&song);
  CRecordingDC dc;
  t.DrawTabBar(0, &dc, 0, 0, TRUE, 1.0f, TRUE);
  t.DrawPianoRollLane(0, &dc, 0, 0, 1.0f);
  t.DrawVelocityLane(0, &dc, 0, 0, 300, 1.0f);
  EXPECT_TRUE(dc.Calls().empty());
}

TEST(StaffTrack, NotationBarWithAKeyChange) {
  struct Case {
    int left;  // left barline type
    int lead;  // before the key signature
  };
  for (const Case& c : {Case{0, 400}, Case{2, 500}}) {
    TrackSong song;
    CBarInfo2& bar = *song.bars[0];
    bar.SetBarlines(static_cast<std::uint32_t>(c.left));
    CKeySignature key;
    key.SetKeyBySharps(2, CKeySignature::kMajor);
    key.SetStartBar(0);
    bar.SetKeySignature(&key);
    CStaffTrack t;
    t.SetHost(&song);
    CRecordingDC dc;
    t.DrawNotationBar(0, &dc, 1000, -900, 0, 0.5f, TRUE);
    const auto texts = dc.Find("TextOut");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].points[0].x, 1060);
    EXPECT_EQ(texts[1].points[0].x, 1180);
    // The two sharps add 240 to the lead-in. Only the space after it is scaled: a lead of 640 puts
    // the right end at 1000 + 640 + 2560 * 0.5 = 2920, and one of 740 puts it at 2970.
    const int lead = c.lead + 240;
    const int right = 1000 + lead + static_cast<int>((3200 - lead) * 0.5f);
    std::vector<Line> expected;
    for (int j = 0; j < 5; ++j) expected.push_back({{1000, -900 - 120 * j}, {right, -900 - 120 * j}});
    EXPECT_EQ(Lines(dc), expected);
  }
  // Without a time signature or barline the key gets 60 more lead-in.
  TrackSong song;
  CBarInfo2& bar = *song.bars[0];
  bar.ShowTimeSignature(FALSE);
  CKeySignature key;
  key.SetKeyBySharps(2, CKeySignature::kMajor);
  bar.SetKeySignature(&key);
  CStaffTrack t;
  t.SetHost(&song);
  CRecordingDC dc;
  t.DrawNotationBar(0, &dc, 0, 0, 0, 1.0f, TRUE);
  ASSERT_FALSE(Lines(dc).empty());
  EXPECT_EQ(Lines(dc)[0].to.x, 3200);  // lead 300 + (3200 - 300)
  // Without keyChange no key is drawn.
  CRecordingDC plain;
  // The same bar and key are drawn again into an empty recorder, so the flag alone accounts for
  // the missing glyphs.
  t.DrawNotationBar(0, &plain, 0, 0, 0, 1.0f, FALSE);
  EXPECT_TRUE(plain.Find("TextOut").empty());
}
