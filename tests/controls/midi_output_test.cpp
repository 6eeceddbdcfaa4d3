/*
 * Drives CMidiOutput against a fake clock and a driver that stamps messages with that clock's
 * time, so playback timing can be compared to the millisecond. A test typically queues events,
 * starts PlayList with an owner window and waits for the playback thread, then compares the
 * stamped driver messages and the window messages in the owner's log. What the playback posts
 * reaches that log through DispatchPostedMessages, so the call has to come before the log is read.
 */
#include "controls/midi_output.h"

#include <gtest/gtest.h>

#include "controls_support.h"
#include "platform/core/msgbox.h"

using qvxtools::CMidiOutput;
using qvxtools::WM_PLAYBACK_DONE;
using qvxtools::WM_PLAYBACK_POS;
using qvxtools::WM_PLAYBACK_STOPPED;
using namespace qvxtest;

namespace {

// Packed with the status in the low byte: 0x90, then note 0x3C = 60, then velocity 0x64 = 100,
// which is the velocity Note() uses.
constexpr DWORD kNoteOn60 = 0x643C90;

struct OutputFixture : ::testing::Test {
  // Clock and driver are replaced together because the driver stamps with the clock it was
  // installed with. A test that needs frozen time calls this again before it queues or plays
  // anything.
  void Use(bool frozen) {
    clock = std::make_shared<FakeClock>(frozen);
    driver = StampingDriver::Install(clock);
    out.SetClock(clock);
    out.SetDevice(-1);
  }
  void SetUp() override { Use(false); }
  void TearDown() override {
    // The playback must have ended before the driver is taken away below.
    out.Stop();
    SetMidiDriver(nullptr);
  }
  static MidiEvent Note(std::int32_t tick, BYTE note, DWORD info = 0) {
    return MidiEvent::Make(0x90, note, 100, tick, info);
  }
  std::shared_ptr<FakeClock> clock;
  std::shared_ptr<StampingDriver> driver;
  CMidiOutput out;
  LogWindow owner;
};

TEST(ModuleMidiOutputRates, MillisecondsPerTick) {
  // With 120 ticks to a quarter, 120 beats a minute give 500 ms / 120 = 4.1667 ms. A tempo record
  // holds microseconds per quarter, so 500000 means the same speed.
  EXPECT_NEAR(CMidiOutput::MsPerTick(120), 4.1667, 1e-4);
  EXPECT_NEAR(CMidiOutput::MsPerTick(60), 8.3333, 1e-4);
  EXPECT_NEAR(CMidiOutput::MsPerTickOfTempoRecord(500000), 4.1667, 1e-4);
  EXPECT_NEAR(CMidiOutput::MsPerTickOfTempoRecord(1000000), 8.3333, 1e-4);
}

// Send times of the notes of a list; a tempo record's ticks before it count at the old tempo.
TEST_F(OutputFixture, TimingTable) {
  struct Case {
    const char* name;
    float tempo;
    std::vector<MidiEvent> list;
    std::vector<DWORD> times;  // of the sent notes, in order
  };
  // In the third case 120 ticks at 60 take 1000 ms and the next 120 at the record's tempo take 500
  // ms, so the last note falls at 1500.
  const std::vector<Case> cases = {
      {"three quarters at 120", 120, {Note(0, 60), Note(120, 62), Note(240, 64)}, {0, 500, 1000}},
      {"tempo record of a million at the start", 120,
       {MidiEvent::Tempo(1000000, 0), Note(0, 60), Note(120, 62)}, {0, 1000}},
      {"tempo record after a quarter at 60", 60,
       {Note(0, 60), MidiEvent::Tempo(500000, 120), Note(240, 62)}, {0, 1500}},
      {"the first record plays at once", 120, {Note(480, 60), Note(600, 62)}, {0, 500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    driver->Clear();
    for (const MidiEvent& e : c.list) out.AddEvent(e);
    DWORD start = clock->Now();
    out.PlayList(owner.GetSafeHwnd(), c.tempo);
    out.WaitForPlaybackEnd();
    std::vector<DWORD> times;
    for (const StampedMessage& m : driver->Stamped()) times.push_back(m.timeMs - start);
    EXPECT_EQ(times, c.times);
    // The state stays kPlaying after the thread has ended, so each case is closed before the next
    // one queues its events.
    out.Stop();
  }
}

TEST_F(OutputFixture, PositionsForInfoWordsAndDoneAtTheEnd) {
  out.AddEvent(Note(0, 60, 0));
  MidiEvent withInfo = Note(120, 62, 0x21);
  withInfo.sourceNote = 77;
  out.AddEvent(withInfo);
  out.AddEvent(MidiEvent::Tempo(500000, 240));  // a list may end with a tempo record
  out.PlayList(owner.GetSafeHwnd(), 120);
  out.WaitForPlaybackEnd();
  qvx::DispatchPostedMessages();
  // Only one position arrives, because the first note has info 0.
  ASSERT_EQ(owner.Messages(), (std::vector<UINT>{WM_PLAYBACK_POS, WM_PLAYBACK_DONE}));
  EXPECT_EQ(owner.log[0].wParam, 0x21u);
  EXPECT_EQ(owner.log[0].lParam, 77);
  EXPECT_TRUE(out.GetEvents().empty());
  EXPECT_EQ(out.GetState(), CMidiOutput::kPlaying);  // until Stop or Close
  // The two notes; the tempo record changes the timing but is not sent to the driver.
  EXPECT_EQ(driver->Messages().size(), 2u);
}

TEST_F(OutputFixture, StopWithoutPlaybackKeepsTheListAndTellsTheOwner) {
  out.AddEvent(Note(0, 60));
  out.AddEvent(Note(120, 62));
  ASSERT_TRUE(out.Open(owner.GetSafeHwnd()));
  EXPECT_FALSE(out.Open(nullptr));  // already open: the owner stays
  out.Stop();
  // No dispatch is needed here: STOPPED reaches the owner during Stop itself.
  EXPECT_EQ(owner.Messages(), (std::vector<UINT>{WM_PLAYBACK_STOPPED}));
  EXPECT_FALSE(out.IsOpen());
  EXPECT_EQ(out.GetState(), CMidiOutput::kClosed);
  EXPECT_EQ(out.GetEvents().size(), 2u);
  EXPECT_EQ(out.GetOwner(), nullptr);
}

TEST_F(OutputFixture, StopDuringPlaybackWakesTheThreadAndReportsOnce) {
  Use(true);  // time stands still: the second note is never due
  out.AddEvent(Note(0, 60, 1));
  // 4800 ticks at 120 are 20000 ms away, so with the clock frozen only Stop can end the wait.
  out.AddEvent(Note(4800, 62, 1));
  out.PlayList(owner.GetSafeHwnd(), 120);
  while (driver->Stamped().empty()) std::this_thread::yield();
  out.Stop();
  EXPECT_FALSE(out.IsThreadRunning());
  EXPECT_TRUE(out.GetEvents().empty());
  qvx::DispatchPostedMessages();
  // The position posted before the stop is dropped with its playback; one STOPPED only.
  EXPECT_EQ(owner.Messages(), (std::vector<UINT>{WM_PLAYBACK_STOPPED}));
  EXPECT_EQ(driver->Messages(), (std::vector<DWORD>{kNoteOn60}));
}

TEST_F(OutputFixture, EmptyOrAllAtTickZeroStartsNoThread) {
  out.PlayList(owner.GetSafeHwnd(), 120);
  EXPECT_EQ(out.GetState(), CMidiOutput::kPlaying);
  EXPECT_FALSE(out.IsThreadRunning());
  out.Stop();
  out.AddEvent(Note(0, 60));
  out.PlayList(owner.GetSafeHwnd(), 120);
  EXPECT_FALSE(out.IsThreadRunning());
  // The note stays queued and unsent, since no thread was started to take it.
  EXPECT_EQ(out.GetEvents().size(), 1u);
  EXPECT_TRUE(driver->Messages().empty());
}

TEST_F(OutputFixture, AnOwnerGoneAfterItsPlaybackGetsNothing) {
  auto gone = std::make_unique<LogWindow>();
  out.AddEvent(Note(0, 60, 1));
  out.AddEvent(Note(120, 62, 1));
  out.PlayList(gone->GetSafeHwnd(), 120);
  out.WaitForPlaybackEnd();
  gone.reset();
  qvx::DispatchPostedMessages();  // POS and DONE for a window that is gone
  out.Stop();                     // and the STOPPED that Stop sends
  EXPECT_EQ(out.GetOwner(), nullptr);
}

TEST_F(OutputFixture, PlayNoteSendsAtOnceAndLeavesNoOwner) {
  out.Open(owner.GetSafeHwnd());
  short note = 60;
  out.PlayNote(note, TRUE, 0);
  out.PlayNote(note, FALSE, 0);
  // The note-off goes out as a note-on with velocity 0, so its third byte is empty.
  EXPECT_EQ(driver->Messages(), (std::vector<DWORD>{kNoteOn60, 0x3C90}));
  EXPECT_EQ(out.GetOwner(), nullptr);
}

TEST_F(OutputFixture, APreviewDuringPlaybackLeavesThePlayingOwnerItsMessages) {
  Use(true);
  out.AddEvent(Note(0, 60));
  out.AddEvent(Note(240, 62));
  out.PlayList(owner.GetSafeHwnd(), 120);
  while (driver->Stamped().empty()) std::this_thread::yield();  // the thread has its start time
  short note = 70;
  out.PlayNote(note, TRUE, 0);
  EXPECT_EQ(out.GetOwner(), owner.GetSafeHwnd());
  // 240 ticks at 120 are exactly 1000 ms, which makes the second note due. Advancing before the
  // thread has taken its start time would leave that note in the future and the wait below without
  // an end.
  clock->Advance(1000);
  out.WaitForPlaybackEnd();
  qvx::DispatchPostedMessages();
  EXPECT_EQ(owner.Messages(), (std::vector<UINT>{WM_PLAYBACK_DONE}));
}

TEST_F(OutputFixture, ADeviceThatCannotOpenIsShownAndPlaysNothing) {
  // The result is set for device -1, the one Use() selects.
  driver->Capture().SetOpenResult(-1, MidiResult::DeviceError);
  CCapturingMessageBox boxes;
  out.AddEvent(Note(0, 60));
  out.AddEvent(Note(120, 62));
  out.PlayList(owner.GetSafeHwnd(), 120);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, MidiResultText(MidiResult::DeviceError));
  EXPECT_FALSE(out.IsThreadRunning());
  EXPECT_NE(out.GetState(), CMidiOutput::kPlaying);
}

}  // namespace
