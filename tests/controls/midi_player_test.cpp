/*
 * Tests the MIDI player from file to screen and sound: building tracks, notes and bars from MIDI
 * data, placing and drawing note heads, comparing taps with note starts, and running the hosted
 * control. Loading and geometry tests work on a document alone, mostly with small files built in
 * memory. The control tests share the module's single output, so their fixture gives it a fake
 * clock and a stamping driver and resets both afterwards. A control has a document and view only
 * once its window is created, and note times come in through dispatched playback messages.
 */
#include "controls/midi_player.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QToolBar>
#include <fstream>

#include "controls/midi_doc.h"
#include "controls/midi_output.h"
#include "controls/midi_view.h"
#include "controls/tools_module.h"
#include "controls/transport_toolbar.h"
#include "controls_support.h"
#include "platform/core/msgbox.h"
#include "platform/gdi/recording_dc.h"

using namespace qvxtools;
using qvxtest::FakeClock;
using qvxtest::StampingDriver;

namespace {

const std::string kFixture = std::string(QVX_TEST_DATA_DIR) + "/data/rhythm.mid";

// Delta is the distance from the previous event of the track, in file ticks, and channel counts
// from 0, so 15 is the channel musicians call 16.
SmfEvent On(DWORD delta, int note, int velocity = 100, int channel = 0) {
  return SmfEvent::Channel(delta, static_cast<BYTE>(0x90 | channel), static_cast<BYTE>(note), static_cast<BYTE>(velocity));
}
SmfEvent Off(DWORD delta, int note, int channel = 0) {
  return SmfEvent::Channel(delta, static_cast<BYTE>(0x80 | channel), static_cast<BYTE>(note), 64);
}
// The default division equals the document's own 120 ticks to a quarter, so file ticks carry over
// unchanged unless a test passes another value.
SmfFile OneTrack(std::vector<SmfEvent> events, WORD division = 120) {
  SmfFile f;
  f.format = 0;
  f.division = division;
  f.tracks.push_back({std::move(events)});
  return f;
}

// A note reduced to what the tests compare; the defaulted equality lets whole vectors go into one
// EXPECT_EQ.
struct NoteSeen {
  int note;
  std::int32_t tick;
  std::int32_t duration;
  bool operator==(const NoteSeen&) const = default;
};
std::vector<NoteSeen> Notes(const CMidiDoc& doc, std::size_t track = 0) {
  std::vector<NoteSeen> r;
  for (const CMidiFileEvent& n : doc.GetTracks()[track]->GetNotes()) r.push_back({n.m_data1, n.m_tick, n.m_duration});
  return r;
}

// A bar is 480 ticks, so an end at 960 fills two bars exactly and 961 opens a third. One note-off
// ends every sounding note of its number and channel: notes begun at 0 and 100 and released at 200
// get lengths 200 and 100. With division 3 a file tick is worth 40, so file ticks 0, 2 and 4
// become 0, 80 and 160.
TEST(MidiDocLoading, NotesTempoAndBarsTable) {
  struct Case {
    const char* what;
    SmfFile file;
    std::vector<NoteSeen> notes;
    std::size_t bars;
  } cases[] = {
      {"division 480 scales to 120", OneTrack({On(480, 60), Off(480, 60)}, 480), {{60, 120, 120}}, 1},
      {"note-off ends", OneTrack({On(0, 60), Off(240, 60)}), {{60, 0, 240}}, 1},
      {"note-on with velocity 0 ends", OneTrack({On(0, 60), On(240, 60, 0)}), {{60, 0, 240}}, 1},
      {"other note and other channel do not end",
       OneTrack({On(0, 60), Off(100, 62), Off(100, 60, 1), Off(100, 60)}), {{60, 0, 300}}, 1},
      {"a second note-on does not end the first", OneTrack({On(0, 60), On(100, 60), Off(100, 60)}),
       {{60, 0, 200}, {60, 100, 100}}, 1},
      {"no notes: one bar", OneTrack({SmfEvent::MakeTempo(0, 500000)}), {}, 1},
      {"end at 960: two bars", OneTrack({On(0, 60), Off(960, 60)}), {{60, 0, 960}}, 2},
      {"end at 961: three bars", OneTrack({On(0, 60), Off(961, 60)}), {{60, 0, 961}}, 3},
      // Mended: a controller, a program change or pressure of the note's number ended it.
      {"a controller of the note's number does not end",
       OneTrack({On(0, 60), SmfEvent::Channel(50, 0xB0, 60, 1), SmfEvent::Channel(0, 0xA0, 60, 1),
                 SmfEvent::Channel(0, 0xC0, 60), Off(50, 60)}),
       {{60, 0, 100}}, 1},
      {"a meta event of the note's type does not end one on channel 16",
       OneTrack({On(0, 60, 100, 15), SmfEvent::Meta(50, 60, {}), Off(50, 60, 15)}), {{60, 0, 100}}, 1},
      {"a note without an end has no length", OneTrack({On(0, 60), On(120, 62), Off(120, 62)}),
       {{60, 0, 0}, {62, 120, 120}}, 1},
      {"file ticks rescale without drift", OneTrack({On(0, 60), Off(1, 60), On(1, 62), Off(1, 62), On(1, 64), Off(1, 64)}, 3),
       {{60, 0, 40}, {62, 80, 40}, {64, 160, 40}}, 1},
  };
  for (Case& c : cases) {
    CMidiDoc doc;
    doc.LoadMidiFile(c.file);
    ASSERT_EQ(doc.GetTracks().size(), 1u) << c.what;
    EXPECT_EQ(Notes(doc), c.notes) << c.what;
    EXPECT_EQ(doc.GetBars().size(), c.bars) << c.what;
    // Holds for the case without notes too, because a document keeps at least one bar.
    EXPECT_EQ(doc.GetBars()[0]->GetStart(), 0) << c.what;
  }
}

TEST(MidiDocLoading, TempoKeepsItsTickAndTracksStayApart) {
  // Deltas add up across event kinds: the tempo is at 60 and the note at 60 + 60 = 120.
  SmfFile f = OneTrack({SmfEvent::MakeTempo(60, 600000), On(60, 60), Off(120, 60)});
  // The second track counts its ticks from 0 again, and its end at 480 just fills the single bar.
  f.tracks.push_back({{On(0, 72), Off(480, 72)}});
  CMidiDoc doc;
  doc.LoadMidiFile(f);
  ASSERT_EQ(doc.GetTracks().size(), 2u);
  const auto& tempos = doc.GetTracks()[0]->GetOtherEvents();
  ASSERT_EQ(tempos.size(), 1u);
  EXPECT_EQ(tempos[0].m_tick, 60);
  EXPECT_EQ(tempos[0].m_tempo, 600000);
  EXPECT_EQ(Notes(doc, 0), (std::vector<NoteSeen>{{60, 120, 120}}));
  EXPECT_EQ(Notes(doc, 1), (std::vector<NoteSeen>{{72, 0, 480}}));
  EXPECT_EQ(doc.GetBars().size(), 1u);
}

TEST(MidiDocLoading, FixtureFileBuildsItsBars) {
  CMidiDoc doc;
  ASSERT_TRUE(doc.LoadMidiFile(kFixture));
  ASSERT_EQ(doc.GetTracks().size(), 2u);
  EXPECT_TRUE(doc.GetTracks()[0]->GetNotes().empty());
  ASSERT_EQ(doc.GetTracks()[0]->GetOtherEvents().size(), 2u);
  EXPECT_EQ(doc.GetTracks()[0]->GetOtherEvents()[1].m_tick, 960);
  std::vector<std::int32_t> starts;
  for (const NoteSeen& n : Notes(doc, 1)) starts.push_back(n.tick);
  EXPECT_EQ(starts, (std::vector<std::int32_t>{0, 120, 240, 300, 360, 480, 720, 840, 960}));
  // The last end decides the bar count: 1430 lies between 960 and 1440, which gives three bars.
  EXPECT_EQ(doc.GetTracks()[1]->GetEndTick(), 1430);
  ASSERT_EQ(doc.GetBars().size(), 3u);
  EXPECT_EQ(doc.GetBars()[2]->GetStart(), 960);
  EXPECT_EQ(doc.GetBars()[2]->m_width, 3200);
}

// Mended: huge deltas drove the bar grid without end; a damaged file is reported.
TEST(MidiDocLoading, DamagedOrEndlessFilesAreBounded) {
  CMidiDoc doc;
  // 0x0FFFFFFF is the largest delta a MIDI file can hold. The first note is cut off at kMaxTick,
  // and the second, which would start beyond it, is dropped.
  doc.LoadMidiFile(OneTrack({On(0, 60), Off(0x0FFFFFFF, 60), On(0x0FFFFFFF, 62), Off(10, 62)}));
  EXPECT_EQ(Notes(doc), (std::vector<NoteSeen>{{60, 0, CMidiDoc::kMaxTick}}));
  EXPECT_EQ(doc.GetBars().size(), static_cast<std::size_t>(CMidiDoc::kMaxBars));

  QTemporaryDir dir;
  struct Bad {
    const char* name;
    std::vector<BYTE> bytes;
  } bad[] = {
      {"zero.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0, 'M', 'T', 'r', 'k', 0, 0, 0, 0}},
      {"smpte.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0xE7, 0x28, 'M', 'T', 'r', 'k', 0, 0, 0, 0}},
      {"cut.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0x7F, 0xFF, 0xFF, 0xFF, 0}},
      {"text.mid", {'h', 'e', 'l', 'l', 'o'}},
  };
  for (const Bad& b : bad) {
    const std::string path = dir.filePath(b.name).toStdString();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is loaded.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.bytes.data()),
                                                static_cast<std::streamsize>(b.bytes.size()));
    CCapturingMessageBox boxes;
    CMidiDoc loaded;
    // Loading a good file first shows that a failed load also discards the old content: the tracks
    // are gone and one bar remains.
    loaded.LoadMidiFile(kFixture);
    EXPECT_FALSE(loaded.LoadMidiFile(path)) << b.name;
    // A single box also proves that the fixture loaded without a message.
    ASSERT_EQ(boxes.shown.size(), 1u) << b.name;
    EXPECT_EQ(boxes.shown[0].text, "The file " + path + " could not be read as a MIDI file.");
    EXPECT_TRUE(loaded.GetTracks().empty()) << b.name;
    EXPECT_EQ(loaded.GetBars().size(), 1u) << b.name;
  }
}

TEST(MidiViewGeometry, NoteHeadsOnTheStaff) {
  CMidiBar bar;
  bar.SetStart(480);
  // A step on the staff is 75 units: E lies two steps above C, and -1890 + 150 = -1740. The second
  // argument moves the whole staff, as the call with -2000 shows.
  EXPECT_EQ(NoteHeadY(60, -1000), -1890);
  EXPECT_EQ(NoteHeadY(64, -1000), -1740);
  EXPECT_EQ(NoteHeadY(61, -1000), -1890);  // a sharp sits on its natural
  EXPECT_EQ(NoteHeadY(60, -2000), -2890);
  // The first head stands 160 units inside the bar and a tick is 6 units wide, so 240 ticks after
  // the bar's start add 1440.
  EXPECT_EQ(NoteHeadX(750, bar, 480), 910);
  EXPECT_EQ(NoteHeadX(750, bar, 720), 910 + 1440);
  // A negative start is raised to 0.
  bar.SetStart(-5);
  EXPECT_EQ(bar.GetStart(), 0);
}

TEST(MidiViewGeometry, DrawBarDrawsItsStaffBarLineAndTheHeadsThatStartInIt) {
  CMidiDoc doc;
  // The notes start at 0, 240 and 480. A start exactly on a bar line belongs to the bar that
  // begins there, so the first bar draws two heads and the second draws one.
  doc.LoadMidiFile(OneTrack({On(0, 60), Off(240, 60), On(0, 64), Off(240, 64), On(0, 67), Off(120, 67)}));
  ASSERT_EQ(doc.GetBars().size(), 2u);
  CRecordingDC dc;
  doc.GetTracks()[0]->DrawBar(dc, *doc.GetBars()[0], CPoint(750, -1000));
  EXPECT_EQ(dc.Find("Polyline").size(), 6u);
  const auto heads = dc.Find("TextOut");
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_EQ(heads[0].text, "\xAF");
  // The font's heads sit on the baseline: middle C (-1890) and E (-1740) are drawn with the
  // head's centre on the ledger line and on the staff's bottom line.
  EXPECT_EQ(heads[0].points[0], CPoint(910, -1750));
  // Baseline y is NoteHeadY plus 140: -1740 + 140 = -1600.
  EXPECT_EQ(heads[1].points[0], CPoint(910 + 1440, -1600));
  EXPECT_EQ(heads[0].state.textAlign & TA_BASELINE, TA_BASELINE);
  dc.Clear();
  // The second bar's left edge is the first one's plus the bar width, 750 + 3200 = 3950.
  doc.GetTracks()[0]->DrawBar(dc, *doc.GetBars()[1], CPoint(3950, -1000));
  ASSERT_EQ(dc.Find("TextOut").size(), 1u);
  EXPECT_EQ(dc.Find("TextOut")[0].points[0], CPoint(3950 + 160, NoteHeadY(67, -1000) + 140));
}

TEST(TapTiming, EachTapAgainstTheNearestNoteStart) {
  const std::vector<DWORD> notes = {2000, 2500, 3000};
  // The tap at 2260 is 260 ms after the first note but 240 ms before the second, so it counts as
  // early for the second. Negative offsets are early and positive ones late.
  const auto t = CompareTaps(notes, {1990, 2260, 2740, 3100});
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0].note, 0);
  EXPECT_EQ(t[0].offsetMs, -10);
  EXPECT_EQ(t[1].note, 1);
  EXPECT_EQ(t[1].offsetMs, -240);
  EXPECT_EQ(t[2].note, 1);
  EXPECT_EQ(t[2].offsetMs, 240);
  EXPECT_EQ(t[3].offsetMs, 100);
  // Without notes there is nothing to compare with, and the index is -1.
  EXPECT_EQ(CompareTaps({}, {5})[0].note, -1);
}

struct PlayerFixture : ::testing::Test {
  void SetUp() override {
    clock = std::make_shared<FakeClock>();
    driver = StampingDriver::Install(clock);
    ModuleOutput().SetClock(clock);
    ModuleOutput().SetDevice(-1);
    player = new CQVXTool4Ctrl();
  }
  // The output is stopped while the player still exists, and the driver goes last, after nothing
  // can play through it any more. The picker, clock and driver are set back because they outlive a
  // single test.
  void TearDown() override {
    CQVXTool4Ctrl::SetFilePicker(nullptr);
    ModuleOutput().Stop();
    player->Release();
    ModuleOutput().SetClock(nullptr);
    SetMidiDriver(nullptr);
  }
  void Create() { ASSERT_TRUE(player->CreateControlWindow(nullptr, CRect(0, 0, 500, 200))); }
  // The file comes from the picker, not from the property's text, which is why the text can be any
  // name.
  void Load(const std::string& path) {
    CQVXTool4Ctrl::SetFilePicker([path](QWidget*) { return path; });
    ASSERT_EQ(player->PutProperty("Filename", CVariant::Str("ignored.mid")), S_OK);
  }
  std::shared_ptr<FakeClock> clock;
  std::shared_ptr<StampingDriver> driver;
  CQVXTool4Ctrl* player = nullptr;
};

TEST_F(PlayerFixture, HostsItsOwnDocumentFrameAndViewSizedToTheControl) {
  // Mended: the document was asked for before a frame existed.
  EXPECT_EQ(player->GetDocument(), nullptr);
  int asked = 0;
  CQVXTool4Ctrl::SetFilePicker([&](QWidget*) { ++asked; return kFixture; });
  // The call succeeds even without a document; it just does nothing.
  EXPECT_EQ(player->PutProperty("Filename", CVariant::Str("")), S_OK);
  EXPECT_EQ(asked, 0);  // nothing to load into yet, so nobody is asked
  Create();
  CQVXTool4Ctrl* second = new CQVXTool4Ctrl();
  ASSERT_TRUE(second->CreateControlWindow(nullptr, CRect(0, 0, 300, 100)));
  EXPECT_NE(player->GetDocument(), nullptr);
  EXPECT_NE(player->GetDocument(), second->GetDocument());
  EXPECT_NE(player->GetView(), second->GetView());
  EXPECT_EQ(player->GetView()->GetDocument(), player->GetDocument());
  player->GetWindow()->resize(640, 240);
  EXPECT_EQ(player->GetFrame()->geometry(), QRect(0, 0, 640, 240));
  EXPECT_EQ(player->GetView()->width(), 640);
  // Qt's bottom() is top + height - 1, so 239 is the last row of a window 240 high.
  EXPECT_EQ(player->GetView()->geometry().bottom(), 239);
  second->Release();
}

TEST_F(PlayerFixture, ToolbarButtonsWithoutAHandlerAreDisabled) {
  Create();
  QToolBar* bar = player->GetFrame()->GetToolBar();
  std::vector<UINT> ids;
  std::vector<bool> enabled;
  // Ids and enabled flags are gathered in the same order, so the two vectors below match by
  // position: the last two commands, 32806 and 32768, are the disabled ones.
  for (QAction* a : bar->actions()) {
    ids.push_back(CommandOf(a));
    enabled.push_back(a->isEnabled());
  }
  EXPECT_EQ(ids, (std::vector<UINT>{32773, 32777, 32774, 32776, 0, 32807, 32806, 32768}));
  EXPECT_EQ(enabled, (std::vector<bool>{true, true, true, true, true, true, false, false}));
  EXPECT_EQ(player->GetFrame()->FindAction(32774)->statusTip(), "Play the visible notes");
  EXPECT_EQ(player->GetFrame()->FindAction(32768)->statusTip(), "Show the available repeats menu.");
}

TEST_F(PlayerFixture, FilenameAsksForAFileAndReadsEmpty) {
  Create();
  Load(kFixture);
  EXPECT_EQ(player->GetMidiDoc()->GetBars().size(), 3u);
  EXPECT_TRUE(player->IsModified());
  // An empty path from the picker means the user cancelled.
  CQVXTool4Ctrl::SetFilePicker([](QWidget*) { return std::string(); });
  player->PutProperty("Filename", CVariant::Str(""));
  EXPECT_EQ(player->GetMidiDoc()->GetTracks().size(), 2u);  // cancelled: unchanged
  CVariant v;
  EXPECT_EQ(player->GetProperty("Filename", v), S_OK);
  EXPECT_EQ(v, CVariant::Str(""));
  // The control's default value reads the same empty text as Filename.
  EXPECT_EQ(player->Invoke(DISPID_VALUE, DISPATCH_PROPERTYGET, {}, &v), S_OK);
  EXPECT_EQ(v, CVariant::Str(""));
  EXPECT_EQ(player->CallMethod("Start", {}), S_OK);
  EXPECT_EQ(player->CallMethod("Stop", {}), S_OK);
}

TEST_F(PlayerFixture, PlayQueuesTheCountInSilentNotesClicksAndTempos) {
  Create();
  CMidiDoc* doc = player->GetMidiDoc();
  doc->LoadMidiFile(OneTrack({SmfEvent::MakeTempo(0, 600000), On(0, 60, 90), Off(120, 60), SmfEvent::MakeTempo(120, 400000)}));
  CMidiOutput& out = ModuleOutput();
  // The output is shared by the module, so entries left from elsewhere would spoil the comparison.
  out.ClearEvents();
  doc->QueueCountIn(out, 1);
  // The notes move back by 480 ticks to make room for the one-bar count-in. They are queued with
  // velocity 0, so they make no sound but still carry info words, 1 for a start and 2 for an end.
  doc->GetTracks()[0]->QueueTo(out, 480, true);
  doc->GetBars()[0]->QueueClicks(out, 480);
  // The expected list is in queueing order, not in tick order: count-in, notes, tempos, then the
  // bar's clicks. The second tempo lies at file tick 240, so it is queued at 240 + 480 = 720.
  std::vector<MidiEvent> expected;
  const BYTE countIn[] = {127, 100, 100, 100};
  for (int k = 0; k < 4; ++k) {
    expected.push_back(MidiEvent::Make(0x99, 37, countIn[k], 120 * k));
    expected.push_back(MidiEvent::Make(0x99, 37, 0, 120 * k + 15));
  }
  expected.push_back(MidiEvent::Make(0x90, 60, 0, 480, 1));
  expected.push_back(MidiEvent::Make(0x90, 60, 0, 600, 2));
  // Mended: tempo changes come a bar later with the notes; the first also sets the count-in.
  expected.push_back(MidiEvent::Tempo(600000, 0));
  expected.push_back(MidiEvent::Tempo(600000, 480));
  expected.push_back(MidiEvent::Tempo(400000, 720));
  for (int i = 0; i < 4; ++i) {
    expected.push_back(MidiEvent::Make(0x9A, 37, i == 0 ? 127 : 100, 480 + 120 * i));
    expected.push_back(MidiEvent::Make(0x9A, 37, 0, 480 + 120 * i + 15));
  }
  EXPECT_EQ(out.GetEvents(), expected);
  // Stop keeps a list that was never played, so it is emptied here rather than left to the
  // teardown.
  out.ClearEvents();
}

// Mended: after a playback that ended by itself, every second Play was silent.
TEST_F(PlayerFixture, PlayAfterAPlaybackEndedSoundsAgainAndRecordsTheNoteStarts) {
  Create();
  player->GetMidiDoc()->LoadMidiFile(OneTrack({On(0, 60), Off(120, 60)}));
  CMidiView* view = player->GetView();
  ASSERT_TRUE(player->GetFrame()->SendCommand(Cmd::kPlay));
  ModuleOutput().WaitForPlaybackEnd();
  // Dispatching delivers the note position and the end of the playback; the recorded note time and
  // the button's text checked below depend on it.
  qvx::DispatchPostedMessages();
  const std::vector<qvxtest::StampedMessage> first = driver->Stamped();
  EXPECT_EQ(view->GetTapButton()->text(), "Start");
  ASSERT_EQ(player->GetMidiDoc()->m_noteTimes.size(), 1u);
  driver->Clear();
  view->OnPlay();
  ModuleOutput().WaitForPlaybackEnd();
  qvx::DispatchPostedMessages();
  EXPECT_EQ(driver->Stamped().size(), first.size());
  // Times pile up over the runs: this one added its single note start to the one already there.
  EXPECT_EQ(player->GetMidiDoc()->m_noteTimes.size(), 2u);
  // Four count-in clicks, then the bar's four clicks on channel 11 from 2000 ms; the note
  // start itself is silent (velocity 0).
  std::vector<DWORD> onsAt;
  // The bits above the second byte hold the velocity, so this leaves out the silent notes and the
  // click ends.
  for (const auto& m : first)
    if ((m.message >> 16) != 0) onsAt.push_back(m.timeMs);
  EXPECT_EQ(onsAt, (std::vector<DWORD>{0, 500, 1000, 1500, 2000, 2500, 3000, 3500}));
}

TEST_F(PlayerFixture, TapsAreRecordedAndPlacedBetweenTheNoteStarts) {
  Create();
  CMidiView* view = player->GetView();
  CMidiDoc* doc = player->GetMidiDoc();
  doc->LoadMidiFile(OneTrack({On(0, 60), Off(120, 60), On(0, 62), Off(120, 62), On(0, 64), Off(120, 64)}));
  view->GetTapButton()->click();
  EXPECT_EQ(doc->m_tapTimes.size(), 1u);  // also outside playback
  view->OnPlay();
  // Stopping at once keeps the run's own positions out of the list, so the times inserted below
  // are the only ones it has.
  ModuleOutput().Stop();
  // The run's note starts as the thread would report them: 2000, 2500 and 3000 ms.
  doc->m_noteTimes.insert(doc->m_noteTimes.end(), {2000, 2500, 3000});
  // 2250 is halfway between the starts at 2000 and 2500, which are ticks 0 and 120, so the tap
  // lands on 60. The count-in is not part of these ticks.
  EXPECT_EQ(view->TapTick(2250), 60);
  EXPECT_EQ(view->TapTick(1880), -1);  // before the first note
  // Past the last start the position runs on at the tempo: 120 ms / 4.1667 = 28.8, cut to 28 and
  // added to tick 240.
  EXPECT_EQ(view->TapTick(3120), 240 + 28);
  // A tap with a chosen time, so that its mark does not depend on the clock.
  doc->m_tapTimes.push_back(2250);
  CRecordingDC dc;
  view->OnPrepareDC(dc);
  view->OnDraw(dc);
  bool mark = false;
  // The tap mark is told from staff and bar lines by its red pen alone.
  for (const auto& c : dc.Find("Polyline"))
    if (c.state.pen.lopnColor == RGB(220, 0, 0)) mark = true;
  EXPECT_TRUE(mark);
}

TEST_F(PlayerFixture, RightClickTogglesTheZoom) {
  Create();
  CMidiView* view = player->GetView();
  EXPECT_EQ(view->GetZoom(), 75);
  // Calls the toggle directly, without a mouse event; two calls lead back to the starting zoom.
  view->ToggleZoom();
  EXPECT_EQ(view->GetZoom(), 150);
  view->ToggleZoom();
  EXPECT_EQ(view->GetZoom(), 75);
}

}  // namespace
