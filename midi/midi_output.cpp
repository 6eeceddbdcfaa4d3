#include "midi/midi_output.h"

#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/core/clock.h"
#include "platform/core/msgbox.h"

namespace {
CMidiOutput::DeviceFactory& Factory() {
  static CMidiOutput::DeviceFactory f;
  return f;
}

std::unique_ptr<IMidiOutDevice> MakeDevice(int deviceId) {
  std::unique_ptr<IMidiOutDevice> device = Factory() ? Factory()(deviceId) : nullptr;
  if (!device) device = std::make_unique<CNullMidiOutDevice>();
  return device;
}

using Clock = std::chrono::steady_clock;

// Milliseconds since start on the monotonic clock.
double Elapsed(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

Clock::time_point At(Clock::time_point start, double ms) {
  return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms));
}

// A playback thread wakes at its deadlines, not a timer tick later.
void TightTimerSlack() { prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0); }

// Sleeps until an absolute time of the monotonic clock (which steady_clock reads).
void SleepUntil(Clock::time_point at) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(ns / 1000000000);
  ts.tv_nsec = static_cast<long>(ns % 1000000000);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

constexpr DWORD kClickStatus = 0x99;
}  // namespace

QVX_IMPLEMENT_DYNCREATE(CMidiOutput)

void CMidiOutput::SetDeviceFactory(DeviceFactory factory) { Factory() = std::move(factory); }
bool CMidiOutput::HasDeviceFactory() { return static_cast<bool>(Factory()); }

CMidiOutput::CMidiOutput() = default;

CMidiOutput::~CMidiOutput() { Stop(); }

void CMidiOutput::SetOwner(HWND owner) {
  StopList();
  StopSong();
  m_context = nullptr;
  m_owner = owner;
}

BOOL CMidiOutput::SetDevice(int deviceId) {
  m_deviceId = deviceId;
  MidiOutCaps caps;
  if (!MakeDevice(deviceId)->GetCaps(deviceId, caps)) {
    Close();
    return FALSE;
  }
  m_supportsVolume = caps.volume;
  m_supportsLeftRight = caps.leftRightVolume;
  m_leftVolume = m_rightVolume = 0xFFFF;
  return TRUE;
}

void CMidiOutput::ShowError(const std::string& text) const {
  AfxMessageBox(text.substr(0, 128));
}

BOOL CMidiOutput::Open() {
  std::string error;
  {
    std::lock_guard lock(m_deviceMutex);
    if (m_device) return TRUE;
    std::unique_ptr<IMidiOutDevice> device = MakeDevice(m_deviceId);
    if (device->Open(m_deviceId)) {
      if (m_supportsVolume)
        device->SetVolume(m_supportsLeftRight ? (m_leftVolume | (static_cast<DWORD>(m_rightVolume) << 16))
                                              : m_leftVolume);
      m_device = std::move(device);
      m_shownError.clear();
      m_threadDevice = m_device.get();
      return TRUE;
    }
    error = device->LastError();
  }
  ShowError(error.empty() ? "The MIDI device could not be opened." : error);
  return FALSE;
}

BOOL CMidiOutput::PrepareToSound() {
  if (!Open()) return FALSE;
  std::string error;
  {
    std::lock_guard lock(m_deviceMutex);
    if (!m_device || m_device->Prepare()) return m_device != nullptr;
    error = m_device->LastError();
    if (error.empty()) error = "The MIDI device could not be opened.";
    if (error == m_shownError) return FALSE;
    m_shownError = error;
  }
  ShowError(error);
  return FALSE;
}

bool CMidiOutput::IsOpen() const {
  std::lock_guard lock(m_deviceMutex);
  return m_device != nullptr;
}

void CMidiOutput::Close() {
  std::lock_guard lock(m_deviceMutex);
  if (!m_device) return;
  // A playback thread in the middle of a send finishes it first.
  m_threadDevice = nullptr;
  while (m_threadSends.load() != 0) std::this_thread::yield();
  m_device->Reset();
  m_device->Close();
  m_device.reset();
}

void CMidiOutput::SendFromThread(DWORD message) {
  m_threadSends.fetch_add(1);
  if (IMidiOutDevice* device = m_threadDevice.load()) device->SendShort(message);
  m_threadSends.fetch_sub(1);
}

bool CMidiOutput::WaitUntil(std::chrono::steady_clock::time_point deadline, const std::atomic<int>& stop) {
  // Sleeps on the absolute time to just before the deadline, looking at the stop flag
  // at least every kStopCheck, then spins the last stretch: waking from a sleep is late
  // by more than the timing we keep.
  const auto sleepUntil = deadline - kSpinWindow;
  for (;;) {
    if (stop.load() != 0) return false;
    const auto now = Clock::now();
    if (now >= sleepUntil) break;
    SleepUntil(std::min(sleepUntil, now + kStopCheck));
  }
  while (Clock::now() < deadline)
    if (stop.load() != 0) return false;
  return stop.load() == 0;
}

void CMidiOutput::StopList() {
  m_listStop = 1;
  m_listThread.Join();
  m_listRunning = false;
}

void CMidiOutput::StopSong() {
  if (m_context) m_context->m_stop = 1;
  m_songThread.Join();
  // The thread may have ended before it saw the request: none is left pending.
  if (m_context) m_context->m_stop = 0;
  m_songRunning = false;
}

void CMidiOutput::Stop() {
  m_listStop = 1;
  if (m_context) m_context->m_stop = 1;
  StopList();
  StopSong();
  Close();
}

void CMidiOutput::Reset() {
  std::lock_guard lock(m_deviceMutex);
  if (m_device) m_device->Reset();
}

BOOL CMidiOutput::Send() {
  return SendShown(static_cast<DWORD>(m_status & 0xFF) | (static_cast<DWORD>(m_data1 & 0xFF) << 8) |
                   (static_cast<DWORD>(m_data2 & 0xFF) << 16));
}

void CMidiOutput::SendShortMessage(BYTE status, BYTE data1, BYTE data2) {
  SendShown(static_cast<DWORD>(status) | (static_cast<DWORD>(data1) << 8) | (static_cast<DWORD>(data2) << 16));
}

BOOL CMidiOutput::SendShown(DWORD message) {
  std::string error;
  {
    std::lock_guard lock(m_deviceMutex);
    if (!m_device) return FALSE;
    m_device->SendShort(message);
    error = m_device->LastError();
    if (error.empty()) return TRUE;
    // A device that cannot sound at all says so once; a message it refuses, each time.
    if (!m_device->Prepare()) {
      if (error == m_shownError) return FALSE;
      m_shownError = error;
    }
  }
  ShowError(error);
  return FALSE;
}

BOOL CMidiOutput::SendShortMessage(DWORD message) {
  std::lock_guard lock(m_deviceMutex);
  if (!m_device) return FALSE;
  m_device->SendShort(message);
  return m_device->LastError().empty();
}

float CMidiOutput::SpeedFactor(int percent) {
  // At -100 percent or below a song would never move on (and a count-in never end).
  return std::max((static_cast<float>(percent) + 100.0f) / 100.0f, 0.01f);
}

void CMidiOutput::SetSpeed(int percent) {
  m_speed = static_cast<short>(percent);
  if (m_context) m_context->m_speedFactor = SpeedFactor(m_speed);
}

void CMidiOutput::AddEvent(const NotePreviewEvent& event) {
  MidiEvent e;
  e.message = event.message;
  e.tick = event.tick;
  e.position = event.position;
  e.sourceNote = event.sourceNote;
  m_list.push_back(e);
}

void CMidiOutput::PlayList() {
  CQVXMidiCollection::SortAndComputeDeltas(m_list);
  if (!PrepareToSound()) return;
  // A list still playing ends first; its thread owns its own copy.
  StopList();
  m_listStop = 0;
  m_listRunning = true;
  m_listThread.Start([this, list = std::move(m_list)]() mutable { ListThread(std::move(list)); },
                     ThreadPriority::TimeCritical);
  m_list.clear();
}

void CMidiOutput::ListThread(MidiEventList list) {
  TightTimerSlack();
  double msPerTick = kListMsPerTick;
  const Clock::time_point start = Clock::now();
  double t = 0;
  for (const MidiEvent& r : list) {
    t += r.delta * msPerTick;
    if (!WaitUntil(At(start, t), m_listStop)) break;
    if (r.IsTempo()) {
      msPerTick = r.position / 120000.0;
      continue;
    }
    if (r.message) SendFromThread(r.message);
  }
  m_listStop = 0;
  m_listRunning = false;
}

void CMidiOutput::PlayCollection(CQVXMidiCollection& context) {
  // A song still playing ends first.
  StopSong();
  // A device that cannot sound is reported; the song still runs, silent, to its end.
  if (IsOpen()) PrepareToSound();
  m_context = &context;
  {
    // The thread itself sends through the output, whose lock keeps the device alive.
    std::lock_guard lock(m_deviceMutex);
    context.m_device = m_device.get();
  }
  context.m_stop = 0;
  context.m_speedFactor = SpeedFactor(m_speed);
  context.m_window = m_owner;
  m_posts.Arm();
  if (context.GetMode() == 0) context.m_clickDuringPlay = 0;
  m_songRunning = true;
  m_songThread.Start([this, c = &context] { SongThread(c); }, ThreadPriority::TimeCritical);
}

void CMidiOutput::ForgetContext(const CQVXMidiCollection* context) {
  if (m_context != context) return;
  StopSong();
  m_context = nullptr;
}

void CMidiOutput::SongThread(CQVXMidiCollection* ctx) {
  TightTimerSlack();
  const MidiEventList& list = ctx->GetMode() != 0 ? ctx->GetSecondList() : ctx->GetMainList();
  const bool loop = ctx->GetMode() < 0;
  const bool clickDuringPlay = ctx->m_clickDuringPlay != 0;
  const DWORD click = kClickStatus | (static_cast<DWORD>(ctx->m_clickNote) << 8);
  const HWND window = ctx->m_window;
  double msPerTick = ctx->m_tempo / 120000.0;
  auto clickLength = [&] { return ctx->m_ticksPerClick * msPerTick / ctx->m_speedFactor.load(); };
  auto send = [this](DWORD message) { SendFromThread(message); };
  const Clock::time_point start = Clock::now();
  // Waits for a time in ms from the start; false once a stop is asked for (it is taken).
  auto waitFor = [&](double ms) {
    if (WaitUntil(At(start, ms), ctx->m_stop)) return true;
    ctx->m_stop = 0;
    return false;
  };
  double t = 0.0;
  double lastClick = t;

  // Count-in: the first click one click length after the start; a stop ends it at once.
  for (int i = 0; i < ctx->m_countIn; ++i) {
    t += clickLength();
    if (!waitFor(t)) goto done;
    send(click | (static_cast<DWORD>(i == 0 ? 127 : 100) << 16));
    lastClick = t;
    if (!waitFor(t + kCountInClickMs)) {
      send(click);
      goto done;
    }
    send(click);
  }
  if (ctx->m_countIn > 0) t = lastClick + clickLength();

  {
    std::size_t index = static_cast<std::size_t>(std::max(ctx->m_startIndex, 0));
    const std::size_t size = list.size();
    bool clickOn = false;
    while (index < size) {
      // The next deadline: the next record's time, or the next click switch if sooner.
      double next = t + list[index].delta * msPerTick / ctx->m_speedFactor.load();
      // A click sounds every click length and lasts kPlayClickMs.
      if (clickDuringPlay) next = std::min(next, lastClick + clickLength());
      if (!waitFor(next)) break;
      const double now = Elapsed(start);
      if (clickDuringPlay && now >= lastClick + clickLength()) {
        clickOn = !clickOn;
        send(click | (static_cast<DWORD>(clickOn ? 127 : 0) << 16));
        lastClick += clickOn ? kPlayClickMs : clickLength() - kPlayClickMs;
      }
      for (;;) {
        const MidiEvent& r = list[index];
        const double length = r.delta * msPerTick / ctx->m_speedFactor.load();
        if (t + length > now) break;
        if (r.IsTempo()) {
          msPerTick = r.position / 120000.0;
          t += length;
          if (++index >= size) goto done;
          continue;
        }
        if (r.message) send(r.message);
        if (r.position)
          m_posts.Post(window, WM_PLAYBACK_POS, static_cast<WPARAM>(r.position), static_cast<LPARAM>(r.sourceNote));
        t += length;
        if (++index >= size) {
          if (!loop) {
            m_posts.Post(window, WM_PLAYBACK_DONE, 0, 0);
            goto done;
          }
          index = 0;
          // A loop without length would never leave this pass otherwise.
          if (ctx->m_stop.exchange(0)) goto done;
        }
      }
    }
  }
done:
  m_songRunning = false;
}

void CMidiOutput::DoAction(short code) {
  switch (code) {
    case kOpen: Open(); break;
    case kClose: Close(); break;
    case kPlayList: PlayList(); break;
    case kStop: Stop(); break;
    case kAddCurrent: {
      MidiEvent r;
      r.message = static_cast<DWORD>(m_status & 0xFF) | (static_cast<DWORD>(m_data1 & 0xFF) << 8) |
                  (static_cast<DWORD>(m_data2 & 0xFF) << 16);
      m_list.push_back(r);
      break;
    }
    case kSend: Send(); break;
    default: break;
  }
}
