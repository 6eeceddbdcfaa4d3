#include "midi/midi_output.h"

namespace {
CMidiOutput::DeviceFactory& Factory() {
  static CMidiOutput::DeviceFactory f;
  return f;
}
}  // namespace

void CMidiOutput::SetDeviceFactory(DeviceFactory factory) { Factory() = std::move(factory); }

CMidiOutput::CMidiOutput() = default;

CMidiOutput::~CMidiOutput() { Stop(); }

BOOL CMidiOutput::SetDevice(int deviceId) {
  m_deviceId = deviceId;
  return TRUE;
}

BOOL CMidiOutput::Open() {
  if (m_device) return TRUE;
  std::unique_ptr<IMidiOutDevice> device = Factory() ? Factory()(m_deviceId) : nullptr;
  if (!device) device = std::make_unique<CNullMidiOutDevice>();
  if (!device->Open(m_deviceId)) return FALSE;
  m_device = std::move(device);
  return TRUE;
}

void CMidiOutput::Close() {
  if (!m_device) return;
  m_device->Reset();
  m_device->Close();
  m_device.reset();
}

void CMidiOutput::Stop() {
  // No playback threads yet: nothing to wait for.
  m_playing = false;
  Close();
}

void CMidiOutput::Reset() {
  if (m_device) m_device->Reset();
}

BOOL CMidiOutput::Send() {
  if (!m_device) return FALSE;
  m_device->SendShort(static_cast<DWORD>(m_status) | (static_cast<DWORD>(m_data1) << 8) |
                      (static_cast<DWORD>(m_data2) << 16));
  return TRUE;
}
