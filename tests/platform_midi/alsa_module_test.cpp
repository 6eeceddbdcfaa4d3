// The ALSA sequencer module loads on its own (RtMidi and ALSA resolved) and answers as the
// program's driver does.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include "platform/core/clock.h"
#include "platform/midi/alsa_module.h"
#include "platform/midi/alsa_ports.h"

TEST(AlsaModule, LoadsWithEveryFunctionAndAnswersAsTheProgramDoes) {
  // RTLD_NOW resolves the undefined functions at load, so a missing one fails here with dlerror's
  // text and not at its first call. RTLD_LOCAL keeps the module's symbols from resolving those of
  // libraries loaded later.
  void* module = dlopen(QVX_ALSA_MIDI_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto entry = reinterpret_cast<AlsaModuleEntry>(dlsym(module, kAlsaModuleEntry));
  ASSERT_NE(entry, nullptr);
  const AlsaModuleApi* api = entry(&timeGetTime);
  ASSERT_NE(api, nullptr);
  for (auto f : {reinterpret_cast<void*>(api->outputCount), reinterpret_cast<void*>(api->outputCaps),
                 reinterpret_cast<void*>(api->openOutput), reinterpret_cast<void*>(api->inputCount),
                 reinterpret_cast<void*>(api->inputCaps), reinterpret_cast<void*>(api->openInput)})
    EXPECT_NE(f, nullptr);

  // The expected values come from the same functions linked into the test, since the number of
  // ports depends on the machine.
  EXPECT_EQ(api->outputCount(), AlsaOutputCount());
  EXPECT_EQ(api->inputCount(), AlsaInputCount());
  MidiOutCaps out;
  MidiInCaps in;
  // The count is one past the last index and -1 lies below the first, so both sides are asked
  // about ports outside the range.
  EXPECT_EQ(api->outputCaps(AlsaOutputCount(), out), AlsaOutputCaps(AlsaOutputCount(), out));
  EXPECT_EQ(api->inputCaps(-1, in), AlsaInputCaps(-1, in));
  // With an accessible sequencer the test ends here as passed, because the fixed zeros and
  // NoDriver results below hold only without one.
  if (access("/dev/snd/seq", R_OK | W_OK) == 0) return;
  // Without a sequencer there is no ALSA at all, and nothing opens.
  EXPECT_EQ(api->outputCount(), 0);
  EXPECT_EQ(api->inputCount(), 0);
  EXPECT_EQ(api->outputCaps(0, out), MidiResult::NoDriver);
  std::unique_ptr<IMidiOutPort> outPort;
  std::unique_ptr<IMidiInPort> inPort;
  EXPECT_EQ(api->openOutput(0, outPort), MidiResult::NoDriver);
  EXPECT_EQ(api->openInput(0, [](DWORD, DWORD) {}, inPort), MidiResult::NoDriver);
  EXPECT_EQ(AlsaOpenOutput(0, outPort), MidiResult::NoDriver);
  EXPECT_EQ(AlsaOpenInput(0, [](DWORD, DWORD) {}, inPort), MidiResult::NoDriver);
  EXPECT_FALSE(outPort);
  EXPECT_FALSE(inPort);
}
