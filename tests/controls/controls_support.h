#pragma once
// Fixtures of the module's tests: a clock the playback thread does not wait on, a MIDI driver
// that stamps every message with that clock before a capture device records it, and an owner
// window that logs its messages.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <string>
#include <memory>
#include <vector>

#include "controls/midi_output.h"
#include "platform/core/messages.h"
#include "platform/midi/capture_driver.h"

namespace qvxtest {

// Time moves only when the thread waits (by the wait's length), or when the test says.
class FakeClock : public qvxtools::IPlaybackClock {
public:
  // frozen: waits really wait (up to their length) and time stands still, so a playback
  // stays in progress until stopped.
  explicit FakeClock(bool frozen = false) : m_frozen(frozen) {}
  DWORD Now() override { return m_now.load(); }
  void Wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, DWORD ms,
            const std::function<bool()>& stop) override;
  void Advance(DWORD ms) { m_now += ms; }

private:
  bool m_frozen;
  std::atomic<DWORD> m_now{0};
};

struct StampedMessage {
  DWORD timeMs;
  DWORD message;
  bool operator==(const StampedMessage&) const = default;
};

// Installs itself as the MIDI driver (the capture driver behind it) for its lifetime.
class StampingDriver : public IMidiDriver {
public:
  explicit StampingDriver(std::shared_ptr<qvxtools::IPlaybackClock> clock);
  ~StampingDriver() override;
  static std::shared_ptr<StampingDriver> Install(std::shared_ptr<qvxtools::IPlaybackClock> clock);

  std::vector<StampedMessage> Stamped() const;
  std::vector<DWORD> Messages() const { return m_capture->Messages(); }
  CCaptureMidiDriver& Capture() { return *m_capture; }
  void Clear();

  int OutputCount() override { return m_capture->OutputCount(); }
  MidiResult OutputCaps(int id, MidiOutCaps& caps) override { return m_capture->OutputCaps(id, caps); }
  MidiResult OpenOutput(int deviceId, std::unique_ptr<IMidiOutPort>& port) override;
  int InputCount() override { return 0; }
  MidiResult InputCaps(int, MidiInCaps&) override { return MidiResult::BadDeviceId; }
  MidiResult OpenInput(int, MidiInCallback, std::unique_ptr<IMidiInPort>&) override {
    return MidiResult::BadDeviceId;
  }

  struct Log;

private:
  std::shared_ptr<qvxtools::IPlaybackClock> m_clock;
  std::shared_ptr<CCaptureMidiDriver> m_capture = std::make_shared<CCaptureMidiDriver>();
  std::shared_ptr<Log> m_log;
};

// A window that logs (message, wParam).
class LogWindow : public CMessageTarget {
public:
  struct Entry {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    log.push_back({message, wParam, lParam});
    return 0;
  }
  std::vector<UINT> Messages() const {
    std::vector<UINT> m;
    for (const Entry& e : log) m.push_back(e.message);
    return m;
  }
  std::vector<Entry> log;
};

// Points the registration store at a fresh file for the test's length.
struct TempStoreFixture : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath("classes.ini").toStdString();
    setenv("QVX20_CLASS_STORE", path.c_str(), 1);
  }
  void TearDown() override { unsetenv("QVX20_CLASS_STORE"); }
  QTemporaryDir dir;
  std::string path;
};

// A profile file of the test's own while it lives (tests that write the profile run in
// parallel with tests that read it).
struct TempProfile {
  TempProfile();
  ~TempProfile();
  QTemporaryDir dir;
};

}  // namespace qvxtest
