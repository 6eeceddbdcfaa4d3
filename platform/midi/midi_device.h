#pragma once
// MIDI output and input devices. Device -1 is the built-in synthesizer; devices 0..n are
// the ALSA sequencer ports. Every call reports a result; a device that cannot be opened
// gives an error result, never an exception. Closing a device is destroying its port.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/types.h"

enum class MidiResult {
  Ok,
  BadDeviceId,      // no such device
  NotSupported,     // e.g. volume on a port without it
  NoSoundFont,      // the built-in synthesizer found no sound font
  NoAudioOutput,    // the built-in synthesizer could open no audio driver
  NoDriver,         // the MIDI system is not available
  DeviceError,      // the device refused the request
};

// The user's text for a result (at most 128 characters).
std::string MidiResultText(MidiResult result);

constexpr int kMidiMapper = -1;

struct MidiOutCaps {
  std::string name;
  WORD manufacturerId = 0;
  WORD productId = 0;
  DWORD driverVersion = 0;
  bool volume = false;           // SetVolume works
  bool leftRightVolume = false;  // and honours left and right apart
};

struct MidiInCaps {
  std::string name;
  WORD manufacturerId = 0;
  WORD productId = 0;
  DWORD driverVersion = 0;
};

// An open output. Safe to call from several threads at once.
class IMidiOutPort {
public:
  virtual ~IMidiOutPort() = default;
  // A packed short message (status | data 1 << 8 | data 2 << 16). What no short message
  // can carry (system exclusive, system reset, a data byte as status) is dropped.
  virtual MidiResult SendShort(DWORD message) = 0;
  // Every sounding note off on every channel, sustain released; the device stays open.
  virtual MidiResult Reset() = 0;
  // left | right << 16, each 0 (silent) to 0xFFFF (full).
  virtual MidiResult SetVolume(DWORD volume) = 0;
  // Makes the port ready to sound now (a port that opens its device late opens it).
  virtual MidiResult Prepare() { return MidiResult::Ok; }
};

// Receives each incoming short message (packed as above) and its time in milliseconds
// since Start, on a thread of the MIDI system.
using MidiInCallback = std::function<void(DWORD message, DWORD timeMs)>;

// An open input; it delivers between Start and Stop.
class IMidiInPort {
public:
  virtual ~IMidiInPort() = default;
  virtual MidiResult Start() = 0;
  virtual MidiResult Stop() = 0;
};

// The devices of the machine (or of a test). All members may be called from any thread.
class IMidiDriver {
public:
  virtual ~IMidiDriver() = default;
  virtual int OutputCount() = 0;
  virtual MidiResult OutputCaps(int deviceId, MidiOutCaps& caps) = 0;
  virtual MidiResult OpenOutput(int deviceId, std::unique_ptr<IMidiOutPort>& port) = 0;
  virtual int InputCount() = 0;
  virtual MidiResult InputCaps(int deviceId, MidiInCaps& caps) = 0;
  virtual MidiResult OpenInput(int deviceId, MidiInCallback callback,
                               std::unique_ptr<IMidiInPort>& port) = 0;
};

// The driver every caller goes through; none set: the machine's own devices.
void SetMidiDriver(std::shared_ptr<IMidiDriver> driver);
std::shared_ptr<IMidiDriver> GetMidiDriver();

// Shorthands over GetMidiDriver().
int MidiOutCount();
MidiResult MidiOutGetCaps(int deviceId, MidiOutCaps& caps);
MidiResult MidiOutOpen(int deviceId, std::unique_ptr<IMidiOutPort>& port);
int MidiInCount();
MidiResult MidiInGetCaps(int deviceId, MidiInCaps& caps);
MidiResult MidiInOpen(int deviceId, MidiInCallback callback, std::unique_ptr<IMidiInPort>& port);
