#pragma once
#include <atomic>
// The outputs' device over the machine's MIDI driver: device -1 the built-in synthesizer,
// 0..n the MIDI ports (tests install a capture driver with SetMidiDriver).
#include <memory>

#include "midi/midi_output.h"
#include "platform/midi/midi_device.h"

class CSystemMidiOutDevice : public IMidiOutDevice {
public:
  bool Open(int deviceId) override;
  void Close() override { m_port.reset(); }
  void SendShort(DWORD message) override;
  void Reset() override;
  bool GetCaps(int deviceId, MidiOutCaps& caps) override;
  // left | right << 16; the device's capabilities say whether it applies.
  void SetVolume(DWORD volume) override;
  bool Prepare() override;
  std::string LastError() const override;
  // The result of the last Open, SendShort, Reset or SetVolume; MidiResultText gives its text.
  MidiResult LastResult() const { return m_last.load(); }

private:
  std::unique_ptr<IMidiOutPort> m_port;
  // Playback threads send beside the user-interface thread.
  std::atomic<MidiResult> m_last{MidiResult::Ok};
};

// Makes every CMidiOutput opened from now on play through CSystemMidiOutDevice.
void UseSystemMidiDevices();
