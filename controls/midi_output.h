#pragma once
// The module's own MIDI output (one per module, gMidiOutput): single messages at once, and a
// list of time-stamped events played on one playback thread that reports to an owner window.
// It plays through the device the main program's profile names ("Settings"/"Midi Device"),
// by default -1, the built-in synthesizer.
//
// The owner is a window handle: a window that is gone gets nothing. Device, owner and list
// are guarded; the thread owns the list it plays; Stop wakes it at once.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "midi/midi_event.h"
#include "platform/core/messages.h"
#include "platform/core/object.h"
#include "platform/core/thread.h"
#include "platform/midi/midi_device.h"

namespace qvxtools {

constexpr UINT WM_PLAYBACK_DONE = 0x5F5;     // the list was played to its end
constexpr UINT WM_PLAYBACK_POS = 0x5F7;      // wParam the record's info word, lParam its source
constexpr UINT WM_PLAYBACK_STOPPED = 0x5F8;  // a Stop ended the playback

// The playback thread's time: milliseconds, and a wait that ends early when woken.
class IPlaybackClock {
public:
  virtual ~IPlaybackClock() = default;
  virtual DWORD Now() = 0;
  // Waits about ms with lock held on entry and exit, or less when stop() turns true after
  // cv is notified.
  virtual void Wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, DWORD ms,
                    const std::function<bool()>& stop) = 0;
};

// timeGetTime and a condition-variable wait.
class CSystemPlaybackClock : public IPlaybackClock {
public:
  DWORD Now() override;
  void Wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, DWORD ms,
            const std::function<bool()>& stop) override;
};

class CMidiOutput : public CObject {
  QVX_DECLARE_CLASS(CMidiOutput, CObject)
public:
  enum State : short { kClosed = 0, kOpen = 1, kPlaying = 2, kStopped = 3 };
  static constexpr DWORD kPollMs = 10;

  CMidiOutput();
  ~CMidiOutput() override;
  CMidiOutput(const CMidiOutput&) = delete;
  CMidiOutput& operator=(const CMidiOutput&) = delete;

  // The device Open opens (-1 the built-in synthesizer); until set, the one the main
  // program's profile names.
  void SetDevice(int deviceId) {
    m_deviceId = deviceId;
    m_deviceFixed = true;
  }
  int GetDevice() const;
  // Tests give the thread a clock of their own; null: the system's.
  void SetClock(std::shared_ptr<IPlaybackClock> clock);

  void SetStatus(short status) { m_status = status; }
  void SetData1(short data) { m_data1 = data; }
  void SetData2(short data) { m_data2 = data; }
  void SetEventTime(DWORD tick) { m_eventTime = tick; }
  void SetEventInfo(DWORD info) { m_eventInfo = info; }
  // Appends a record of the current message at the event time with the event info.
  void AddCurrentMessage();
  void AddEvent(const MidiEvent& event);
  void ClearEvents();
  std::vector<MidiEvent> GetEvents() const;

  // Sends the current message now when the device is open; a refusal is shown. The owner of
  // a running playback keeps its messages; with none running the owner is forgotten.
  void Send();
  // Opens the device (no owner), then a note-on on the channel with velocity 100 or 0.
  void PlayNote(const short& note, BOOL on, int channel);
  // Opens the device when closed and remembers the owner; nonzero when it opened. A failure
  // is shown. An open device changes nothing (the owner stays).
  BOOL Open(HWND owner);
  void Close();
  // Sorts the list and plays it on the playback thread at a tempo in beats per minute.
  void PlayList(HWND owner, float tempo);
  // Ends a playback: the thread is woken and joined, the list emptied (when a thread was
  // started), the owner told with a sent WM_PLAYBACK_STOPPED and forgotten, the device closed.
  void Stop();

  State GetState() const { return static_cast<State>(m_state.load()); }
  HWND GetOwner() const { return m_owner.load(); }
  bool IsOpen() const;
  bool IsThreadRunning() const { return m_threadRunning.load(); }
  // Waits until a playback thread has ended by itself (tests).
  void WaitForPlaybackEnd();

  // Milliseconds per tick at a tempo (120 ticks to the quarter note).
  static double MsPerTick(double tempo) { return 60000.0 / (tempo * 120.0); }
  // A tempo record's microseconds per quarter note as milliseconds per tick.
  static double MsPerTickOfTempoRecord(DWORD microseconds) { return microseconds / 120000.0; }

private:
  void ReportError(MidiResult result) const;
  void SortEvents();
  void StartPlayback();
  void StopPlayback();
  void PlaybackThread(std::vector<MidiEvent> list, double msPerTick, unsigned serial);
  void SendFromThread(DWORD message);

  class CPlaybackRelay;

  CWorkerThread m_thread;
  std::atomic<bool> m_threadRunning{false};
  std::atomic<unsigned> m_serial{0};  // the playback whose messages are current
  std::unique_ptr<CPlaybackRelay> m_relay;  // made on the user-interface thread, with the output

  mutable std::mutex m_listMutex;
  std::vector<MidiEvent> m_list;

  std::mutex m_stopMutex;
  std::condition_variable m_wake;
  std::atomic<bool> m_stop{false};  // raised under m_stopMutex, so waits see it

  std::atomic<HWND> m_owner{nullptr};
  float m_tempo = 120.0f;
  int m_deviceId = kMidiMapper;
  bool m_deviceFixed = false;  // else Open takes the main program's device
  short m_status = 0, m_data1 = 0, m_data2 = 0;
  DWORD m_eventTime = 0;
  DWORD m_eventInfo = 0;
  std::atomic<short> m_state{kClosed};

  mutable std::mutex m_deviceMutex;
  std::unique_ptr<IMidiOutPort> m_port;
  std::shared_ptr<IPlaybackClock> m_clock;
};

}  // namespace qvxtools
