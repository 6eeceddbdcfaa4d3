/*
 * Sends single MIDI messages at once and plays a queued list on a worker thread, both through one
 * port. PlayList opens the device, sorts the list and moves it into the thread, which sends each
 * record when due and passes notices to the owner through a relay on the user-interface thread.
 * Stopping raises a flag, wakes and joins the thread, then advances the serial so that notices
 * still queued are discarded. List, stop flag and port have separate mutexes.
 */
#include "controls/midi_output.h"

#include <cmath>
#include <deque>

#include "platform/core/clock.h"
#include "platform/core/msgbox.h"
#include "platform/core/profile.h"

namespace qvxtools {

DWORD CSystemPlaybackClock::Now() { return timeGetTime(); }

void CSystemPlaybackClock::Wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, DWORD ms,
                                const std::function<bool()>& stop) {
  cv.wait_for(lock, std::chrono::milliseconds(ms), stop);
}

// Delivers the thread's messages on the user-interface thread, and only those of the
// playback that is still current: what a stopped playback had posted is dropped.
class CMidiOutput::CPlaybackRelay : public CMessageTarget {
public:
  static constexpr UINT kDeliver = WM_USER + 1;
  struct Item {
    unsigned serial;
    HWND owner;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };

  explicit CPlaybackRelay(const std::atomic<unsigned>& current) : m_current(current) {}

  // The item is queued before the message is posted, so the handler finds it. One delivery may
  // drain several items; the later messages then find the queue empty.
  void Post(const Item& item) {
    {
      std::lock_guard g(m_mutex);
      m_items.push_back(item);
    }
    PostMessage(kDeliver);
  }

  LRESULT WindowProc(UINT message, WPARAM, LPARAM) override {
    if (message != kDeliver) return 0;
    for (;;) {
      Item item;
      {
        // The lock covers only the removal. An owner that calls Stop from its handler joins the
        // playback thread, which could otherwise be stuck in Post waiting for this mutex.
        std::lock_guard g(m_mutex);
        if (m_items.empty()) return 0;
        item = m_items.front();
        m_items.pop_front();
      }
      // Checked for each item, so a handler that stops the playback also drops the rest of the
      // queue.
      if (item.serial == m_current.load()) ::SendMessage(item.owner, item.message, item.wParam, item.lParam);
    }
  }

private:
  const std::atomic<unsigned>& m_current;
  std::mutex m_mutex;
  std::deque<Item> m_items;
};

// The relay keeps a reference to m_serial, which must therefore stay declared before m_relay.
CMidiOutput::CMidiOutput()
    : m_relay(std::make_unique<CPlaybackRelay>(m_serial)), m_clock(std::make_shared<CSystemPlaybackClock>()) {}

CMidiOutput::~CMidiOutput() {
  StopPlayback();
  Close();
}

void CMidiOutput::SetClock(std::shared_ptr<IPlaybackClock> clock) {
  m_clock = clock ? std::move(clock) : std::make_shared<CSystemPlaybackClock>();
}

void CMidiOutput::AddCurrentMessage() {
  MidiEvent e;
  e.message = MidiEvent::Pack(static_cast<BYTE>(m_status), static_cast<BYTE>(m_data1), static_cast<BYTE>(m_data2));
  e.tick = static_cast<std::int32_t>(m_eventTime);
  e.position = m_eventInfo;
  AddEvent(e);
}

void CMidiOutput::AddEvent(const MidiEvent& event) {
  std::lock_guard g(m_listMutex);
  m_list.push_back(event);
}

void CMidiOutput::ClearEvents() {
  std::lock_guard g(m_listMutex);
  m_list.clear();
}

std::vector<MidiEvent> CMidiOutput::GetEvents() const {
  std::lock_guard g(m_listMutex);
  return m_list;
}

int CMidiOutput::GetDevice() const {
  return m_deviceFixed ? m_deviceId : GetProfileInt("Settings", "Midi Device", kMidiMapper);
}

bool CMidiOutput::IsOpen() const {
  std::lock_guard g(m_deviceMutex);
  return m_port != nullptr;
}

void CMidiOutput::ReportError(MidiResult result) const { AfxMessageBox(MidiResultText(result), MB_OK); }

void CMidiOutput::Send() {
  // A preview during another control's playback must not take that playback's messages.
  if (!m_threadRunning.load()) m_owner = nullptr;
  MidiResult result = MidiResult::Ok;
  {
    std::lock_guard g(m_deviceMutex);
    if (!m_port) return;
    result = m_port->SendShort(MidiEvent::Pack(static_cast<BYTE>(m_status), static_cast<BYTE>(m_data1),
                                               static_cast<BYTE>(m_data2)));
  }
  // Reported after the device lock is released, so an open message box does not hold up the
  // playback thread's sends.
  if (result != MidiResult::Ok) ReportError(result);
}

// Open's result is ignored because 0 also means already open; without a port Send does nothing.
// The call overwrites the current message's status and data.
void CMidiOutput::PlayNote(const short& note, BOOL on, int channel) {
  Open(nullptr);
  SetStatus(static_cast<short>(0x90 + channel));
  SetData1(note);
  SetData2(on ? 100 : 0);
  Send();
}

// Returns 0 both on failure and when the device was open already, so callers that need a port must
// ask IsOpen.
BOOL CMidiOutput::Open(HWND owner) {
  {
    std::lock_guard g(m_deviceMutex);
    if (m_port || m_state.load() == kOpen) return 0;
  }
  m_owner = owner;
  std::unique_ptr<IMidiOutPort> port;
  MidiResult result = MidiOutOpen(GetDevice(), port);
  if (result != MidiResult::Ok || !port) {
    // Success without a port is treated as a device error.
    ReportError(result == MidiResult::Ok ? MidiResult::DeviceError : result);
    return 0;
  }
  {
    std::lock_guard g(m_deviceMutex);
    m_port = std::move(port);
  }
  m_state = kOpen;
  return 1;
}

void CMidiOutput::Close() {
  m_state = kClosed;
  std::lock_guard g(m_deviceMutex);
  m_port.reset();
}

void CMidiOutput::SortEvents() {
  std::lock_guard g(m_listMutex);
  SortByTick(m_list);
}

void CMidiOutput::StartPlayback() {
  SortEvents();
  std::vector<MidiEvent> list;
  {
    std::lock_guard g(m_listMutex);
    if (m_list.empty() || m_list.back().tick == 0) return;
    list = std::move(m_list);
    m_list.clear();
  }
  {
    std::lock_guard g(m_stopMutex);
    m_stop = false;
  }
  m_thread.Join();
  unsigned serial = m_serial.load();
  double msPerTick = MsPerTick(m_tempo);
  // Set before the thread starts, so that a Send straight afterwards leaves the owner alone.
  m_threadRunning = true;
  m_thread.Start([this, list = std::move(list), msPerTick, serial]() mutable {
    PlaybackThread(std::move(list), msPerTick, serial);
  }, ThreadPriority::Highest);
}

void CMidiOutput::PlayList(HWND owner, float tempo) {
  // A tempo of 0 or less would spoil the division in MsPerTick. At 120 a tick lasts 60000 / 14400,
  // about 4.17 ms.
  m_tempo = tempo > 0 ? tempo : 120.0f;
  if (m_state.load() == kPlaying) Stop();
  Open(owner);
  if (!IsOpen()) return;
  // Open leaves the owner unchanged when the device was already open, so it is set here as well.
  m_owner = owner;
  m_state = kPlaying;
  StartPlayback();
}

void CMidiOutput::StopPlayback() {
  {
    std::lock_guard g(m_stopMutex);
    m_stop = true;
  }
  m_wake.notify_all();
  bool started = m_thread.IsRunning();
  // Joined without holding m_stopMutex, which the thread needs to take before it can leave its
  // loop.
  m_thread.Join();
  // What the stopped playback posted and has not been delivered yet is dropped.
  m_serial.fetch_add(1);
  if (started) ClearEvents();
}

void CMidiOutput::Stop() {
  m_state = kStopped;
  StopPlayback();
  // The exchange takes the owner out in one step, so a second Stop sends nothing. The thread has
  // ended by now, but the device closes only after the owner's handler returns.
  if (HWND owner = m_owner.exchange(nullptr)) ::SendMessage(owner, WM_PLAYBACK_STOPPED, 0, 0);
  Close();
}

void CMidiOutput::WaitForPlaybackEnd() { m_thread.Join(); }

void CMidiOutput::SendFromThread(DWORD message) {
  if (message == 0) return;
  std::lock_guard g(m_deviceMutex);
  if (m_port) m_port->SendShort(message);  // the thread ignores send results
}

void CMidiOutput::PlaybackThread(std::vector<MidiEvent> list, double msPerTick, unsigned serial) {
  auto post = [&](UINT message, WPARAM w, LPARAM l) {
    if (HWND owner = m_owner.load()) m_relay->Post({serial, owner, message, w, l});
  };
  auto stopped = [this] { return m_stop.load(); };
  const std::shared_ptr<IPlaybackClock> clockHolder = m_clock;  // SetClock may replace it meanwhile
  IPlaybackClock& clock = *clockHolder;
  const DWORD start = clock.Now();
  // Due times come from the absolute ticks; a tempo record starts a new segment at its own
  // time, so the ticks before it count at the old tempo.
  double segmentMs = 0;
  // Time counts from the first record's tick, so a list that begins at tick 480 starts without a
  // wait.
  std::int32_t segmentTick = list.empty() ? 0 : list.front().tick;
  auto due = [&](const MidiEvent& e) { return segmentMs + (e.tick - segmentTick) * msPerTick; };

  std::size_t i = 0;
  std::unique_lock lock(m_stopMutex);
  while (!m_stop) {
    // The lock is free while records are sent, so StopPlayback can raise the flag meanwhile; the
    // inner loop checks it between records.
    lock.unlock();
    DWORD elapsed = clock.Now() - start;
    // Records that are overdue go out together in this round.
    while (i < list.size() && static_cast<DWORD>(std::floor(due(list[i]))) <= elapsed && !m_stop) {
      const MidiEvent& e = list[i];
      if (e.IsTempo()) {
        // Must come first, as due still reads the old segment's tick and rate. From tick 0 at 120
        // beats, a record at tick 120 is due at 500 ms; if it sets 1000000 microseconds per
        // quarter, tick 240 is due at 1500 ms.
        segmentMs = due(e);
        segmentTick = e.tick;
        msPerTick = MsPerTickOfTempoRecord(e.position);
      } else {
        SendFromThread(e.message);
        if (e.position) post(WM_PLAYBACK_POS, e.position, static_cast<LPARAM>(e.sourceNote));
      }
      ++i;
    }
    lock.lock();
    if (m_stop) break;
    if (i >= list.size()) {
      // Reached only after the stop check, with the lock held, so a playback seen as stopped does
      // not report completion.
      post(WM_PLAYBACK_DONE, 0, 0);
      break;
    }
    clock.Wait(lock, m_wake, kPollMs, stopped);
  }
  m_threadRunning = false;
}

}  // namespace qvxtools
