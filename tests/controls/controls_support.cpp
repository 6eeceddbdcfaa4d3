/*
 * Runs playback on simulated time and records when each MIDI message went out. A test makes one
 * clock and gives it to both the module's output and the driver, so the stamps lie on the
 * playback's own time line. Ports opened through the driver share its log, which one mutex guards
 * since the playback thread writes to it while the test reads.
 */
#include "controls_support.h"

#include <mutex>
#include <thread>

#include "platform/core/profile.h"

namespace qvxtest {

void FakeClock::Wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, DWORD ms,
                     const std::function<bool()>& stop) {
  if (m_frozen) {
    cv.wait_for(lock, std::chrono::milliseconds(ms), stop);
    return;
  }
  // The caller holds the lock here. A stop already requested must not move time; otherwise a wait
  // of 500 ms simply adds 500.
  if (stop()) return;
  m_now += ms;
  // The lock is dropped for a moment so that another thread can take it and request a stop;
  // without this, back-to-back waits could keep the mutex from it.
  lock.unlock();
  std::this_thread::yield();
  lock.lock();
}

struct StampingDriver::Log {
  std::mutex mutex;
  std::vector<StampedMessage> messages;
};

namespace {
class StampingPort : public IMidiOutPort {
public:
  StampingPort(std::unique_ptr<IMidiOutPort> port, std::shared_ptr<qvxtools::IPlaybackClock> clock,
               std::shared_ptr<StampingDriver::Log> log)
      : m_port(std::move(port)), m_clock(std::move(clock)), m_log(std::move(log)) {}
  MidiResult SendShort(DWORD message) override {
    {
      std::lock_guard g(m_log->mutex);
      m_log->messages.push_back({m_clock->Now(), message});
    }
    return m_port->SendShort(message);
  }
  MidiResult Reset() override { return m_port->Reset(); }
  MidiResult SetVolume(DWORD v) override { return m_port->SetVolume(v); }

private:
  std::unique_ptr<IMidiOutPort> m_port;
  std::shared_ptr<qvxtools::IPlaybackClock> m_clock;
  std::shared_ptr<StampingDriver::Log> m_log;
};
}  // namespace

StampingDriver::StampingDriver(std::shared_ptr<qvxtools::IPlaybackClock> clock)
    : m_clock(std::move(clock)), m_log(std::make_shared<Log>()) {}

StampingDriver::~StampingDriver() = default;

std::shared_ptr<StampingDriver> StampingDriver::Install(std::shared_ptr<qvxtools::IPlaybackClock> clock) {
  auto d = std::make_shared<StampingDriver>(std::move(clock));
  SetMidiDriver(d);
  return d;
}

MidiResult StampingDriver::OpenOutput(int deviceId, std::unique_ptr<IMidiOutPort>& port) {
  std::unique_ptr<IMidiOutPort> inner;
  MidiResult r = m_capture->OpenOutput(deviceId, inner);
  // On failure the caller's port is left as it was.
  if (r != MidiResult::Ok) return r;
  port = std::make_unique<StampingPort>(std::move(inner), m_clock, m_log);
  return MidiResult::Ok;
}

std::vector<StampedMessage> StampingDriver::Stamped() const {
  std::lock_guard g(m_log->mutex);
  return m_log->messages;
}

void StampingDriver::Clear() {
  std::lock_guard g(m_log->mutex);
  m_log->messages.clear();
  m_capture->Clear();
}

TempProfile::TempProfile() { SetProfilePath(dir.filePath("profile.ini").toStdString()); }
TempProfile::~TempProfile() { SetProfilePath(""); }

}  // namespace qvxtest
