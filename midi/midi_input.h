#pragma once
// The MIDI input object the song's Record command uses. Until the real devices exist it
// opens a device that never delivers anything.
#include "platform/core/bytestring.h"
#include "platform/core/messages.h"

class CMidiInput {
public:
  // frame receives WM_MIDI_INPUT.
  explicit CMidiInput(HWND frame) : m_frame(frame) {}
  ~CMidiInput() { Close(); }
  CMidiInput(const CMidiInput&) = delete;
  CMidiInput& operator=(const CMidiInput&) = delete;

  BOOL SetDevice(int deviceId) {
    m_deviceId = deviceId;
    return TRUE;
  }
  int GetDevice() const { return m_deviceId; }
  CString GetDeviceName() const { return "No MIDI input"; }
  BOOL Open() { m_open = true; return TRUE; }
  void Close() { m_started = false; m_open = false; }
  BOOL Start() { if (!m_open) return FALSE; m_started = true; return TRUE; }
  void Stop() { m_started = false; }
  bool IsOpen() const { return m_open; }
  HWND GetFrame() const { return m_frame; }

private:
  HWND m_frame;
  int m_deviceId = 0;
  bool m_open = false;
  bool m_started = false;
};
