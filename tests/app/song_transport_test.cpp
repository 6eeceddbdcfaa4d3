/*
 * Drives a song document's transport through the document's own commands and reads the results
 * from fakes on every side. A command enters the document, which reaches its CSongTransport
 * through the registered song services; the outcome shows in the two recording views, in the
 * host's playback target and in the captured message boxes. The fixture installs the MIDI driver
 * and the services before the test body builds a Song. All songs in one test share the single
 * Host, so they compete for one output and one target.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/song_transport.h"
#include "midi/midi_input.h"
#include "midi/midi_output.h"
#include "midi/system_midi_device.h"
#include "model/document.h"
#include "model/note.h"
#include "model/song_services.h"
#include "model/tab_track.h"
#include "platform/core/msgbox.h"
#include "platform/midi/capture_driver.h"
#include "views/playback_views.h"

namespace {
// A score view that records what playback asks of it.
class ScoreView : public CViewLink, public IScorePlaybackView {
public:
  const char* GetRuntimeClassName() const override { return "CQVX20View"; }
  void OnUpdate(CViewLink*, LPARAM hint, CObject*) override { hints.push_back(hint); }
  CCmdTarget* GetParentFrameTarget() const override { return nullptr; }
  void CloseParentFrame() override {}
  void DetachDocument() override {}
  // The same field answers where playback starts and records where it scrolled to, so tests both
  // set it and read it.
  int GetFirstVisibleBar() const override { return first; }
  void SetFirstVisibleBar(int bar) override { first = bar; }
  void ScrollToBar(int bar) override { first = bar; }
  // Notes are kept as bare pointers and compared by identity, so a recorded pair only means
  // something while the document still holds that note.
  void ShowPlayingNote(CNote2* note, bool sounding) override { notes.push_back({note, sounding}); }
  void MovePlayCursor(int tenths, int bar) override { cursor.push_back({tenths, bar}); }
  void ErasePlayCursor() override { ++erased; }
  int first = 0;
  int erased = 0;
  std::vector<LPARAM> hints;
  std::vector<std::pair<CNote2*, bool>> notes;
  std::vector<std::pair<int, int>> cursor;
};

class FretView : public CViewLink, public IFretPlaybackView {
public:
  const char* GetRuntimeClassName() const override { return "CFretView"; }
  void OnUpdate(CViewLink*, LPARAM, CObject*) override {}
  CCmdTarget* GetParentFrameTarget() const override { return nullptr; }
  void CloseParentFrame() override {}
  void DetachDocument() override {}
  void ShowNoteMarker(CNote2* note, bool sounding) override { marks.push_back({note, sounding}); }
  void EraseNoteMarkers() override { ++erased; }
  std::vector<std::pair<CNote2*, bool>> marks;
  int erased = 0;
};

class Host : public ITransportHost {
public:
  Host() : input(nullptr) {}
  CMidiOutput* GetMidiOutput() override { return &output; }
  CMidiInput* GetMidiInput() override { return &input; }
  void SetPlaybackTarget(CQVX20Doc* doc, CChildFrame*) override { target = doc; }
  CQVX20Doc* GetPlaybackTarget() override { return target; }
  void ReleasePlaybackTarget(CQVX20Doc* doc) override {
    // Only the registered song can clear the target. A late release from a song that has already
    // been replaced leaves the new one in place.
    if (doc == target) target = nullptr;
  }
  CMidiOutput output;
  CMidiInput input;
  CQVX20Doc* target = nullptr;
};

class Services : public CSongServices {
public:
  explicit Services(Host& h) : host(h) {}
  std::unique_ptr<ISongTransport> CreateTransport(CQVX20Doc& doc) override {
    // Each transport gets the address of the one shared host, which therefore has to outlive the
    // documents.
    return std::make_unique<CSongTransport>(doc, &host);
  }
  Host& host;
};

// A song with views; bar 1 in 6/8 and a quarter note at the start of every bar.
struct Song {
  explicit Song(int bars = 3) {
    doc.OnNewDocument();
    while (doc.GetBarCount() < bars) doc.AppendMeasure(-1);
    doc.AddView(&score);
    doc.AddView(&fret);
    auto* track = dynamic_cast<CTabTrack*>(doc.GetTrack(0));
    for (int b = 0; b < bars; ++b) {
      auto e = std::make_unique<CEvent2>(track, &doc);
      e->SetStartTick(doc.GetBars()[static_cast<std::size_t>(b)]->GetStartTick());
      e->SetDuration(120);
      CNote2 n(1);
      n.SetMidiNoteRaw(60 + b);
      n.SetDuration(118);
      e->AddNote(n);
      // Whatever overlaps the new quarter must go before it is inserted, and before e is moved
      // from. The test is half-open: for bar 1 the quarter covers 480 to 600, so an event from 480
      // to 960 is removed while one ending at exactly 480 stays.
      std::erase_if(*track->GetVoice(0), [&](const std::unique_ptr<CEvent2>& r) {
        return r->GetEndTick() > e->GetStartTick() && r->GetStartTick() < e->GetEndTick();
      });
      track->InsertEvent(0, std::move(e));
    }
    // Removing a longer event leaves a hole behind the quarter, so the rests are filled once all
    // the notes are in.
    doc.FillRestsAndBeam(0, -1, 1);
  }
  ~Song() {
    // The views are declared after the document and so are destroyed before it. Taking them out
    // here keeps the document from holding pointers to dead views.
    doc.RemoveView(&score);
    doc.RemoveView(&fret);
  }
  // Looks in the first voice of track 0 only and gives the first note of the bar's first sounding
  // event, or null when the bar has rests alone.
  CNote2* NoteOfBar(int bar) {
    for (const auto& e : *dynamic_cast<CTabTrack*>(doc.GetTrack(0))->GetVoice(0))
      if (!e->IsRest() && e->GetBarIndex() == bar) return e->GetNoteAt(0);
    return nullptr;
  }
  CQVX20Doc doc;
  ScoreView score;
  FretView fret;
};

class SongTransportTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetMidiDriver(driver);
    UseSystemMidiDevices();
    previous = SetSongServices(&services);
  }
  // The songs are locals of the test body and are already gone here. The output is stopped while
  // the driver is still installed.
  void TearDown() override {
    host.output.Stop();
    SetSongServices(previous);
    CMidiOutput::SetDeviceFactory(nullptr);
    SetMidiDriver(nullptr);
  }
  CSongTransport& Transport(CQVX20Doc& doc) { return *dynamic_cast<CSongTransport*>(doc.GetTransport()); }
  // Asks the Play command for its button state as a toolbar would. The state starts at -1, so a
  // query nobody answers counts as not checked.
  bool PlayChecked(CQVX20Doc& doc) {
    struct Probe : CCmdUI {
      void Enable(bool) override {}
      void SetCheck(int c) override { checked = c; }
      void SetText(std::string_view) override {}
      int checked = -1;
    } ui;
    ui.m_nID = cmd::Play;
    doc.OnCmdMsg(cmd::Play, &ui);
    return ui.checked == 1;
  }

  std::shared_ptr<CCaptureMidiDriver> driver = std::make_shared<CCaptureMidiDriver>();
  Host host;
  Services services{host};
  CSongServices* previous = nullptr;
  CCapturingMessageBox boxes;
};
}  // namespace

TEST_F(SongTransportTest, PlayCompilesFromTheFirstVisibleBarWithACountInOfThatBar) {
  Song song;
  song.doc.GetBars()[1]->SetTimeSignature(6, 8);
  // Six eighths of 60 ticks make 360 instead of 480, so the starts of the later bars have to be
  // worked out again.
  song.doc.RecomputeBarStarts();
  song.score.first = 1;
  song.doc.OnPlay();
  EXPECT_TRUE(song.doc.IsPlaying());
  EXPECT_TRUE(PlayChecked(song.doc));
  EXPECT_EQ(host.target, &song.doc);
  const CQVXMidiCollection& c = Transport(song.doc).GetMidi().GetCollection();
  EXPECT_EQ(c.m_countIn, 6);
  EXPECT_EQ(c.m_ticksPerClick, 60);
  // Bar 1's note (MIDI 61) sounds first, at tick 0.
  const MidiEvent* firstNote = nullptr;
  // The status is the low byte, then come note and velocity: 0x00643D90 is note 61 at velocity 100
  // on channel 0. A note-on with velocity 0 means note-off, and channel 9 is percussion, so both
  // are skipped.
  for (const MidiEvent& e : c.GetMainList())
    if ((e.message & 0xF0) == 0x90 && ((e.message >> 16) & 0x7F) != 0 && (e.message & 0x0F) != 9 && !firstNote) firstNote = &e;
  ASSERT_NE(firstNote, nullptr);
  // Ticks count from where playback begins, although bar 1 starts at 480 in the song.
  EXPECT_EQ(firstNote->tick, 0);
  EXPECT_EQ((firstNote->message >> 8) & 0x7F, 61u);

  // Play again stops: the flag is cleared, the button released, nothing more is played.
  song.doc.OnPlay();
  EXPECT_FALSE(song.doc.IsPlaying());
  EXPECT_FALSE(PlayChecked(song.doc));
  EXPECT_FALSE(host.output.IsPlaying());
}

TEST_F(SongTransportTest, RepeatsCutShortAreToldOnce) {
  Song song(40);
  // Forty bars that each go back to bar 0 up to 255 times unfold into far more than can be
  // compiled, which forces the cut.
  for (const auto& b : song.doc.GetBars()) {
    b->SetRepeatCount(255);
    b->SetReturnToBar(0);
  }
  // Play is a toggle, so each pass compiles once and then stops; two compilations must still give
  // one message.
  for (int i = 0; i < 2; ++i) {
    song.doc.OnPlay();
    EXPECT_TRUE(song.doc.IsPlaying());
    song.doc.OnPlay();
  }
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, CQVXMidi::kCutShortText);
}

TEST_F(SongTransportTest, StopWhileIdleClosesTheDeviceAndSendsTheTransportHint) {
  Song song;
  // The output is opened by hand with nothing playing, so Stop is tested on its idle path.
  ASSERT_TRUE(host.output.Open());
  song.doc.OnStop();
  EXPECT_FALSE(host.output.IsOpen());
  EXPECT_FALSE(song.doc.IsPlaying());
  EXPECT_EQ(song.score.hints, (std::vector<LPARAM>{static_cast<LPARAM>(UpdateHint::Transport)}));
  EXPECT_EQ(song.score.erased, 1);
  EXPECT_EQ(song.fret.erased, 1);
}

TEST_F(SongTransportTest, PositionsLightNotesMoveTheCursorAndDropNotesThatAreGone) {
  Song song;
  CNote2* note = song.NoteOfBar(1);
  ASSERT_NE(note, nullptr);
  const DWORD start = PositionWord::Note(0, 0, 0, true), end = PositionWord::Note(0, 0, 0, false);
  const DWORD otherTrack = PositionWord::Note(1, 0, 0, true);
  // Positions name a note by serial number, not by pointer, so one that arrives after the note was
  // deleted can be looked up and dropped.
  song.doc.OnPlaybackPosition(start, note->GetSerial());
  song.doc.OnPlaybackPosition(end, note->GetSerial());
  song.doc.OnPlaybackPosition(otherTrack, note->GetSerial());
  song.doc.OnPlaybackPosition(start, 0xFFFFFFFFull);  // a note that no longer exists
  song.doc.OnPlaybackPosition(PositionWord::Beat(240, 2), 0);
  EXPECT_EQ(song.score.notes, (std::vector<std::pair<CNote2*, bool>>{{note, true}, {note, false}, {note, true}}));
  // The fretboard pane marks only the current track's notes.
  EXPECT_EQ(song.fret.marks, (std::vector<std::pair<CNote2*, bool>>{{note, true}, {note, false}}));
  // Tick 240 reaches the view divided by ten, as 24, with the bar passed on unchanged.
  EXPECT_EQ(song.score.cursor, (std::vector<std::pair<int, int>>{{24, 2}}));
}

TEST_F(SongTransportTest, ASecondSongTakingTheOutputReleasesTheFirst) {
  Song a, b;
  a.doc.OnPlay();
  ASSERT_TRUE(a.doc.IsPlaying());
  b.doc.OnPlay();
  EXPECT_TRUE(b.doc.IsPlaying());
  EXPECT_FALSE(a.doc.IsPlaying());
  EXPECT_GE(a.score.erased, 1);
  EXPECT_EQ(host.target, &b.doc);
  // The end of b's playback reaches b only.
  b.doc.OnPlaybackDone();
  EXPECT_FALSE(b.doc.IsPlaying());
}

TEST_F(SongTransportTest, ASongThatGoesWhilePlayingLeavesNothingBehind) {
  {
    // The song dies at the end of this scope with the output still running, so its destruction has
    // to stop the output and give up the target.
    Song song(8);
    song.doc.OnPlay();
    ASSERT_TRUE(host.output.IsPlaying());
  }
  EXPECT_EQ(host.target, nullptr);
  EXPECT_FALSE(host.output.IsPlaying());
}

TEST_F(SongTransportTest, LoopPlayListAndSelection) {
  Song song(3);
  CQVXRepeat loop(&song.doc);
  loop.SetStart(0);
  loop.SetEnd(479);
  song.doc.BuildLoopEventList(&loop);
  std::vector<std::uint32_t> starts;
  for (CEvent2* e : song.doc.GetPlayList()) starts.push_back(e->GetStartTick());
  // Bounds inclusive: bar 0's note at 0 and its rests up to 479, not bar 1's note at 480.
  ASSERT_FALSE(starts.empty());
  EXPECT_EQ(starts.front(), 0u);
  for (std::uint32_t s : starts) EXPECT_LE(s, 479u);
  loop.SetStart(-1);  // unset: from the song's start
  loop.SetEnd(480);
  song.doc.BuildLoopEventList(&loop);
  EXPECT_EQ(song.doc.GetPlayList().back()->GetStartTick(), 480u);

  // Selecting a loop while playing stops, shows the loop's bar and sends hint 5.
  loop.SetStart(960);
  loop.SetEnd(1100);
  song.doc.OnPlay();
  song.score.hints.clear();
  song.doc.SelectLoop(&loop);
  EXPECT_FALSE(song.doc.IsPlaying());
  EXPECT_EQ(song.doc.GetCurrentLoop(), &loop);
  EXPECT_EQ(song.score.first, 2);
  EXPECT_EQ(song.score.hints.back(), static_cast<LPARAM>(UpdateHint::Transport));
  // The document holds a plain pointer to a loop on this test's stack, which dies before the song.
  // Selecting null puts it back on the first loop of its own.
  song.doc.SelectLoop(nullptr);
  EXPECT_EQ(song.doc.GetCurrentLoop(), song.doc.GetLoops().front().get());
}

TEST_F(SongTransportTest, MetronomeTempoRewindEndAndRecord) {
  Song song(4);
  song.doc.OnMetronome();
  EXPECT_EQ(song.doc.GetMetronomeMode(), 1);
  song.doc.OnMetronome();
  EXPECT_EQ(song.doc.GetMetronomeMode(), 0);
  song.doc.SetTempo(120.0f);
  EXPECT_EQ(Transport(song.doc).GetMidi().GetCollection().m_tempo, 500000);
  // A tempo of 0 gives the value of one beat per minute, 60000000, instead of dividing by zero;
  // 120 gives 60000000 / 120 = 500000.
  EXPECT_EQ(CQVX20Doc::MicrosecondsPerQuarter(0.0f), 60000000);
  song.doc.OnEnd();
  EXPECT_EQ(song.score.first, 3);
  song.doc.OnRewind();
  EXPECT_EQ(song.score.first, 0);
  // No input port: Record says so.
  song.doc.OnPlayRecord();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "The Midi Input Device could not be opened.");
}
