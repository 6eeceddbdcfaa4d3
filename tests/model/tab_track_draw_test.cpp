/*
 * Draws single bars of a small song into a recording device and compares the logged calls with
 * positions worked out by hand. Each test builds a TrackSong, fills it as needed by voice, start
 * tick, length and string with pitch, calls the track's bar or lane drawing methods, then picks
 * out the recorded texts, lines or shapes. Drawing also changes the model: it gathers the beam
 * groups that the last two tests read afterwards. Coordinates are logical with y up, so lower
 * strings have smaller y.
 */
#include <gtest/gtest.h>

#include "model/note.h"
#include "model/theory/key_signature.h"
#include "platform/gdi/recording_dc.h"
#include "track_support.h"

namespace {
bool Has(const std::vector<Seg>& v, Seg s) { return std::find(v.begin(), v.end(), s) != v.end(); }
// Compares the whole text, so a search for fret "1" does not pick up "10".
std::vector<CRecordedCall> TextsEqual(const CRecordingDC& dc, const std::string& text) {
  std::vector<CRecordedCall> out;
  for (const CRecordedCall& c : dc.Find("TextOut"))
    if (c.text == text) out.push_back(c);
  return out;
}
const std::string kEighthRest(1, static_cast<char>(0xA9));
// The head of the eighths and quarters below; a note of 480 ticks draws 0xB1 instead.
const std::string kHead(1, static_cast<char>(0xAF));
}  // namespace

TEST(TabTrackDraw, BarGeometryWithoutLeadIn) {
  TrackSong song;
  song.bars[0]->ShowTimeSignature(FALSE);
  song.AddNotes(0, 120, 120, {{2, 57}});
  CRecordingDC dc;
  const float s = 0.75f;
  song.track.DrawTabBar(0, &dc, 1000, -900, FALSE, s, FALSE);
  // With the time signature hidden, only 200 of the bar's 3200 units are fixed, so t is 0.75 x
  // 3000 / 480 = 4.6875 units a tick. Tick 120 lies 562 past the scaled margin of 150, at x 1712,
  // and string 2 lies 2 x 150 below the top line.
  const float t = s * (3200 - 200) / 480.0f;
  const auto frets = TextsEqual(dc, "2");
  ASSERT_EQ(frets.size(), 1u);
  EXPECT_EQ(frets[0].points[0], CPoint(1000 + 150 + static_cast<int>(120 * t), -900 - 300));
  // Six lines to the right edge, and the closing barline.
  const int xr = 1000 + static_cast<int>(3200 * s);
  const auto lines = Segments(dc);
  for (int j = 0; j < 6; ++j) EXPECT_TRUE(Has(lines, {{1000, -900 - 150 * j}, {xr, -900 - 150 * j}})) << j;
  EXPECT_TRUE(Has(lines, {{xr, -900}, {xr, -900 - 750}}));
}

TEST(TabTrackDraw, KeyChangeWidensTheLeadIn) {
  // Returns the x of the note on tick 0, with the time signature off so that the key alone can
  // move it.
  auto firstTickX = [](bool notationShown, bool tablature) {
    TrackSong song;
    song.bars[0]->ShowTimeSignature(FALSE);
    CKeySignature key;
    key.SetKeyBySharps(-3, CKeySignature::kMajor);
    song.bars[0]->SetKeySignature(&key);
    CStaffWord w = song.track.GetNotationStaff();
    w.Set(CStaffWord::kShownBit, notationShown);
    song.track.SetNotationStaff(w);
    song.AddNotes(0, 0, 480, {{0, 64}});
    CRecordingDC dc;
    if (tablature)
      song.track.DrawTabBar(0, &dc, 0, 0, FALSE, 1.0f, TRUE);
    else
      song.track.DrawNotationBar(0, &dc, 0, 0, 0, 1.0f, TRUE);
    const auto texts = TextsEqual(dc, tablature ? "0" : std::string(1, static_cast<char>(0xB1)));
    // ASSERT_EQ would not compile here, because it returns void and the lambda returns an int;
    // hence the -1 for a missing glyph.
    EXPECT_EQ(texts.size(), 1u);
    return texts.empty() ? -1 : texts[0].points[0].x;
  };
  // Three flats take 420 units and move tick 0 from 200 to 620. The tablature leaves that room
  // only while the notation staff is shown, so that the ticks of both staves line up; the notation
  // staff leaves it even with its shown bit off.
  EXPECT_EQ(firstTickX(true, true), 420 + 200);
  EXPECT_EQ(firstTickX(false, true), 200);
  EXPECT_EQ(firstTickX(false, false), 420 + 200);
  // The notation staff draws the flats from x0 + 60.
  TrackSong song;
  CKeySignature key;
  key.SetKeyBySharps(-3, CKeySignature::kMajor);
  song.bars[0]->SetKeySignature(&key);
  CRecordingDC dc;
  song.track.DrawNotationBar(0, &dc, 0, 0, 0, 1.0f, TRUE);
  const auto flats = TextsEqual(dc, std::string(1, static_cast<char>(0xFC)));
  ASSERT_EQ(flats.size(), 3u);
  EXPECT_EQ(flats[0].points[0].x, 60);
}

TEST(TabTrackDraw, HiddenRestsOfVoiceTwo) {
  TrackSong song;
  song.AddNotes(0, 0, 480, {{0, 64}});
  song.AddNotes(1, 0, 60, {{3, 50}});
  song.AddRest(1, 60, 60);
  ASSERT_TRUE(song.track.GetHideRests(1));
  CRecordingDC tab, notation;
  song.track.DrawTabBar(0, &tab, 0, 0, FALSE, 1.0f, FALSE);
  song.track.DrawNotationBar(0, &notation, 0, 0, 0, 1.0f, FALSE);
  EXPECT_EQ(TextsEqual(tab, "0").size(), 2u);  // fret 0 of both voices
  EXPECT_TRUE(TextsEqual(tab, kEighthRest).empty());
  // Voice one's whole note uses another glyph, so this one head is voice two's eighth.
  EXPECT_EQ(TextsEqual(notation, kHead).size(), 1u);
  EXPECT_TRUE(TextsEqual(notation, kEighthRest).empty());
  song.track.SetHideRests(1, 0);
  CRecordingDC shown;
  song.track.DrawTabBar(0, &shown, 0, 0, FALSE, 1.0f, FALSE);
  EXPECT_EQ(TextsEqual(shown, kEighthRest).size(), 1u);
}

TEST(TabTrackDraw, OtherVoiceIsGreyWhileEditing) {
  struct Case {
    BOOL editing;
    bool printing;
    COLORREF voice1, voice2;
  };
  const COLORREF grey = 0xA0A0A0;
  // Voice two turns grey only when editing on a screen device; printing or not editing leaves it
  // black.
  for (const Case& c : {Case{TRUE, false, 0, grey}, Case{TRUE, true, 0, 0}, Case{FALSE, false, 0, 0}}) {
    TrackSong song;
    song.editing = c.editing;
    // Pitch 65 on string 0 is fret 1 and 42 on string 5 is fret 2, so the text alone tells the
    // voices apart.
    song.AddNotes(0, 0, 240, {{0, 65}});
    song.AddNotes(1, 0, 240, {{5, 42}});
    CRecordingDC dc(CSize(1024, 768), 96, c.printing);
    song.track.DrawTabBar(0, &dc, 0, 0, FALSE, 1.0f, FALSE);
    const auto v1 = TextsEqual(dc, "1"), v2 = TextsEqual(dc, "2");
    ASSERT_EQ(v1.size(), 1u);
    ASSERT_EQ(v2.size(), 1u);
    EXPECT_EQ(v1[0].state.textColor, c.voice1);
    EXPECT_EQ(v2[0].state.textColor, c.voice2) << c.editing << c.printing;
    if (c.voice2 == grey) {
      EXPECT_EQ(v2[0].state.pen.lopnColor, grey);
      EXPECT_EQ(v2[0].state.pen.lopnWidth.x, 10);
    }
    // The caller's pen and brush come back.
    EXPECT_EQ(dc.GetCurrentPen(), CGdiObject::GetStockObject(BLACK_PEN));
    EXPECT_EQ(dc.GetCurrentBrush(), CGdiObject::GetStockObject(WHITE_BRUSH));
  }
}

TEST(TabTrackDraw, Barlines) {
  TrackSong song;
  song.bars[0]->SetBarlines(0x32);  // left repeat start, right end
  CRecordingDC dc;
  song.track.DrawTabBar(0, &dc, 0, 0, FALSE, 1.0f, FALSE);
  const int xr = 3200, top = 0, bottom = -750;
  const auto lines = Segments(dc);
  EXPECT_TRUE(Has(lines, {{xr - 60, top}, {xr - 60, bottom}}));
  EXPECT_TRUE(Has(lines, {{xr, top}, {xr, bottom}}));
  // The left repeat stands after the time signature: thick bar centred on 400, thin line at 450,
  // dots from 490.
  const int w = 400;  // the time signature's width
  EXPECT_TRUE(Has(lines, {{w + 50, top}, {w + 50, bottom}}));
  const auto bars = dc.Find("FillRect");
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0].rect, CRect(w - 25, top, w + 25, bottom));
  EXPECT_EQ(bars[1].rect, CRect(xr - 25, top, xr + 25, bottom));
  const auto dots = dc.Find("Ellipse");
  ASSERT_EQ(dots.size(), 2u);
  // This is -120 - 210 = -330; the second dot sits 300 lower, two string gaps of 150.
  const int y = static_cast<int>(-120 + 1.4 * -150);
  EXPECT_EQ(dots[0].rect, CRect(w + 90, y, w + 120, y - 30));
  EXPECT_EQ(dots[1].rect, CRect(w + 90, y - 300, w + 120, y - 330));
  // The notation staff puts its repeat dots in the second and third spaces.
  CRecordingDC notation;
  song.track.DrawNotationBar(0, &notation, 0, 0, 0, 1.0f, FALSE);
  const auto nd = notation.Find("Ellipse");
  ASSERT_EQ(nd.size(), 2u);
  // Staff lines are 120 apart, so dots centred on -180 and -300 fall midway between the lines at
  // -120, -240 and -360.
  EXPECT_EQ(nd[0].rect, CRect(w + 90, -165, w + 120, -195));
  EXPECT_EQ(nd[1].rect, CRect(w + 90, -285, w + 120, -315));
}

TEST(TabTrackDraw, RulerAndTimeSignature) {
  TrackSong song({{3, 4}});
  CRecordingDC dc;
  dc.SetWindowOrg(500, 700);
  song.track.DrawTabBar(0, &dc, 0, 0, TRUE, 1.0f, FALSE);
  const auto number = TextsEqual(dc, "1");
  ASSERT_EQ(number.size(), 1u);
  // The ruler stands at the top of the view: only the origin's y goes to 0 (the view draws
  // each bar from an origin of its own).
  EXPECT_EQ(number[0].state.windowOrg, CPoint(500, 0));
  EXPECT_EQ(dc.GetWindowOrg(), CPoint(500, 700));
  const int xt = 400 + 200;
  std::vector<Seg> marks;
  // String lines lie at multiples of 150, so a start at y -200 singles out the ruler's marks.
  for (const Seg& s : Segments(dc))
    if (s.a.y == -200) marks.push_back(s);
  // The 3/4 bar has 1800 free units for 360 ticks, 5 a tick, so its beats stand at x 600, 1200 and
  // 1800. The first mark is 150 tall, the others 50.
  const float t = (2400 - 600) / 360.0f;
  const int d = static_cast<int>(120 * t);
  EXPECT_EQ(marks, (std::vector<Seg>{{{xt, -200}, {xt, -50}}, {{xt + d, -200}, {xt + d, -150}},
                                     {{xt + 2 * d, -200}, {xt + 2 * d, -150}}}));
  const auto num = TextsEqual(dc, std::string(1, static_cast<char>(0xF3)));
  const auto den = TextsEqual(dc, std::string(1, static_cast<char>(0xF4)));
  ASSERT_EQ(num.size(), 1u);
  ASSERT_EQ(den.size(), 1u);
  // The digits are centred on x 200, the middle of the 400 units the time signature takes.
  EXPECT_EQ(num[0].points[0], CPoint(200, -490));
  EXPECT_EQ(den[0].points[0], CPoint(200, -815));
  EXPECT_EQ(num[0].state.font.lfWeight, 700);
  EXPECT_EQ(num[0].state.textAlign, TA_BASELINE | TA_CENTER);
}

// Voice one stays empty, so a drawing method that stopped at an empty first voice would fail here.
TEST(TabTrackDraw, VoiceTwoAloneIsStillDrawn) {
  TrackSong song;
  song.AddNotes(1, 0, 120, {{4, 45}});
  CRecordingDC tab, notation, roll, velocity;
  song.track.DrawTabBar(0, &tab, 0, 0, FALSE, 1.0f, FALSE);
  song.track.DrawNotationBar(0, &notation, 0, 0, 0, 1.0f, FALSE);
  song.track.DrawPianoRollLane(0, &roll, 0, 0, 1.0f);
  song.track.DrawVelocityLane(0, &velocity, 0, 0, 300, 1.0f);
  EXPECT_EQ(TextsEqual(tab, "0").size(), 1u);
  EXPECT_EQ(TextsEqual(notation, kHead).size(), 1u);
  const auto cells = roll.Find("Rectangle");
  ASSERT_EQ(cells.size(), 1u);
  // A COLORREF keeps red in its low byte: red 0xB4, green and blue 0x5A.
  EXPECT_EQ(cells[0].state.brush.lbColor, 0x005A5AB4u);
  const auto lines = Segments(velocity);
  ASSERT_EQ(lines.size(), 2u);  // the lane's edge and the note's velocity
  EXPECT_EQ(lines[0].a.x, 3200);
  EXPECT_EQ(velocity.Find("Polyline")[0].state.pen.lopnColor, 0xDCDCDCu);
  EXPECT_EQ(velocity.Find("Polyline")[1].state.pen.lopnColor, 0xA0A0A0u);  // voice 2 is not current
}

TEST(TabTrackDraw, EveryBarDrawsItsBeams) {
  // 3/8 beams each bar as one window numbered 1, so consecutive bars share the number.
  TrackSong song({{3, 8}, {3, 8}});
  // Six eighths of 60 ticks, three to each 180-tick bar, so event 3 opens the second bar.
  for (std::uint32_t tick = 0; tick < 360; tick += 60) song.AddNotes(0, tick, 60, {{1, 60}});
  song.track.AutoBeam(0, 0);
  song.track.AutoBeam(1, 0);
  ASSERT_EQ(song.track.GetEvent(0, 3)->GetBeamNumber(), 1);
  for (int bar = 0; bar < 2; ++bar) {
    CRecordingDC tab, notation;
    song.track.DrawTabBar(bar, &tab, 0, 0, FALSE, 1.0f, FALSE);
    song.track.DrawNotationBar(bar, &notation, 0, 0, 0, 1.0f, FALSE);
    EXPECT_EQ(tab.Find("Polygon").size(), 1u) << bar;
    EXPECT_EQ(notation.Find("Polygon").size(), 1u) << bar;
    // A group gathered by number alone would hold six notes; it must hold the three of its own
    // bar.
    EXPECT_EQ(song.track.GetEvent(0, 3 * bar)->GetBeamGroup()->GetMemberCount(), 3);
  }
}

TEST(TabTrackDraw, BeamGroupsHoldOnlyShortNotes) {
  // An eighth, a quarter and an eighth all numbered 1: the quarter takes no part.
  TrackSong song;
  CEvent2* a = song.AddNotes(0, 0, 60, {{1, 60}});
  CEvent2* q = song.AddNotes(0, 60, 120, {{1, 60}});
  CEvent2* b = song.AddNotes(0, 180, 60, {{1, 60}});
  for (CEvent2* e : {a, q, b}) e->SetBeamNumber(1);
  q->GetBeamGroup()->AddMember(q);  // a stale group is cleared
  CRecordingDC dc;
  // The checks below depend on this call: it gathers a and b into the group of a, the first of
  // them, and empties that of q.
  song.track.DrawTabBar(0, &dc, 0, 0, FALSE, 1.0f, FALSE);
  EXPECT_EQ(a->GetBeamGroup()->GetMemberCount(), 2);
  EXPECT_EQ(a->GetBeamGroup()->GetMember(1), b);
  EXPECT_EQ(q->GetBeamGroup()->GetMemberCount(), 0);
}
