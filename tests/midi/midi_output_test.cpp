#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "midi/midi_output.h"
#include "midi/system_midi_device.h"
#include "platform/core/clock.h"
#include "platform/core/msgbox.h"
#include "platform/midi/capture_driver.h"

namespace {
struct Posted {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class Owner : public CMessageTarget {
public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    posted.push_back({message, wParam, lParam});
    return 0;
  }
  int Count(UINT message) const {
    int n = 0;
    for (const Posted& p : posted) n += p.message == message ? 1 : 0;
    return n;
  }
  std::vector<Posted> posted;
};

MidiEvent Record(std::int32_t tick, DWORD message, DWORD position = 0, std::uint64_t note = 0) {
  MidiEvent r;
  r.tick = tick;
  r.message = message;
  r.position = position;
  r.sourceNote = note;
  return r;
}

MidiEvent Tempo(std::int32_t tick, DWORD microseconds) { return MidiEvent::Tempo(static_cast<std::int32_t>(microseconds), tick); }

// Fills the deltas of a list given in tick order.
MidiEventList Timed(MidiEventList list) {
  CQVXMidiCollection::SortAndComputeDeltas(list);
  return list;
}

// Pumps posted messages until done() holds (a guard against a hang, not a timing check).
bool PumpUntil(const std::function<bool()>& done) {
  DWORD start = timeGetTime();
  while (!done()) {
    if (timeGetTime() - start > 20000) return false;
    qvx::DispatchPostedMessages();
    Sleep(1);
  }
  qvx::DispatchPostedMessages();
  return true;
}

class MidiOutputTest : public ::testing::Test {
protected:
  void SetUp() override {
    MidiOutCaps volume;
    volume.volume = true;
    MidiOutCaps leftRight = volume;
    leftRight.leftRightVolume = true;
    driver = std::make_shared<CCaptureMidiDriver>(std::vector<MidiOutCaps>{volume, leftRight});
    SetMidiDriver(driver);
    UseSystemMidiDevices();
    out.SetOwner(owner.GetSafeHwnd());
  }
  void TearDown() override {
    out.Stop();
    CMidiOutput::SetDeviceFactory(nullptr);
    SetMidiDriver(nullptr);
  }
  std::vector<DWORD> Kinds(CapturedMidi::Kind kind) const {
    std::vector<DWORD> values;
    for (const CapturedMidi& e : driver->Events())
      if (e.kind == kind) values.push_back(e.value);
    return values;
  }

  CCapturingMessageBox boxes;
  std::shared_ptr<CCaptureMidiDriver> driver;
  Owner owner;
  CMidiOutput out;
  CQVXMidiCollection song;
};
}  // namespace

TEST_F(MidiOutputTest, DeviceChoiceVolumeAndOpenErrors) {
  out.SetDevice(1);  // separate left and right volume
  EXPECT_TRUE(out.SupportsLeftRightVolume());
  ASSERT_TRUE(out.Open());
  EXPECT_TRUE(out.Open());  // already open: nothing happens
  EXPECT_EQ(Kinds(CapturedMidi::Kind::Volume), (std::vector<DWORD>{0xFFFFFFFF}));
  out.Close();
  out.SetDevice(0);  // one volume for both sides
  ASSERT_TRUE(out.Open());
  EXPECT_EQ(Kinds(CapturedMidi::Kind::Volume), (std::vector<DWORD>{0xFFFFFFFF, 0xFFFF}));
  EXPECT_EQ(out.IsDeviceOpen(), 0);
  EXPECT_NE(qvx::CreateObjectByName("CMidiOutput"), nullptr);

  // Capabilities that cannot be read close the output without a message.
  driver->SetCapsResult(0, MidiResult::DeviceError);
  out.SetDevice(0);
  EXPECT_FALSE(out.IsOpen());
  EXPECT_TRUE(boxes.shown.empty());

  // A failed open shows the system's text and leaves the output closed.
  driver->SetOpenResult(1, MidiResult::DeviceError);
  out.SetDevice(1);
  EXPECT_FALSE(out.Open());
  EXPECT_FALSE(out.IsOpen());
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, MidiResultText(MidiResult::DeviceError));
  EXPECT_FALSE(out.Send());
}

TEST_F(MidiOutputTest, SingleMessagesAndActionCodes) {
  out.DoAction(CMidiOutput::kOpen);
  ASSERT_TRUE(out.IsOpen());
  out.SetStatus(0x190).SetData1(0x13C).SetData2(100);  // low bytes only
  out.DoAction(CMidiOutput::kSend);
  for (short code : {0, 3, 8, 9, 42}) out.DoAction(code);  // nothing
  EXPECT_TRUE(out.IsOpen());
  EXPECT_TRUE(out.GetList().empty());
  out.DoAction(CMidiOutput::kAddCurrent);
  ASSERT_EQ(out.GetList().size(), 1u);
  EXPECT_EQ(out.GetList()[0].tick, 0);
  EXPECT_EQ(out.GetList()[0].position, 0u);
  out.DoAction(CMidiOutput::kPlayList);
  ASSERT_TRUE(PumpUntil([&] { return !out.IsPlaying(); }));
  EXPECT_EQ(driver->Messages(), (std::vector<DWORD>{0x643C90, 0x643C90}));
  out.DoAction(CMidiOutput::kStop);
  EXPECT_FALSE(out.IsOpen());
  EXPECT_TRUE(out.GetList().empty());
}

TEST_F(MidiOutputTest, SongPlaysCountInEventsAndPositionsThenReportsTheEnd) {
  song.m_tempo = 12000;
  song.m_countIn = 3;
  song.m_clickNote = 42;
  song.GetMainList() = Timed({Record(0, 0x643C90, 0x81, 7), Record(120, 0, 0x05), Tempo(120, 6000),
                       Record(240, 0x3C90, 0x01, 7), Record(360, 0x3E90)});
  ASSERT_TRUE(out.Open());
  out.PlayCollection(song);
  EXPECT_EQ(song.m_window, owner.GetSafeHwnd());
  ASSERT_TRUE(PumpUntil([&] { return owner.Count(WM_PLAYBACK_DONE) == 1; }));
  // Clicks on the percussion channel, 127 then 100, each followed by its note-off.
  EXPECT_EQ(driver->Messages(), (std::vector<DWORD>{0x7F2A99, 0x2A99, 0x642A99, 0x2A99, 0x642A99, 0x2A99,
                                                    0x643C90, 0x3C90, 0x3E90}));
  // The silent marker posts its position; the serial of the note, never a pointer.
  ASSERT_EQ(owner.posted.size(), 4u);
  EXPECT_EQ(owner.posted[0].wParam, 0x81u);
  EXPECT_EQ(owner.posted[0].lParam, 7);
  EXPECT_EQ(owner.posted[1].wParam, 0x05u);
  EXPECT_EQ(owner.posted[2].wParam, 0x01u);
  EXPECT_EQ(owner.posted[3].message, WM_PLAYBACK_DONE);
  out.Stop();
  EXPECT_FALSE(out.IsOpen());
  // The context stays current: speed still reaches it.
  out.SetSpeed(100);
  EXPECT_FLOAT_EQ(song.m_speedFactor.load(), 2.0f);
  out.SetSpeed(-50);
  EXPECT_FLOAT_EQ(song.m_speedFactor.load(), 0.5f);
}

TEST_F(MidiOutputTest, SongsThatEndWithoutTheEndMessage) {
  song.m_tempo = 12000;
  ASSERT_TRUE(out.Open());
  // A start index past the end: the count-in plays, then the thread ends silently.
  song.m_countIn = 1;
  song.GetMainList() = Timed({Record(0, 0x643C90)});
  song.m_startIndex = 1;
  out.PlayCollection(song);
  ASSERT_TRUE(PumpUntil([&] { return !out.IsPlaying(); }));
  EXPECT_EQ(driver->Messages(), (std::vector<DWORD>{0x7F2599, 0x2599}));
  // A list that ends with a tempo record.
  driver->Clear();
  song.m_countIn = 0;
  song.m_startIndex = 0;
  song.GetMainList() = Timed({Record(0, 0x643C90), Tempo(10, 500000)});
  out.PlayCollection(song);
  ASSERT_TRUE(PumpUntil([&] { return !out.IsPlaying(); }));
  EXPECT_EQ(driver->Messages(), (std::vector<DWORD>{0x643C90}));
  EXPECT_EQ(owner.Count(WM_PLAYBACK_DONE), 0);
}

TEST_F(MidiOutputTest, EndlessLoopRunsUntilStopAndSendsNoEndMessage) {
  song.m_tempo = 12000;
  song.SetMode(-1);
  song.GetMainList() = Timed({Record(0, 0x111190)});  // mode plays the second list
  song.GetSecondList() = Timed({Record(0, 0x643C90, 0x81), Record(50, 0x3C90)});
  ASSERT_TRUE(out.Open());
  out.PlayCollection(song);
  ASSERT_TRUE(PumpUntil([&] { return driver->Messages().size() >= 6; }));
  out.Stop();
  EXPECT_FALSE(out.IsPlaying());
  EXPECT_EQ(song.m_stop.load(), 0);  // the thread cleared the flag it honoured
  std::vector<DWORD> sent = driver->Messages();
  for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i], i % 2 ? 0x3C90u : 0x643C90u);
  qvx::DispatchPostedMessages();
  EXPECT_EQ(owner.Count(WM_PLAYBACK_DONE), 0);
  EXPECT_GE(owner.Count(WM_PLAYBACK_POS), 3);

  // A loop that takes no time still ends on a stop request.
  song.GetSecondList() = Timed({Record(0, 0, 0x81)});
  ASSERT_TRUE(out.Open());
  out.PlayCollection(song);
  out.Stop();
  EXPECT_FALSE(out.IsPlaying());
}

TEST_F(MidiOutputTest, StopEndsASongThatWaitsAndAForgottenContextIsLeftAlone) {
  song.m_tempo = 500000;
  song.GetMainList() = Timed({Record(0, 0x643C90), Record(1000000, 0x3C90)});
  ASSERT_TRUE(out.Open());
  out.PlayCollection(song);
  ASSERT_TRUE(PumpUntil([&] { return driver->Messages().size() == 1; }));
  out.Stop();
  EXPECT_FALSE(out.IsPlaying());
  EXPECT_FALSE(out.IsOpen());
  {
    CQVXMidiCollection gone;
    gone.GetMainList() = song.GetMainList();
    out.Open();
    out.PlayCollection(gone);
    out.ForgetContext(&gone);
  }
  EXPECT_EQ(out.GetCurrentContext(), nullptr);
  EXPECT_FALSE(out.IsPlaying());
  out.SetSpeed(20);  // reaches no freed context
}

TEST_F(MidiOutputTest, ListThreadPlaysSortedOwnListAndEmptiesIt) {
  out.AddEvent(NotePreviewEvent{0x3C90, 2, 0x01, 9});
  out.AddEvent(NotePreviewEvent{0x643C90, 0, 0x81, 9});
  out.AddEvent(NotePreviewEvent{0, 1, 0, 0});  // a silent marker: nothing sent
  out.SetSpeed(100);                            // does not apply to lists
  out.PlayList();
  EXPECT_TRUE(out.GetList().empty());
  ASSERT_TRUE(PumpUntil([&] { return !out.IsPlaying(); }));
  EXPECT_EQ(driver->Messages(), (std::vector<DWORD>{0x643C90, 0x3C90}));
  EXPECT_TRUE(owner.posted.empty());  // lists post nothing

  // What is added while a list plays waits for the next PlayList, which ends the first.
  driver->Clear();
  out.AddEvent((Record(0, 0x643C90)));
  out.AddEvent((Record(100, 0x3C90)));
  out.PlayList();
  ASSERT_TRUE(PumpUntil([&] { return driver->Messages().size() == 1; }));
  out.AddEvent((Record(0, 0x643E90)));
  EXPECT_EQ(out.GetList().size(), 1u);
  // Stop ends the waiting list at once; closing the device silences the note.
  out.Stop();
  EXPECT_EQ(driver->Messages(), (std::vector<DWORD>{0x643C90}));
  EXPECT_FALSE(Kinds(CapturedMidi::Kind::Reset).empty() && Kinds(CapturedMidi::Kind::Close).empty());
}

TEST_F(MidiOutputTest, ListKeptWhenTheDeviceCannotOpen) {
  driver->SetOpenResult(-1, MidiResult::NoSoundFont);
  out.AddEvent(NotePreviewEvent{0x643C90, 0, 0x81, 9});
  out.PlayList();
  EXPECT_FALSE(out.IsPlaying());
  EXPECT_EQ(out.GetList().size(), 1u);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, MidiResultText(MidiResult::NoSoundFont));
}

TEST(MidiOutput, ARefusedMessageIsShownOnlyOnTheUserInterfacePaths) {
  struct Refusing : CNullMidiOutDevice {
    void SendShort(DWORD) override { error = "The device refused."; }
    std::string LastError() const override { return error; }
    std::string error;
  };
  CMidiOutput::SetDeviceFactory([](int) { return std::make_unique<Refusing>(); });
  CCapturingMessageBox boxes;
  CMidiOutput out;
  ASSERT_TRUE(out.Open());
  EXPECT_FALSE(out.SendShortMessage(0x643C90));  // the metronome's thread: no box
  EXPECT_TRUE(boxes.shown.empty());
  out.SetStatus(0x90).SetData1(60).SetData2(100);
  EXPECT_FALSE(out.Send());
  static_cast<IShortMessageOut&>(out).SendShortMessage(0xC0, 27, 0);
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].text, "The device refused.");
  EXPECT_TRUE(out.IsOpen());  // nothing else changes
  CMidiOutput::SetDeviceFactory(nullptr);
}

// A device that starts late fails when the first list is to sound: the list waits and the
// device's own message is shown.
TEST(MidiOutput, ADeviceThatCannotStartSoundingIsReportedBeforeAListPlays) {
  struct LateFailing : CNullMidiOutDevice {
    bool Prepare() override {
      ++prepares;
      return false;
    }
    std::string LastError() const override { return prepares ? "No sound font." : ""; }
    int prepares = 0;
  };
  CMidiOutput::SetDeviceFactory([](int) { return std::make_unique<LateFailing>(); });
  CCapturingMessageBox boxes;
  CMidiOutput out;
  ASSERT_TRUE(out.Open());  // opening stays cheap and succeeds
  EXPECT_TRUE(boxes.shown.empty());
  out.AddEvent(NotePreviewEvent{0x643C90, 0, 0x81, 9});
  out.PlayList();
  EXPECT_FALSE(out.IsPlaying());
  EXPECT_EQ(out.GetList().size(), 1u);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "No sound font.");
  CMidiOutput::SetDeviceFactory(nullptr);
}

// A device that cannot sound at all (the built-in synthesizer without an audio output):
// playing a song shows its message once, the song still runs its clock and posts every
// position for the screen's cursor, and its sends show nothing more until it is opened
// again.
TEST(MidiOutput, ADeviceThatCannotSoundSaysSoOnceAndTheSongStillRuns) {
  struct Mute : CNullMidiOutDevice {
    void SendShort(DWORD) override { ++sends; }
    bool Prepare() override { return false; }
    std::string LastError() const override { return MidiResultText(MidiResult::NoAudioOutput); }
    int sends = 0;
  };
  CMidiOutput::SetDeviceFactory([](int) { return std::make_unique<Mute>(); });
  CCapturingMessageBox boxes;
  Owner owner;
  CMidiOutput out;
  out.SetOwner(owner.GetSafeHwnd());
  CQVXMidiCollection song;
  song.m_tempo = 12000;
  song.GetMainList() = Timed({Record(0, 0x643C90, 0x81, 7), Record(120, 0x3C90, 0x01, 7), Record(240, 0x3E90, 0x02)});
  for (int play = 0; play < 2; ++play) {
    SCOPED_TRACE(play);
    ASSERT_TRUE(out.Open());
    static_cast<IShortMessageOut&>(out).SendShortMessage(0xC0, 27, 0);  // a track's set-up
    out.PlayCollection(song);
    ASSERT_TRUE(PumpUntil([&] { return owner.Count(WM_PLAYBACK_DONE) == play + 1; }));
    out.SetStatus(0x90).SetData1(60).SetData2(100);
    EXPECT_FALSE(out.Send());  // a note preview while it stays open
    ASSERT_EQ(boxes.shown.size(), static_cast<std::size_t>(play + 1));
    EXPECT_EQ(boxes.shown.back().text, MidiResultText(MidiResult::NoAudioOutput));
    out.Stop();  // closes it; the next play opens it again
  }
  // The three positions of each play reached the window.
  EXPECT_EQ(owner.Count(WM_PLAYBACK_POS), 6);
  CMidiOutput::SetDeviceFactory(nullptr);
}
