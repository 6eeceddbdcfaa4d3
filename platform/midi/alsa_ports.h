#pragma once
// The ALSA sequencer's MIDI ports, numbered 0..n in the order the sequencer lists them.
#include <memory>

#include "platform/midi/midi_device.h"

int AlsaOutputCount();
MidiResult AlsaOutputCaps(int index, MidiOutCaps& caps);
MidiResult AlsaOpenOutput(int index, std::unique_ptr<IMidiOutPort>& port);
int AlsaInputCount();
MidiResult AlsaInputCaps(int index, MidiInCaps& caps);
MidiResult AlsaOpenInput(int index, MidiInCallback callback, std::unique_ptr<IMidiInPort>& port);
