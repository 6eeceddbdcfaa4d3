// A song played to a port of the machine's ALSA sequencer and read back from it. Machines
// without a sequencer (or without its "Midi Through" port) skip the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <unistd.h>

#include "midi/midi_output.h"
#include "midi/midi_output_player.h"
#include "midi/qvx_midi.h"
#include "midi/system_midi_device.h"
#include "model/document.h"
#include "model/note.h"
#include "model/tab_track.h"
#include "platform/core/clock.h"
#include "platform/core/profile.h"
#include "platform/midi/midi_device.h"

namespace {
// Gives the index of the first port with "Through" in its name, or -1 if none has it.
int FindPort(int count, const std::function<std::string(int)>& name) {
  for (int i = 0; i < count; ++i)
    if (name(i).find("Through") != std::string::npos) return i;
  return -1;
}
}  // namespace

TEST(AlsaRoute, ASongPlayedToASequencerPortComesBackWithItsNotes) {
  SetMidiDriver(nullptr);
  const int out = FindPort(MidiOutCount(), [](int i) { MidiOutCaps c; MidiOutGetCaps(i, c); return c.name; });
  const int in = FindPort(MidiInCount(), [](int i) { MidiInCaps c; MidiInGetCaps(i, c); return c.name; });
  // Skipping here, before the profile path is set, leaves nothing to clean up.
  if (access("/dev/snd/seq", R_OK | W_OK) != 0 || out < 0 || in < 0)
    GTEST_SKIP() << "no ALSA sequencer with a through port on this machine";

  const auto profile = std::filesystem::temp_directory_path() / ("qvx-alsa-" + std::to_string(::getpid()) + ".ini");
  SetProfilePath(profile.string());
  // Taken around received because the input's callback may run on another thread.
  std::mutex lock;
  std::vector<DWORD> received;
  std::unique_ptr<IMidiInPort> input;
  // The mask keeps status bytes 0x80 to 0x9F, the note-offs and note-ons of the 16 channels; a
  // controller such as 0xB0 masks to 0xA0 and is dropped.
  ASSERT_EQ(MidiInOpen(in, [&](DWORD m, DWORD) { std::lock_guard g(lock); if ((m & 0xE0) == 0x80) received.push_back(m); }, input),
            MidiResult::Ok);
  ASSERT_EQ(input->Start(), MidiResult::Ok);

  CQVX20Doc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  doc.SetTempo(240.0f);
  auto* track = dynamic_cast<CTabTrack*>(doc.GetTrack(0));
  for (int i = 0; i < 4; ++i) {
    auto e = std::make_unique<CEvent2>();
    // Four notes end to end, at ticks 0, 120, 240 and 360 with keys 64 to 67.
    e->SetStartTick(static_cast<std::uint32_t>(i * 120));
    e->SetDuration(120);
    CNote2 n(0);
    n.SetMidiNoteRaw(64 + i);
    // 20 ticks short of the event, so a note ends before the next one starts.
    n.SetDuration(100);
    n.SetVelocity(90);
    e->AddNote(n);
    track->InsertEvent(0, std::move(e));
  }
  doc.RebuildBarEventIndex(-1);
  CQVXMidi midi;
  midi.SetDocument(&doc);
  midi.CompileSong(0, static_cast<int>(CompileMode::NotesOnly), false, nullptr);
  std::vector<DWORD> expected;
  // Messages are compared in the order they arrive, so the expected ones must be in played order.
  midi.GetCollection().Sort(false);
  for (const MidiEvent& r : midi.GetCollection().GetMainList())
    if ((r.Status() & 0xE0) == 0x80) expected.push_back(r.message);

  UseSystemMidiDevices();
  CMidiOutput output;
  output.SetDevice(out);
  ASSERT_TRUE(output.Open());
  CMidiOutputPlayer player(output);
  midi.Play(player, 0);
  // Unsigned subtraction keeps the 10 second limit right even if the clock wraps meanwhile.
  const DWORD start = timeGetTime();
  while (output.IsPlaying() && timeGetTime() - start < 10000) Sleep(10);
  // Gives the last messages time to come back through the sequencer before the input stops.
  Sleep(200);
  output.Stop();
  input->Stop();
  CMidiOutput::SetDeviceFactory(nullptr);
  SetProfilePath("");
  std::filesystem::remove(profile);
  std::lock_guard g(lock);
  // Note-offs may arrive as velocity-0 note-ons: compare keys and velocities of the note-ons.
  auto ons = [](const std::vector<DWORD>& v) {
    std::vector<DWORD> out;
    for (DWORD m : v)
      if ((m & 0xF0) == 0x90 && (m >> 16) != 0) out.push_back(m);
    return out;
  };
  EXPECT_EQ(ons(received), ons(expected));
  // Note-offs are checked by number alone, in whichever form they arrive.
  EXPECT_EQ(received.size(), expected.size());
}
