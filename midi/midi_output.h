#pragma once
// The MIDI output object the program plays through. Until the real devices exist it sends
// to a device that accepts every message and drops it; tests give it a recording device.
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "model/note_preview.h"
#include "platform/core/messages.h"
#include "platform/core/types.h"

// What an output sends to.
class IMidiOutDevice {
public:
  virtual ~IMidiOutDevice() = default;
  virtual bool Open(int deviceId) = 0;
  virtual void Close() = 0;
  // A packed short message: status in the low byte, then data 1, then data 2.
  virtual void SendShort(DWORD message) = 0;
  // All notes off.
  virtual void Reset() = 0;
};

// Accepts and drops everything.
class CNullMidiOutDevice : public IMidiOutDevice {
public:
  bool Open(int) override { return true; }
  void Close() override {}
  void SendShort(DWORD) override {}
  void Reset() override {}
};

class CMidiOutput : public INotePreviewOutput {
public:
  static constexpr int kMapper = -1;
  using DeviceFactory = std::function<std::unique_ptr<IMidiOutDevice>(int deviceId)>;
  // Makes the device of every output from now on (none: the null device).
  static void SetDeviceFactory(DeviceFactory factory);

  CMidiOutput();
  ~CMidiOutput() override;
  CMidiOutput(const CMidiOutput&) = delete;
  CMidiOutput& operator=(const CMidiOutput&) = delete;

  // The window that receives the playback messages.
  void SetOwner(HWND owner) { m_owner = owner; }
  HWND GetOwner() const { return m_owner; }
  // Chooses the device for the next Open (-1 the mapper); the output stays closed.
  BOOL SetDevice(int deviceId);
  int GetDevice() const { return m_deviceId; }

  // Opens the device when closed (nonzero on success).
  BOOL Open();
  void Close();
  // Stops playback, waits for the playback threads to end, then closes.
  void Stop();
  // All notes off.
  void Reset();
  bool IsOpen() const { return m_device != nullptr; }
  bool IsPlaying() const { return m_playing.load(); }

  void SetStatus(BYTE status) { m_status = status; }
  void SetData1(BYTE data) { m_data1 = data; }
  void SetData2(BYTE data) { m_data2 = data; }
  // Sends the current short message; only when open.
  BOOL Send();

  // A short list (note previews): collected, then played on the output's own thread. The
  // list plays through the device once playback threads exist; until then it is dropped.
  void AddEvent(const NotePreviewEvent& event) override { m_list.push_back(event); }
  void PlayList() override { m_list.clear(); }

  // Speed in percent from normal (0 normal).
  void SetSpeed(int percent) { m_speed = percent; }
  int GetSpeed() const { return m_speed; }

private:
  HWND m_owner = nullptr;
  int m_deviceId = kMapper;
  std::unique_ptr<IMidiOutDevice> m_device;
  BYTE m_status = 0, m_data1 = 0, m_data2 = 0;
  std::atomic<int> m_speed{0};
  std::atomic<bool> m_playing{false};
  std::vector<NotePreviewEvent> m_list;
};
