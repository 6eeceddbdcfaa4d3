/*
 * Passes the output's device calls on to one driver port and keeps the outcome in m_last, from
 * which LastError makes its text. While no port is open, the sending calls record DeviceError
 * instead.
 */
#include "midi/system_midi_device.h"

bool CSystemMidiOutDevice::Open(int deviceId) {
  m_port.reset();
  m_last = MidiOutOpen(deviceId, m_port);
  if (m_last != MidiResult::Ok) m_port.reset();
  return m_port != nullptr;
}

void CSystemMidiOutDevice::SendShort(DWORD message) {
  m_last = m_port ? m_port->SendShort(message) : MidiResult::DeviceError;
}

void CSystemMidiOutDevice::Reset() {
  m_last = m_port ? m_port->Reset() : MidiResult::DeviceError;
}

// Asks by device number, so it needs no open port and leaves m_last as it was.
bool CSystemMidiOutDevice::GetCaps(int deviceId, MidiOutCaps& caps) {
  return MidiOutGetCaps(deviceId, caps) == MidiResult::Ok;
}

void CSystemMidiOutDevice::SetVolume(DWORD volume) {
  m_last = m_port ? m_port->SetVolume(volume) : MidiResult::DeviceError;
}

bool CSystemMidiOutDevice::Prepare() {
  m_last = m_port ? m_port->Prepare() : MidiResult::DeviceError;
  return m_last == MidiResult::Ok;
}

std::string CSystemMidiOutDevice::LastError() const {
  // A single load, so the test and the text agree even if a playback thread stores a new result in
  // between.
  const MidiResult last = m_last.load();
  return last == MidiResult::Ok ? std::string() : MidiResultText(last);
}

void UseSystemMidiDevices() {
  CMidiOutput::SetDeviceFactory([](int) { return std::make_unique<CSystemMidiOutDevice>(); });
}
