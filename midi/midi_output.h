#pragma once
// The MIDI output object the program plays through: single messages, short lists played by
// a list thread (previews), and songs played by a song thread from a play context. The
// device comes from a factory (none: a device that accepts everything and drops it).
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "midi/midi_collection.h"
#include "midi/midi_event.h"
#include "model/note_preview.h"
#include "model/track_base.h"
#include "platform/core/messages.h"
#include "platform/core/object.h"
#include "platform/core/thread.h"
#include "platform/core/types.h"
#include "platform/midi/midi_device.h"

// Posted by the song thread to the owner window.
constexpr UINT WM_PLAYBACK_DONE = 0x5F5;  // the list was played to its end
constexpr UINT WM_PLAYBACK_POS = 0x5F7;   // wParam position word, lParam source note serial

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
  // The capabilities of a device; false when they cannot be read.
  virtual bool GetCaps(int /*deviceId*/, MidiOutCaps& caps) {
    caps = {};
    return true;
  }
  // left | right << 16.
  virtual void SetVolume(DWORD /*volume*/) {}
  // The text of the last Open or SendShort failure; empty after a success.
  virtual std::string LastError() const { return {}; }
  // Ready to sound now (a device that starts late starts); false with LastError set.
  virtual bool Prepare() { return true; }
};

// Accepts and drops everything.
class CNullMidiOutDevice : public IMidiOutDevice {
public:
  bool Open(int) override { return true; }
  void Close() override {}
  void SendShort(DWORD) override {}
  void Reset() override {}
};

class CMidiOutput : public CObject, public INotePreviewOutput, public IShortMessageOut {
  QVX_DECLARE_CLASS(CMidiOutput, CObject)
public:
  static constexpr int kMapper = -1;
  using DeviceFactory = std::function<std::unique_ptr<IMidiOutDevice>(int deviceId)>;
  // Makes the device of every output from now on (none: the null device).
  static void SetDeviceFactory(DeviceFactory factory);
  static bool HasDeviceFactory();

  // Codes of DoAction.
  enum Action : short { kOpen = 1, kClose = 2, kPlayList = 4, kStop = 5, kAddCurrent = 6, kSend = 7 };

  CMidiOutput();
  ~CMidiOutput() override;
  CMidiOutput(const CMidiOutput&) = delete;
  CMidiOutput& operator=(const CMidiOutput&) = delete;

  // The window that receives the playback messages; forgets the current play context.
  void SetOwner(HWND owner);
  HWND GetOwner() const { return m_owner; }
  // Chooses the device for the next Open (-1 the built-in synthesizer) and reads its
  // capabilities; when they cannot be read the output is closed.
  BOOL SetDevice(int deviceId);
  int GetDevice() const { return m_deviceId; }
  bool SupportsVolume() const { return m_supportsVolume; }
  bool SupportsLeftRightVolume() const { return m_supportsLeftRight; }

  // Opens the device when closed (nonzero when open afterwards); a failure is shown.
  BOOL Open();
  // Opens and makes the device ready to sound before a playback thread starts, so that a
  // device that starts late (the built-in synthesizer) does so here and its failure is shown.
  BOOL PrepareToSound();
  // Always 0: callers then Open, which does nothing for an open device.
  BOOL IsDeviceOpen() const { return 0; }
  void Close();
  // Asks both playback threads to end, waits for them, then closes.
  void Stop();
  // All notes off; the device stays open.
  void Reset();
  bool IsOpen() const;
  bool IsPlaying() const { return m_songRunning.load() || m_listRunning.load(); }

  CMidiOutput& SetStatus(short status) { m_status = status; return *this; }
  CMidiOutput& SetData1(short data) { m_data1 = data; return *this; }
  CMidiOutput& SetData2(short data) { m_data2 = data; return *this; }
  // Sends the current short message when open; a refusal is shown.
  BOOL Send();
  // Sends one packed message without touching the current message; for other threads
  // (the metronome's clicks), so it shows no error: FALSE when closed or refused.
  BOOL SendShortMessage(DWORD message);
  // One message from the user-interface thread (channel set-up); a refusal is shown.
  void SendShortMessage(BYTE status, BYTE data1, BYTE data2) override;

  // Speed in percent from normal; a song that plays changes speed at once.
  void SetSpeed(int percent);
  int GetSpeed() const { return m_speed; }

  // The own list, played by the list thread. A list that plays belongs to its thread:
  // what is added meanwhile waits for the next PlayList, which ends the running one first.
  void AddEvent(const NotePreviewEvent& event) override;
  void AddEvent(const MidiEvent& event) { m_list.push_back(event); }
  void PlayList() override;
  const MidiEventList& GetList() const { return m_list; }

  // Plays a play context on the song thread; the caller opens the device first.
  void PlayCollection(CQVXMidiCollection& context);
  CQVXMidiCollection* GetCurrentContext() const { return m_context; }
  // The context is going away: its song stops and the output forgets it.
  void ForgetContext(const CQVXMidiCollection* context);

  void DoAction(short code);

  // Milliseconds per tick of the list thread until a tempo record.
  static constexpr double kListMsPerTick = 5.0;
  // How long a count-in click and a click during play sound.
  static constexpr double kCountInClickMs = 10.0;
  static constexpr double kPlayClickMs = 100.0;
  // The last stretch before a record's time that a playback thread spins instead of sleeping.
  static constexpr std::chrono::microseconds kSpinWindow{300};
  // How often a playback thread that sleeps looks at its stop flag.
  static constexpr std::chrono::milliseconds kStopCheck{2};

private:
  static float SpeedFactor(int percent);
  void ShowError(const std::string& text) const;
  BOOL SendShown(DWORD message);
  void SongThread(CQVXMidiCollection* context);
  void ListThread(MidiEventList list);
  void StopList();
  void StopSong();
  // Sends from a playback thread: no lock, no allocation; nothing while closed.
  void SendFromThread(DWORD message);
  // Waits until the deadline; false as soon as stop is set.
  bool WaitUntil(std::chrono::steady_clock::time_point deadline, const std::atomic<int>& stop);

  HWND m_owner = nullptr;
  CWorkerThread m_songThread;
  CWorkerThread m_listThread;
  MidiEventList m_list;
  CQVXMidiCollection* m_context = nullptr;  // not owned
  std::atomic<int> m_listStop{0};
  std::atomic<bool> m_songRunning{false};
  std::atomic<bool> m_listRunning{false};
  int m_deviceId = kMapper;
  bool m_supportsVolume = false;
  bool m_supportsLeftRight = false;
  WORD m_leftVolume = 0xFFFF;
  WORD m_rightVolume = 0xFFFF;
  short m_status = 0, m_data1 = 0, m_data2 = 0;
  // Guards the device for the user-interface thread and the metronome; the playback
  // threads send through m_threadDevice.
  mutable std::mutex m_deviceMutex;
  std::unique_ptr<IMidiOutDevice> m_device;
  // The failure last shown for the open device that cannot sound: it is shown once, not
  // for every message.
  std::string m_shownError;
  // The open device as the playback threads see it; Close waits for their sends to end.
  std::atomic<IMidiOutDevice*> m_threadDevice{nullptr};
  std::atomic<int> m_threadSends{0};
  std::atomic<int> m_speed{0};
  // Positions and the end of a song reach the owner without a lock.
  CPostRing m_posts;
};
