#pragma once
// An output port that opens the device behind it only when a message must sound (a note
// on). Until then it keeps what the channels were set to (programs, controllers, pitch
// bend, channel pressure) and the volume, and hands them over when the device opens.
// Opening a port that nobody plays is then free: no synthesizer, no audio driver.
#include <functional>
#include <memory>

#include "platform/midi/midi_device.h"

using PortOpener = std::function<std::unique_ptr<IMidiOutPort>(MidiResult& result)>;

// A failed open is reported by every later send (the opener is not asked again).
std::unique_ptr<IMidiOutPort> MakeLazyPort(PortOpener open);
