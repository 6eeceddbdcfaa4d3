// The song window's small panes on a fixture song: the track overview and the track list,
// the piano roll, the velocity lane and the saved loops.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMdiSubWindow>
#include <cstdio>
#include <cstdlib>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "app/child_frame.h"
#include "app/main_frame.h"
#include "app/qvx20_app.h"
#include "dialogs/small_dialogs.h"
#include "model/clip_buffer.h"
#include "model/document.h"
#include "model/note.h"
#include "model/song_services.h"
#include "model/tab_track.h"
#include "platform/core/msgbox.h"
#include "platform/core/profile.h"
#include "platform/midi/capture_driver.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "views/lane_geometry.h"
#include "views/piano_roll_view.h"
#include "views/saved_loops_view.h"
#include "views/score_view.h"
#include "views/song_fixture_support.h"
#include "views/track_list_view.h"
#include "views/track_view.h"
#include "views/velocity_view.h"

namespace {
class BufferServices : public CSongServices {
public:
  CClipBuffer* GetCopyBuffer() override { return &buffer; }
  CClipBuffer buffer;
};

class PanesTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!CResources::Get().GetDialog(CInputDlg::IDD)) CResources::Get().LoadFolder(":/res/ui");
    previous = SetSongServices(&services);
    BuildFixtureSong(doc, 12, 3);
    for (CView* v : std::initializer_list<CView*>{&score, &overview, &list, &roll, &lane, &loops}) v->SetDocument(&doc);
    score.resize(1200, 400);
    score.SetLastBar(11);
    score.Relayout();
    overview.resize(300, 140);
    list.resize(130, 140);
    roll.resize(1200, 62);
    lane.resize(1200, 40);
    loops.resize(200, 120);
    loops.OnInitialUpdate();
  }
  void TearDown() override {
    CDialog::s_modalHook = nullptr;
    SetSongServices(previous);
  }
  // The client point of a cell while the overview is not scrolled.
  static CPoint Cell(int bar, int track) { return CPoint(bar * 15 + 2, (track + 1) * 15 + 2); }
  // The pitches of the notes of a track's bars, in order.
  std::vector<int> Pitches(int track, int firstBar, int lastBar) const {
    std::vector<CNote2*> notes;
    for (int b = firstBar; b <= lastBar; ++b) doc.GetBarAt(b)->CollectNotes(&notes, track, 0);
    std::vector<int> out;
    for (CNote2* n : notes) out.push_back(n->GetMidiNote());
    return out;
  }
  QByteArray SongBytes() {
    const QString path = dir.filePath("song.gxw");
    EXPECT_TRUE(doc.OnSaveDocument(path.toStdString().c_str()));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  }
  void SelectBlock(int firstBar, int lastBar, int firstTrack, int lastTrack) {
    overview.OnLButtonDown(Cell(firstBar, firstTrack), false);
    overview.OnMouseMoveTo(Cell(lastBar, lastTrack));
    overview.OnLButtonUp(Cell(lastBar, lastTrack));
  }
  // The note's device point in the lanes, at a tick of its bar and on its string.
  CPoint LanePoint(const CLaneGeometry& g, int tick, int string) const {
    int x = g.xOrigin;
    int b = g.firstBar;
    while (b + 1 < doc.GetBarCount() && static_cast<int>(doc.GetBarAt(b + 1)->GetStartTick()) <= tick)
      x += doc.GetBarAt(b++)->GetWidth();
    const CBarInfo2* bar = doc.GetBarAt(b);
    const double perTick = static_cast<double>(bar->GetWidth()) / bar->GetLength();
    const int lx = x + static_cast<int>((tick - static_cast<int>(bar->GetStartTick())) * perTick + perTick / 2);
    return g.ToDevice(CPoint(lx, CLaneGeometry::LaneY(string) - 60));
  }

  QTemporaryDir dir;
  BufferServices services;
  CSongServices* previous = nullptr;
  CQVX20Doc doc;
  CQVX20View score;
  CQVX20TrackView overview;
  CQVX20InfoView list;
  CPianoRollView roll;
  CVelocityView lane;
  CTabPropertyView loops;
};
}  // namespace

// ---- track overview

TEST(TrackOverviewGeometry, CellsAndTheSelectionFrame) {
  struct {
    CPoint p;
    int firstBar, firstTrack;
    CQVX20TrackView::Cell cell;
  } cells[] = {
      {{0, 0}, 0, 0, {0, -1}},    // the header row
      {{14, 15}, 0, 0, {0, 0}},   {{15, 29}, 0, 0, {1, 0}},
      {{-3, 40}, 2, 1, {2, 2}},   // captured left of the window: toward 0
      {{44, 14}, 5, 2, {7, 1}},
  };
  for (const auto& c : cells)
    EXPECT_EQ(CQVX20TrackView::CellAt(c.p, c.firstBar, c.firstTrack), c.cell) << c.p.x << "," << c.p.y;
  struct {
    CRect selection;
    int firstBar, firstTrack;
    CSize client;
    CRect frame;
  } frames[] = {
      {{3, 0, 6, 1}, 0, 0, {300, 200}, {45, 15, 90, 45}},
      {{3, 0, 6, 1}, 4, 0, {300, 200}, {0, 15, 30, 45}},   // scrolled past its left edge
      {{3, 0, 6, 1}, 0, 0, {60, 30}, {45, 15, 60, 30}},    // cut by the client
      {{3, 0, 6, 1}, 0, 1, {300, 200}, {45, 15, 90, 30}},  // its top row scrolled away
  };
  for (const auto& f : frames)
    EXPECT_EQ(CQVX20TrackView::FrameRect(f.selection, f.firstBar, f.firstTrack, f.client), f.frame);
}

TEST_F(PanesTest, ABlockSelectsItsEventsFillsTheCopyBufferAndScrollsTheScore) {
  SelectBlock(3, 5, 0, 1);
  EXPECT_EQ(overview.GetSelection(), CRect(3, 0, 6, 1));
  std::size_t expected = 0;
  for (int b = 3; b <= 5; ++b)
    for (int t = 0; t <= 1; ++t) expected += doc.GetBarAt(b)->CountEvents(t, 0) + doc.GetBarAt(b)->CountEvents(t, 1);
  ASSERT_GT(expected, 0u);
  EXPECT_EQ(doc.GetSelectedEvents().size(), expected);
  for (CEvent2* e : doc.GetSelectedEvents()) {
    EXPECT_LE(e->GetTrackIndex(), 1);
    EXPECT_TRUE(e->GetBarIndex() >= 3 && e->GetBarIndex() <= 5);
  }
  EXPECT_EQ(services.buffer.GetEvents().size(), expected);
  EXPECT_EQ(score.GetFirstVisibleBar(), 3);
  // Dragged up and left, the block is the same.
  overview.OnLButtonDown(Cell(5, 1), false);
  overview.OnMouseMoveTo(Cell(3, 0));
  overview.OnLButtonUp(Cell(3, 0));
  EXPECT_EQ(overview.GetSelection(), CRect(3, 0, 6, 1));
  // A click without moving selects nothing and empties the buffer.
  overview.OnLButtonDown(Cell(1, 0), false);
  overview.OnLButtonUp(Cell(1, 0));
  EXPECT_TRUE(doc.GetSelectedEvents().empty());
  EXPECT_TRUE(services.buffer.GetEvents().empty());
}

TEST_F(PanesTest, MovingABlockWithinTheGridLosesNothingAndARefusalKeepsTheSong) {
  const std::vector<int> source0 = Pitches(0, 2, 3), source1 = Pitches(1, 2, 3), bass = Pitches(2, 0, 11);
  SelectBlock(2, 3, 0, 1);
  const QByteArray before = SongBytes();
  const std::vector<std::uint8_t> payload = overview.DragPayload();
  {
    // "Replace all notes?" answered No: nothing moves, nothing is lost.
    CCapturingMessageBox boxes;
    boxes.answers = {IDNO};
    EXPECT_FALSE(overview.DropData(payload, Cell(8, 0), false));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(SongBytes(), before);
  }
  CCapturingMessageBox boxes;  // Yes
  ASSERT_TRUE(overview.DropData(payload, Cell(8, 0), false));
  EXPECT_EQ(Pitches(0, 8, 9), source0);
  EXPECT_EQ(Pitches(1, 8, 9), source1);
  EXPECT_TRUE(Pitches(0, 2, 3).empty());
  EXPECT_TRUE(Pitches(1, 2, 3).empty());
  EXPECT_EQ(Pitches(2, 0, 11), bass);
  EXPECT_EQ(overview.GetSelection(), CRect(8, 0, 10, 1));
  EXPECT_TRUE(doc.IsModified());
}

TEST_F(PanesTest, DropsPastTheLastBarAppendBarsAndDropsBelowTheTracksAreRefused) {
  SelectBlock(0, 1, 0, 0);
  const std::vector<std::uint8_t> payload = overview.DragPayload();
  CCapturingMessageBox boxes;
  EXPECT_FALSE(overview.DropData(payload, Cell(5, 4), true));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, CQVX20TrackView::kNoTrackMessage);
  EXPECT_EQ(doc.GetBarCount(), 12);
  ASSERT_TRUE(overview.DropData(payload, Cell(13, 0), true));
  EXPECT_EQ(doc.GetBarCount(), 15);
  EXPECT_EQ(Pitches(0, 13, 14), Pitches(0, 0, 1));
  EXPECT_FALSE(Pitches(0, 0, 1).empty()) << "a copy keeps the block";
  // Outside editing a drop changes nothing.
  doc.ToggleEditing();
  EXPECT_FALSE(overview.DropData(payload, Cell(4, 0), true));
}

TEST_F(PanesTest, ShuffleAsksForAPercentageAndRefusesOthers) {
  SelectBlock(3, 3, 0, 0);
  CEvent2* onBeat = doc.GetVoiceEvents(0, 0)->at(static_cast<std::size_t>(doc.GetBarAt(3)->FindFirstEvent(0, 0))).get();
  CEvent2* offBeat = doc.GetVoiceEvents(0, 0)->at(static_cast<std::size_t>(doc.GetBarAt(3)->FindFirstEvent(0, 0) + 1)).get();
  ASSERT_EQ(offBeat->GetStartTick() - onBeat->GetStartTick(), 60u);
  const int before = onBeat->GetNoteAt(0)->GetDuration();
  struct {
    const char* answer;  // null: Cancel
    int onBeat, offBeat, offBeatOffset;
    bool refused;
  } cases[] = {
      {nullptr, before, before, 0, false},
      {"150", before, before, 0, true},
      {"-5", before, before, 0, true},
      {"50", 58, 58, 0, false},
      {"0", 1, 118, -60, false},  // no length below one tick
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer ? c.answer : "cancel");
    CCapturingMessageBox boxes;
    CString prompt;
    CDialog::s_modalHook = [&](CDialog& d) {
      prompt = static_cast<CInputDlg&>(d).m_prompt;
      if (!c.answer) return;
      qobject_cast<QLineEdit*>(d.GetDlgItem(CInputDlg::IDC_ANSWER))->setText(c.answer);
      d.PressButton(IDOK);
    };
    overview.OnShuffle();
    EXPECT_EQ(prompt, CQVX20TrackView::kShufflePrompt);
    EXPECT_EQ(boxes.shown.size(), c.refused ? 1u : 0u);
    EXPECT_EQ(onBeat->GetNoteAt(0)->GetDuration(), c.onBeat);
    EXPECT_EQ(offBeat->GetNoteAt(0)->GetDuration(), c.offBeat);
    EXPECT_EQ(offBeat->GetNoteAt(0)->GetTimeOffset(), c.offBeatOffset);
  }
}

TEST_F(PanesTest, DeleteEmptiesTheBlockAndThePlayListLetsGoOfIt) {
  SelectBlock(1, 2, 1, 2);
  doc.BuildLoopEventList(doc.GetLoops().front().get());
  doc.GetPlayList().clear();
  for (CEvent2* e : doc.GetSelectedEvents()) doc.GetPlayList().push_back(e);
  overview.OnDelete();
  EXPECT_TRUE(doc.GetPlayList().empty());
  EXPECT_TRUE(Pitches(1, 1, 2).empty());
  EXPECT_TRUE(Pitches(2, 1, 2).empty());
  EXPECT_FALSE(Pitches(0, 1, 2).empty());
  EXPECT_FALSE(doc.GetBarAt(1)->HasNotes(1));
  EXPECT_TRUE(doc.IsModified());
}

// ---- track list

TEST_F(PanesTest, TrackListRowsFollowTheOverviewAndPickTracks) {
  overview.OnVScroll(CQVX20TrackView::Scroll::LineOn);
  overview.OnVScroll(CQVX20TrackView::Scroll::LineOn);
  EXPECT_EQ(list.GetFirstTrack(), 2);
  EXPECT_EQ(CQVX20InfoView::TrackAt(17, list.GetFirstTrack()), 2);  // shown as number 3
  overview.OnVScroll(CQVX20TrackView::Scroll::Thumb, 0);
  struct {
    int y;
    int current;  // after a double click, starting from 0
  } clicks[] = {{5, 0}, {17, 0}, {32, 1}, {47, 2}, {62, 0}, {200, 0}};
  for (const auto& c : clicks) {
    doc.SetCurrentTrack(0);
    list.OnDoubleClick(CPoint(20, c.y));
    EXPECT_EQ(doc.GetCurrentTrackIndex(), c.current) << c.y;
  }
  // The context menu's row becomes current first; from the keyboard the current one stays.
  doc.SetCurrentTrack(0);
  EXPECT_TRUE(list.PrepareContextMenu(CPoint(20, 32), false));
  EXPECT_EQ(doc.GetCurrentTrackIndex(), 1);
  EXPECT_TRUE(list.PrepareContextMenu(CPoint(-1, -1), true));
  EXPECT_EQ(doc.GetCurrentTrackIndex(), 1);
}

// ---- piano roll and velocity lane

TEST(LaneGeometry, StringsTicksAndVelocities) {
  for (auto [y, s] : std::vector<std::pair<int, int>>{{300, 0}, {0, 0}, {-189, 0}, {-190, 1}, {-1000, 5}, {-5000, 5}})
    EXPECT_EQ(CLaneGeometry::StringAtY(y), s) << y;
  for (auto [y, v] : std::vector<std::pair<int, int>>{{100, 127}, {0, 127}, {-960, 63}, {-1905, 0}, {-1920, 0}, {-3000, 0}})
    EXPECT_EQ(VelocityAtY(y, 1920), v) << y;

  using S = std::vector<VelocitySample>;
  const std::optional<int> none;
  struct {
    S samples;
    int tick;
    std::optional<int> v;
  } curve[] = {
      {{{100, 50}}, 100, 50}, {{{100, 50}}, 99, none}, {{{100, 50}}, 101, none},  // one sample
      {{{0, 0}, {100, 100}}, 50, 50}, {{{0, 0}, {100, 100}}, 0, 0}, {{{0, 0}, {100, 100}}, 100, 100},
      {{{0, 0}, {100, 100}}, -1, none}, {{{0, 0}, {100, 100}}, 101, none},  // the ends
      {{{0, 10}, {50, 20}, {50, 90}}, 50, 90}, {{{0, 10}, {50, 20}, {50, 90}}, 25, 15},  // equal ticks
      {{{0, 10}, {100, 60}, {100, 80}}, 100, 80},  // the last two at one tick
      {{}, 0, none},
  };
  for (const auto& c : curve) EXPECT_EQ(CurveVelocityAt(c.samples, c.tick), c.v) << c.tick;
}

TEST_F(PanesTest, PianoRollFollowsTheScoreAndMapsTicks) {
  score.SetFirstVisibleBar(2);
  score.Relayout();
  roll.FollowScore();
  const CLaneGeometry& g = roll.GetGeometry();
  EXPECT_EQ(g.firstBar, 2);
  EXPECT_EQ(g.xOrigin, score.GetLayout().GetBarsLeft());
  const int w2 = doc.GetBarAt(2)->GetWidth(), w3 = doc.GetBarAt(3)->GetWidth();
  struct {
    int x, tick;
  } ticks[] = {
      {g.xOrigin, 960}, {g.xOrigin + w2 / 2, 1200}, {g.xOrigin + w2, 1440}, {g.xOrigin + w2 + w3 / 4, 1560},
      {g.xOrigin - 1000, 957},  // left of the bars: 3 ticks before the first bar at most
  };
  for (const auto& t : ticks) EXPECT_NEAR(g.TickAtX(doc, t.x), t.tick, 1) << t.x;
  // Past the bars the last one's scale goes on.
  EXPECT_GT(g.TickAtX(doc, 1000000), static_cast<int>(doc.GetBarAt(11)->GetEndTick()));
  score.SetZoom(150);
  roll.FollowScore();
  EXPECT_EQ(roll.GetGeometry().zoom, 150);
  EXPECT_EQ(g.ToDevice(CPoint(1440, -1440)), CPoint(150, 75));
}

TEST_F(PanesTest, PianoRollLengthensFromTheGrabZoneAndNudgesOffsets) {
  roll.FollowScore();
  const CLaneGeometry& g = roll.GetGeometry();
  CEvent2* e = doc.GetVoiceEvents(0, 0)->at(0).get();  // the first eighth of the melody
  CNote2* n = e->GetNoteAt(0);
  const int start = static_cast<int>(e->GetStartTick()), s = n->GetString();
  ASSERT_EQ(n->GetDuration(), 60);
  ASSERT_EQ(CPianoRollView::GrabZone(60), 20);
  EXPECT_EQ(CPianoRollView::GrabZone(300), 20);
  EXPECT_EQ(CPianoRollView::GrabZone(30), 10);
  struct {
    int offset, press, to, duration;
    bool drags;
  } cases[] = {
      {0, 50, 90, 90, true},     // inside the last 20 ticks
      {0, 30, 90, 60, false},    // further left it only selects
      {10, 55, 90, 80, true},    // the length counts from where the note sounds
      {0, 50, -200, 1, true},    // left of the event's start
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.press);
    n->SetDuration(60);
    n->SetTimeOffset(c.offset);
    doc.SetModifiedFlag(false);
    roll.OnLButtonDown(LanePoint(g, start + c.press, s), false);
    ASSERT_EQ(roll.GetSelectedNote(), n);
    EXPECT_EQ(roll.IsDragging(), c.drags);
    roll.OnMouseMoveTo(LanePoint(g, start + c.to, s));
    roll.OnLButtonUp();
    EXPECT_EQ(n->GetDuration(), c.duration);
    EXPECT_EQ(doc.IsModified(), c.drags);
  }
  n->SetTimeOffset(0);
  n->SetDuration(60);
  // The arrow keys move the selected note in time, up to the offset's ends.
  roll.OnLButtonDown(LanePoint(g, start + 5, s), false);
  doc.SetModifiedFlag(false);
  roll.OnArrowKey(1);
  EXPECT_EQ(n->GetTimeOffset(), 1);
  EXPECT_TRUE(doc.IsModified());
  n->SetTimeOffset(127);
  roll.OnArrowKey(1);
  EXPECT_EQ(n->GetTimeOffset(), 127);
  n->SetTimeOffset(0);
  // A click on an empty lane selects nothing; a right click on a note opens "Right Edit".
  roll.OnLButtonDown(LanePoint(g, start + 5, s == 0 ? 5 : 0), false);
  EXPECT_EQ(roll.GetSelectedNote(), nullptr);
  EXPECT_EQ(roll.OnRButtonDown(LanePoint(g, start + 5, s), false), 1);
  EXPECT_EQ(roll.GetSelectedNote(), n);
  // Outside editing a left click does nothing and a right click gives the Views menu.
  doc.ToggleEditing();
  doc.ClearEventSelection(1);
  roll.OnLButtonUp();
  roll.OnLButtonDown(LanePoint(g, start + 50, s), false);
  EXPECT_FALSE(roll.IsDragging());
  EXPECT_TRUE(doc.GetSelectedEvents().empty());
  EXPECT_EQ(roll.OnRButtonDown(LanePoint(g, start + 5, s), false), 2);
}

TEST_F(PanesTest, AVelocityCurveSetsTheNotesUnderItInTheCurrentVoices) {
  lane.FollowScore();
  const CLaneGeometry& g = lane.GetGeometry();
  const int h = lane.GetLogicalHeight();
  ASSERT_GT(h, 0);
  auto velocities = [&](int bar) {
    std::vector<CNote2*> notes;
    doc.GetBarAt(bar)->CollectNotes(&notes, 0, 0);
    std::vector<int> v;
    for (CNote2* n : notes) v.push_back(n->GetVelocity());
    return v;
  };
  const std::vector<int> untouched = velocities(0);
  // A press and release without a move changes nothing.
  lane.OnLButtonDown();
  lane.OnLButtonUp();
  EXPECT_EQ(velocities(0), untouched);
  EXPECT_FALSE(doc.IsModified());
  // Along the top of bar 0, from its third eighth to its sixth.
  auto draw = [&](int fromTick, int toTick, int y) {
    lane.OnLButtonDown();
    for (int t = fromTick; t <= toTick; t += 20) {
      CPoint p = LanePoint(g, t, 0);
      p.y = g.ToDevice(CPoint(0, y)).y;
      lane.OnMouseMoveTo(p);
    }
    lane.OnLButtonUp();
  };
  draw(115, 315, 0);
  std::vector<int> expected = untouched;
  for (int i = 2; i <= 5; ++i) expected[static_cast<std::size_t>(i)] = 127;
  EXPECT_EQ(velocities(0), expected);
  EXPECT_TRUE(doc.IsModified());
  // With all voices shown the curve reaches voice 1 too; with voice 2 alone, nothing here.
  doc.SetCurrentVoice(CTrackHost::kAllVoices);
  draw(0, 470, -h + 1);
  EXPECT_EQ(velocities(0), std::vector<int>(untouched.size(), 0));
  doc.SetCurrentVoice(1);
  draw(0, 470, 0);
  EXPECT_EQ(velocities(0), std::vector<int>(untouched.size(), 0));
  // Outside editing the lane draws no curve.
  doc.ToggleEditing();
  lane.OnLButtonDown();
  EXPECT_FALSE(lane.IsDragging());
}

// ---- saved loops

TEST(SavedLoopsBand, ClicksInTheTopBand) {
  struct {
    CPoint p;
    UINT command;
  } cases[] = {{{20, 5}, cmd::NewLoop},    {{44, 5}, cmd::NewLoop},
               {{50, 5}, cmd::EditLoop},   {{77, 5}, cmd::EditLoop},
               {{90, 5}, cmd::EditDelete}, {{110, 11}, cmd::EditDelete},
               {{5, 5}, 0},  // the left band
               {{50, 12}, 0}, {{120, 5}, 0}};
  for (const auto& c : cases) EXPECT_EQ(CTabPropertyView::BandCommandAt(c.p), c.command) << c.p.x << "," << c.p.y;
}

TEST_F(PanesTest, SavedLoopsAddEditChooseAndDelete) {
  QComboBox* box = loops.GetLoopList();
  ASSERT_EQ(box->count(), 1);
  {
    // The Default loop alone: the question, then the refusal.
    CCapturingMessageBox boxes;
    loops.OnDelete();
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, CTabPropertyView::kDeleteQuestion);
    EXPECT_EQ(boxes.shown[1].text, CTabPropertyView::kDefaultRefusal);
    EXPECT_EQ(doc.GetLoops().size(), 1u);
  }
  CQVXRepeat* def = doc.GetLoops().front().get();
  def->SetStart(480);
  def->SetEnd(959);
  auto addLoop = [&](const char* title) {
    CDialog::s_modalHook = [title](CDialog& d) {
      qobject_cast<QLineEdit*>(d.GetDlgItem(CLoopEditorDlg::IDC_TITLE))->setText(title);
      d.PressButton(IDOK);
    };
    loops.OnNew();
  };
  addLoop("Verse");
  addLoop("Chorus");
  ASSERT_EQ(box->count(), 3);
  EXPECT_EQ(box->currentIndex(), 2);
  EXPECT_EQ(box->itemText(2), "Chorus");
  CQVXRepeat* chorus = doc.GetLoops()[2].get();
  EXPECT_EQ(doc.GetCurrentLoop(), chorus);
  EXPECT_EQ(loops.GetSelectedLoop(), chorus);
  EXPECT_EQ(chorus->GetStart(), 480);
  EXPECT_EQ(chorus->GetEnd(), 959);
  EXPECT_TRUE(doc.IsModified());
  // Cancelling the editor changes nothing; Edit shows the new title at once.
  CDialog::s_modalHook = [](CDialog&) {};
  loops.OnNew();
  EXPECT_EQ(doc.GetLoops().size(), 3u);
  addLoop("Bridge");
  EXPECT_EQ(doc.GetLoops().size(), 4u);
  box->setCurrentIndex(3);
  CDialog::s_modalHook = [](CDialog& d) {
    qobject_cast<QLineEdit*>(d.GetDlgItem(CLoopEditorDlg::IDC_TITLE))->setText("Outro");
    d.PressButton(IDOK);
  };
  loops.OnEdit();
  EXPECT_EQ(box->itemText(3), "Outro");
  // The description box is the chosen loop's description.
  loops.GetDescriptionBox()->setPlainText("hold the last chord");
  loops.StoreDescription();
  EXPECT_EQ(doc.GetLoops()[3]->GetDescription(), "hold the last chord");

  // Hint 8 refills the list, other hints leave it.
  box->setCurrentIndex(1);
  loops.OnUpdate(nullptr, 0, nullptr);
  EXPECT_EQ(box->currentIndex(), 1);
  loops.OnUpdate(nullptr, static_cast<LPARAM>(UpdateHint::Loops), nullptr);
  EXPECT_EQ(box->currentIndex(), 0);

  // Deleting the playing loop stops playback and makes the Default loop current first;
  // the later loops move up the list.
  box->setCurrentIndex(1);
  EXPECT_EQ(doc.GetCurrentLoop(), doc.GetLoops()[1].get());
  doc.SetPlaying(TRUE);
  {
    CCapturingMessageBox boxes;
    loops.OnDelete();
  }
  EXPECT_FALSE(doc.IsPlaying());
  EXPECT_EQ(doc.GetCurrentLoop(), def);
  ASSERT_EQ(box->count(), 3);
  EXPECT_EQ(box->currentIndex(), 0);
  EXPECT_EQ(box->itemText(1), "Chorus");
  EXPECT_EQ(doc.GetLoops()[1].get(), chorus);
  EXPECT_EQ(loops.GetDescriptionBox()->toPlainText().toStdString(), std::string(CQVX20Doc::kDefaultLoopDescription));
  // Declining the question deletes nothing.
  box->setCurrentIndex(1);
  CCapturingMessageBox boxes;
  boxes.answers = {IDNO};
  loops.OnDelete();
  EXPECT_EQ(doc.GetLoops().size(), 3u);
}

// A picture of the song window with the track overview, the piano roll and the velocity
// lane, when QVX_SHOT_DIR names a folder:
//   QVX_SHOT_DIR=docs xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb \
//     build/release/tests/test_app_views --gtest_filter='*PanesScreenshot*'
TEST(PanesScreenshot, SongWindowWithTheTrackOverviewAndTheLanes) {
  const char* dirName = std::getenv("QVX_SHOT_DIR");
  if (!dirName || !*dirName) GTEST_SKIP() << "QVX_SHOT_DIR names no folder";
  QTemporaryDir dir;
  SetMidiDriver(std::make_shared<CCaptureMidiDriver>(std::vector<MidiOutCaps>(1), std::vector<MidiInCaps>(1)));
  SetProfilePath(dir.filePath("profile.ini").toStdString());
  WriteProfileInt("Tip", "StartUp", 0);
  const std::string path = dir.filePath("song.gxw").toStdString();
  {
    CQVX20Doc doc;
    BuildFixtureSong(doc, 16, 3);
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
  }
  auto app = std::make_unique<CQVX20App>();
  app->SetCommandLine({path});
  CDialog::s_modalHook = [](CDialog&) {};  // the tip of the day closes at once
  ASSERT_TRUE(app->InitInstance());
  CDialog::s_modalHook = nullptr;
  auto* f = dynamic_cast<CChildFrame*>(app->GetMainFrame()->GetChildFrames().front());
  app->GetMainFrame()->resize(1600, 1000);
  f->GetSubWindow()->setGeometry(0, 0, 1560, 860);
  auto* doc = dynamic_cast<CQVX20Doc*>(f->GetScoreView()->GetDocument());
  app->GetMainFrame()->SendCommand(32771);  // Enable Editing: the track panes
  f->OnPianoRollView();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  auto* overview = dynamic_cast<CQVX20TrackView*>(doc->FindView("CQVX20TrackView"));
  auto* roll = dynamic_cast<CPianoRollView*>(doc->FindView("CPianoRollView"));
  ASSERT_TRUE(overview && roll);
  overview->OnLButtonDown(CPoint(2 * 15 + 2, 17), false);
  overview->OnMouseMoveTo(CPoint(3 * 15 + 2, 32));
  overview->OnLButtonUp(CPoint(3 * 15 + 2, 32));
  f->GetScoreView()->ScrollToBar(0);
  doc->SetCurrentTrack(0);
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  const QString shot = QDir(dirName).filePath("song-window-panes.png");
  ASSERT_TRUE(f->GetSubWindow()->grab().save(shot));
  std::printf("wrote %s\n", shot.toStdString().c_str());
  app.reset();
  QApplication::processEvents();
  SetProfilePath("");
  SetMidiDriver(nullptr);
}
