#pragma once
// What the ALSA sequencer module (qvx_alsamidi.so, which links RtMidi) offers the program:
// the functions of alsa_ports.h. The module is loaded the first time a sequencer is there
// to be asked, so that start-up on a machine without one never maps RtMidi, ALSA and JACK.
#include <memory>

#include "platform/midi/midi_device.h"

struct AlsaModuleApi {
  int (*outputCount)();
  MidiResult (*outputCaps)(int index, MidiOutCaps& caps);
  MidiResult (*openOutput)(int index, std::unique_ptr<IMidiOutPort>& port);
  int (*inputCount)();
  MidiResult (*inputCaps)(int index, MidiInCaps& caps);
  MidiResult (*openInput)(int index, MidiInCallback callback, std::unique_ptr<IMidiInPort>& port);
};

// The module's one exported function; it is given the program's millisecond clock.
using AlsaModuleEntry = const AlsaModuleApi* (*)(DWORD (*clock)());
inline constexpr const char* kAlsaModuleEntry = "qvx_alsa_midi_api";
inline constexpr const char* kAlsaModuleName = "qvx_alsamidi.so";
