/*
 * Exercises the default driver through the global MIDI functions, without assuming which ports the
 * machine has.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/midi/midi_device.h"

// The machine's own devices, as on a machine without sound hardware or MIDI ports.
TEST(SystemMidiDriver, MapperIsTheBuiltInSynthesizerAndMissingPortsAreErrors) {
  // Set before the synthesizer is opened, so that it needs no sound hardware.
  setenv("QVX20_AUDIO_DRIVER", "none", 1);
  SetMidiDriver(nullptr);

  MidiOutCaps caps;
  ASSERT_EQ(MidiOutGetCaps(kMidiMapper, caps), MidiResult::Ok);
  EXPECT_FALSE(caps.name.empty());
  EXPECT_TRUE(caps.volume);
  std::unique_ptr<IMidiOutPort> synth;
  ASSERT_EQ(MidiOutOpen(kMidiMapper, synth), MidiResult::Ok);
  EXPECT_EQ(synth->SendShort(0x643C90), MidiResult::Ok);
  EXPECT_EQ(synth->SetVolume(0xFFFF), MidiResult::Ok);
  EXPECT_EQ(synth->Reset(), MidiResult::Ok);
  std::unique_ptr<IMidiOutPort> second;  // the program's outputs share it
  EXPECT_EQ(MidiOutOpen(kMidiMapper, second), MidiResult::Ok);

  // Ids count from zero, so the count itself is the first id that does not exist, however many
  // ports there are.
  const int outputs = MidiOutCount();
  std::unique_ptr<IMidiOutPort> port;
  EXPECT_NE(MidiOutOpen(outputs, port), MidiResult::Ok);
  EXPECT_NE(MidiOutOpen(-2, port), MidiResult::Ok);
  EXPECT_NE(MidiOutGetCaps(outputs, caps), MidiResult::Ok);
  EXPECT_EQ(port, nullptr);

  const int inputs = MidiInCount();
  std::unique_ptr<IMidiInPort> in;
  MidiInCaps inCaps;
  EXPECT_NE(MidiInGetCaps(inputs, inCaps), MidiResult::Ok);
  EXPECT_NE(MidiInOpen(inputs, [](DWORD, DWORD) {}, in), MidiResult::Ok);
  // The mapper id stands for an output only; as an input it must fail and leave the pointer null.
  EXPECT_NE(MidiInOpen(kMidiMapper, [](DWORD, DWORD) {}, in), MidiResult::Ok);
  EXPECT_EQ(in, nullptr);
}
