/*
 * Keeps one mutex-guarded State, shared by the driver and the ports it opens, in which output
 * calls become a log and open inputs are a list of callbacks. Opening a device first consults the
 * result configured for it, then the range of the device list, and hands out a port with its own
 * reference to the State, so a port may outlive the driver. Output ports append to the log through
 * Record; Feed runs the other way and calls the callbacks of started inputs. Record locks the
 * mutex itself and the mutex is not recursive, so code that holds the lock must not call it.
 */
#include "platform/midi/capture_driver.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/core/clock.h"

struct CCaptureMidiDriver::State {
  mutable std::mutex mutex;
  std::vector<MidiOutCaps> outputs;
  std::vector<MidiInCaps> inputs;
  // Keyed by device number alone, so a result set for 0 applies to output 0 and to input 0 alike.
  std::map<int, MidiResult> openResults, capsResults;
  std::vector<CapturedMidi> events;
  // Raised by OpenOutput and lowered by the port's destructor. Clear leaves it alone, so it stays
  // right when a test empties the log between steps.
  int openOutputs = 0;
  // Shared by an input port and the openInputs list; started is read and written under the State's
  // mutex.
  struct Input {
    int deviceId;
    MidiInCallback callback;
    bool started = false;
  };
  std::vector<std::shared_ptr<Input>> openInputs;

  // The clock is read inside the lock, so no other event can slip in between taking the time and
  // storing it.
  void Record(int deviceId, CapturedMidi::Kind kind, DWORD value) {
    std::lock_guard lock(mutex);
    events.push_back({deviceId, kind, value, timeGetTime()});
  }
};

namespace {

using State = CCaptureMidiDriver::State;

class CCaptureOutPort : public IMidiOutPort {
public:
  CCaptureOutPort(std::shared_ptr<State> state, int deviceId)
      : m_state(std::move(state)), m_deviceId(deviceId) {
    m_state->Record(m_deviceId, CapturedMidi::Kind::Open, 0);
  }
  // Record has to finish before the lock is taken here, because it locks the same mutex and would
  // otherwise deadlock. The Close event is therefore in the log slightly before the count drops.
  ~CCaptureOutPort() override {
    m_state->Record(m_deviceId, CapturedMidi::Kind::Close, 0);
    std::lock_guard lock(m_state->mutex);
    --m_state->openOutputs;
  }
  MidiResult SendShort(DWORD message) override {
    m_state->Record(m_deviceId, CapturedMidi::Kind::Short, message);
    return MidiResult::Ok;
  }
  MidiResult Reset() override {
    m_state->Record(m_deviceId, CapturedMidi::Kind::Reset, 0);
    return MidiResult::Ok;
  }
  MidiResult SetVolume(DWORD volume) override {
    m_state->Record(m_deviceId, CapturedMidi::Kind::Volume, volume);
    return MidiResult::Ok;
  }

private:
  std::shared_ptr<State> m_state;
  int m_deviceId;
};

class CCaptureInPort : public IMidiInPort {
public:
  CCaptureInPort(std::shared_ptr<State> state, std::shared_ptr<State::Input> input)
      : m_state(std::move(state)), m_input(std::move(input)) {}
  // Removes by pointer, not by device number, so closing one of two inputs on the same device
  // leaves the other in place.
  ~CCaptureInPort() override {
    std::lock_guard lock(m_state->mutex);
    auto& list = m_state->openInputs;
    list.erase(std::remove(list.begin(), list.end(), m_input), list.end());
  }
  MidiResult Start() override { return Set(true); }
  MidiResult Stop() override { return Set(false); }

private:
  MidiResult Set(bool started) {
    std::lock_guard lock(m_state->mutex);
    m_input->started = started;
    return MidiResult::Ok;
  }
  std::shared_ptr<State> m_state;
  std::shared_ptr<State::Input> m_input;
};

// A device without an entry counts as Ok, so setting Ok for a device undoes an earlier configured
// failure.
template <class Map>
MidiResult Configured(const Map& map, int deviceId) {
  auto it = map.find(deviceId);
  return it == map.end() ? MidiResult::Ok : it->second;
}

}  // namespace

CCaptureMidiDriver::CCaptureMidiDriver(std::vector<MidiOutCaps> outputs,
                                       std::vector<MidiInCaps> inputs)
    : m_state(std::make_shared<State>()) {
  m_state->outputs = std::move(outputs);
  m_state->inputs = std::move(inputs);
}

CCaptureMidiDriver::~CCaptureMidiDriver() = default;

void CCaptureMidiDriver::SetOpenResult(int deviceId, MidiResult result) {
  std::lock_guard lock(m_state->mutex);
  m_state->openResults[deviceId] = result;
}

void CCaptureMidiDriver::SetCapsResult(int deviceId, MidiResult result) {
  std::lock_guard lock(m_state->mutex);
  m_state->capsResults[deviceId] = result;
}

std::vector<CapturedMidi> CCaptureMidiDriver::Events() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->events;
}

std::vector<DWORD> CCaptureMidiDriver::Messages() const {
  std::lock_guard lock(m_state->mutex);
  std::vector<DWORD> out;
  for (const CapturedMidi& e : m_state->events)
    if (e.kind == CapturedMidi::Kind::Short) out.push_back(e.value);
  return out;
}

void CCaptureMidiDriver::Clear() {
  std::lock_guard lock(m_state->mutex);
  m_state->events.clear();
}

int CCaptureMidiDriver::OpenOutputs() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->openOutputs;
}

// Copies the matching inputs under the lock and calls them after releasing it, so a callback may
// itself send to a capture port or query the driver without deadlock. The shared pointers keep an
// input alive if its port is destroyed meanwhile. With two started inputs and one stopped on
// device 0, the result is 2; an input with an empty callback counts too.
int CCaptureMidiDriver::Feed(int deviceId, DWORD message, DWORD timeMs) {
  std::vector<std::shared_ptr<State::Input>> targets;
  {
    std::lock_guard lock(m_state->mutex);
    for (const auto& in : m_state->openInputs)
      if (in->deviceId == deviceId && in->started) targets.push_back(in);
  }
  for (const auto& in : targets)
    if (in->callback) in->callback(message, timeMs);
  return static_cast<int>(targets.size());
}

int CCaptureMidiDriver::OutputCount() {
  std::lock_guard lock(m_state->mutex);
  return static_cast<int>(m_state->outputs.size());
}

MidiResult CCaptureMidiDriver::OutputCaps(int deviceId, MidiOutCaps& caps) {
  std::lock_guard lock(m_state->mutex);
  if (MidiResult r = Configured(m_state->capsResults, deviceId); r != MidiResult::Ok) return r;
  // Tested before the range check, which would reject -1, but after the configured result, so a
  // test can make the mapper fail as well.
  if (deviceId == kMidiMapper) {
    caps = MidiOutCaps{};
    caps.name = "Capture Synthesizer";
    caps.volume = true;
    return MidiResult::Ok;
  }
  if (deviceId < 0 || deviceId >= static_cast<int>(m_state->outputs.size()))
    return MidiResult::BadDeviceId;
  caps = m_state->outputs[static_cast<std::size_t>(deviceId)];
  return MidiResult::Ok;
}

MidiResult CCaptureMidiDriver::OpenOutput(int deviceId, std::unique_ptr<IMidiOutPort>& port) {
  {
    std::lock_guard lock(m_state->mutex);
    if (MidiResult r = Configured(m_state->openResults, deviceId); r != MidiResult::Ok) return r;
    if (deviceId != kMidiMapper &&
        (deviceId < 0 || deviceId >= static_cast<int>(m_state->outputs.size())))
      return MidiResult::BadDeviceId;
    // Counted under the same lock as the checks. The block must end before the port is made, since
    // the port's constructor logs its Open event and needs the mutex. On an error return neither
    // the count nor port has changed.
    ++m_state->openOutputs;
  }
  port = std::make_unique<CCaptureOutPort>(m_state, deviceId);
  return MidiResult::Ok;
}

int CCaptureMidiDriver::InputCount() {
  std::lock_guard lock(m_state->mutex);
  return static_cast<int>(m_state->inputs.size());
}

MidiResult CCaptureMidiDriver::InputCaps(int deviceId, MidiInCaps& caps) {
  std::lock_guard lock(m_state->mutex);
  if (MidiResult r = Configured(m_state->capsResults, deviceId); r != MidiResult::Ok) return r;
  if (deviceId < 0 || deviceId >= static_cast<int>(m_state->inputs.size()))
    return MidiResult::BadDeviceId;
  caps = m_state->inputs[static_cast<std::size_t>(deviceId)];
  return MidiResult::Ok;
}

MidiResult CCaptureMidiDriver::OpenInput(int deviceId, MidiInCallback callback,
                                         std::unique_ptr<IMidiInPort>& port) {
  std::lock_guard lock(m_state->mutex);
  if (MidiResult r = Configured(m_state->openResults, deviceId); r != MidiResult::Ok) return r;
  // No exception for the mapper here: -1 is a bad device for input.
  if (deviceId < 0 || deviceId >= static_cast<int>(m_state->inputs.size()))
    return MidiResult::BadDeviceId;
  // started keeps its default of false, so Feed passes the input over until Start is called.
  auto input = std::make_shared<State::Input>(State::Input{deviceId, std::move(callback)});
  m_state->openInputs.push_back(input);
  port = std::make_unique<CCaptureInPort>(m_state, input);
  return MidiResult::Ok;
}
