/*
 * Turns results into text and routes the free MIDI functions to the installed driver. MidiOutOpen
 * and the other shorthands fetch it from GetMidiDriver, which creates a CSystemMidiDriver when
 * none is set. That driver splits outputs by number: -1 becomes a lazy port in front of the
 * synthesizer, while other numbers and the inputs go to the ALSA functions. g_mutex guards the
 * driver pointer, not the calls made on the driver.
 */
#include "platform/midi/midi_device.h"

#include <mutex>

#include "platform/midi/alsa_ports.h"
#include "platform/midi/lazy_port.h"
#include "platform/midi/synthesizer.h"

// The switch has no default, so a compiler can warn when an enumerator lacks its text; the last
// return serves values outside the enum. New texts must fit the 128 characters promised to
// callers.
std::string MidiResultText(MidiResult result) {
  switch (result) {
    case MidiResult::Ok: return "The operation completed successfully.";
    case MidiResult::BadDeviceId: return "The MIDI device does not exist.";
    case MidiResult::NotSupported: return "The MIDI device does not support this function.";
    case MidiResult::NoSoundFont:
      return "The built-in synthesizer found no sound font. Install a GM sound font or set "
             "QVX20_SOUNDFONT to one.";
    case MidiResult::NoAudioOutput:
      return "The built-in synthesizer could not open any audio output. Set QVX20_AUDIO_DRIVER to a "
             "driver that works here.";
    case MidiResult::NoDriver: return "The MIDI system (ALSA sequencer) is not available.";
    case MidiResult::DeviceError: return "The MIDI device reported an error.";
  }
  return "Unknown MIDI error.";
}

namespace {

const char* const kSynthesizerName = "Built-in Synthesizer";

// The machine's devices: the built-in synthesizer as -1, the ALSA ports as 0..n.
class CSystemMidiDriver : public IMidiDriver {
public:
  int OutputCount() override { return AlsaOutputCount(); }
  MidiResult OutputCaps(int deviceId, MidiOutCaps& caps) override {
    // Fixed values, so listing devices does not start the synthesizer. leftRightVolume stays false
    // because the synthesizer has a single gain.
    if (deviceId == kMidiMapper) {
      caps = MidiOutCaps{};
      caps.name = kSynthesizerName;
      caps.volume = true;
      return MidiResult::Ok;
    }
    return AlsaOutputCaps(deviceId, caps);
  }
  MidiResult OpenOutput(int deviceId, std::unique_ptr<IMidiOutPort>& port) override {
    if (deviceId == kMidiMapper) {
      // The synthesizer and its audio driver start with the first note that sounds.
      port = MakeLazyPort([](MidiResult& result) -> std::unique_ptr<IMidiOutPort> {
        // Shared keeps ownership and the port holds a reference. When it gives null, the lazy port
        // stores the result and returns it for later sends.
        CSynthesizer* synth = CSynthesizer::Shared(result);
        return synth ? MakeSynthesizerPort(*synth) : nullptr;
      });
      // Ok means the lazy port exists, no more. A missing sound font or audio output shows in the
      // result of the first sounding message or of Prepare.
      return MidiResult::Ok;
    }
    return AlsaOpenOutput(deviceId, port);
  }
  int InputCount() override { return AlsaInputCount(); }
  MidiResult InputCaps(int deviceId, MidiInCaps& caps) override {
    return AlsaInputCaps(deviceId, caps);
  }
  MidiResult OpenInput(int deviceId, MidiInCallback callback,
                       std::unique_ptr<IMidiInPort>& port) override {
    return AlsaOpenInput(deviceId, std::move(callback), port);
  }
};

std::mutex g_mutex;
std::shared_ptr<IMidiDriver> g_driver;

}  // namespace

// Null removes the driver, and the next GetMidiDriver makes a new system one. Callers still
// holding the old pointer go on using the old driver.
void SetMidiDriver(std::shared_ptr<IMidiDriver> driver) {
  std::lock_guard lock(g_mutex);
  g_driver = std::move(driver);
}

std::shared_ptr<IMidiDriver> GetMidiDriver() {
  std::lock_guard lock(g_mutex);
  if (!g_driver) g_driver = std::make_shared<CSystemMidiDriver>();
  return g_driver;
}

// In these shorthands the temporary shared pointer lives until the call returns, so the driver
// survives the call even if another thread replaces it.
int MidiOutCount() { return GetMidiDriver()->OutputCount(); }
MidiResult MidiOutGetCaps(int deviceId, MidiOutCaps& caps) {
  return GetMidiDriver()->OutputCaps(deviceId, caps);
}
MidiResult MidiOutOpen(int deviceId, std::unique_ptr<IMidiOutPort>& port) {
  return GetMidiDriver()->OpenOutput(deviceId, port);
}
int MidiInCount() { return GetMidiDriver()->InputCount(); }
MidiResult MidiInGetCaps(int deviceId, MidiInCaps& caps) {
  return GetMidiDriver()->InputCaps(deviceId, caps);
}
MidiResult MidiInOpen(int deviceId, MidiInCallback callback, std::unique_ptr<IMidiInPort>& port) {
  return GetMidiDriver()->OpenInput(deviceId, std::move(callback), port);
}
