#pragma once
// A MIDI driver for tests: its outputs record every call with its time, its inputs deliver
// what the test feeds them. Install it with SetMidiDriver.
#include <memory>
#include <string>
#include <vector>

#include "platform/midi/midi_device.h"

struct CapturedMidi {
  enum class Kind { Open, Short, Reset, Volume, Close };
  int deviceId = 0;
  Kind kind = Kind::Short;
  DWORD value = 0;   // the message of Short, the volume of Volume
  DWORD timeMs = 0;  // timeGetTime when it arrived
};

class CCaptureMidiDriver : public IMidiDriver {
public:
  // Output -1 always exists; outputs and inputs are devices 0..n.
  explicit CCaptureMidiDriver(std::vector<MidiOutCaps> outputs = {},
                              std::vector<MidiInCaps> inputs = {});
  ~CCaptureMidiDriver() override;

  // From now on, opening (or reading the capabilities of) the device gives result.
  void SetOpenResult(int deviceId, MidiResult result);
  void SetCapsResult(int deviceId, MidiResult result);

  std::vector<CapturedMidi> Events() const;
  // The short messages alone, in order.
  std::vector<DWORD> Messages() const;
  void Clear();
  int OpenOutputs() const;

  // Delivers a message to every started input of the device, on the calling thread;
  // returns how many received it.
  int Feed(int deviceId, DWORD message, DWORD timeMs);

  int OutputCount() override;
  MidiResult OutputCaps(int deviceId, MidiOutCaps& caps) override;
  MidiResult OpenOutput(int deviceId, std::unique_ptr<IMidiOutPort>& port) override;
  int InputCount() override;
  MidiResult InputCaps(int deviceId, MidiInCaps& caps) override;
  MidiResult OpenInput(int deviceId, MidiInCallback callback,
                       std::unique_ptr<IMidiInPort>& port) override;

  struct State;

private:
  std::shared_ptr<State> m_state;
};
