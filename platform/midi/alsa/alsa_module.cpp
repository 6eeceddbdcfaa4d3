// The module of the ALSA sequencer ports (see platform/midi/alsa_module.h).
#include <RtMidi.h>

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/midi/alsa_module.h"
#include "platform/midi/short_message.h"

namespace {

// Set by the exported entry before it hands out the table, so Start and Receive can call it
// unchecked.
DWORD (*g_clock)() = nullptr;  // the program's millisecond clock

// Also the prefix by which Ports recognises this program's own ports.
const char* const kClientName = "QVX20";

// With an error callback set, RtMidi reports errors to it instead of printing or throwing them.
void QuietErrors(RtMidiError::Type, const std::string&, void*) {}

// A sequencer client, or nullptr when the sequencer cannot be reached.
template <class T>
std::unique_ptr<T> MakeClient() {
  if (access("/dev/snd/seq", R_OK | W_OK) != 0) return nullptr;
  try {
    auto client = std::make_unique<T>(RtMidi::LINUX_ALSA, kClientName);
    // Set once the client exists, so a failure inside the constructor still throws and ends in
    // nullptr.
    client->setErrorCallback(QuietErrors, nullptr);
    return client;
  } catch (...) {
    return nullptr;
  }
}

struct Port {
  unsigned index;  // the sequencer's
  std::string name;
};

// The ports other programs offer; ours (opened by this program) are left out, so that
// opening an input does not renumber the outputs.
template <class T>
std::vector<Port> Ports(T& client) {
  std::vector<Port> ports;
  try {
    const unsigned n = client.getPortCount();
    for (unsigned i = 0; i < n; ++i) {
      std::string name = client.getPortName(i);
      // The position in the list and the sequencer's number drift apart here. If port 0 is named
      // "QVX20:..." and port 1 is another program's, the list's entry 0 carries index 1.
      if (name.empty() || name.rfind(std::string(kClientName) + ":", 0) == 0) continue;
      ports.push_back({i, std::move(name)});
    }
  } catch (...) {
  }
  return ports;
}

// Each query makes a client of its own and drops it on return, so the answer reflects the ports at
// that moment.
template <class T>
int PortCount() {
  auto client = MakeClient<T>();
  return client ? static_cast<int>(Ports(*client).size()) : 0;
}

template <class T>
MidiResult PortName(int index, std::string& name) {
  auto client = MakeClient<T>();
  if (!client) return MidiResult::NoDriver;
  const std::vector<Port> ports = Ports(*client);
  // The ports are listed afresh for each call, so an index from an earlier count may no longer
  // fit. name is written only on Ok.
  if (index < 0 || index >= static_cast<int>(ports.size())) return MidiResult::BadDeviceId;
  name = ports[static_cast<std::size_t>(index)].name;
  return MidiResult::Ok;
}

class CAlsaOutPort : public IMidiOutPort {
public:
  explicit CAlsaOutPort(std::unique_ptr<RtMidiOut> out) : m_out(std::move(out)) {}
  // Notes are silenced while the port is still open. Exceptions are swallowed because a destructor
  // must not let them out.
  ~CAlsaOutPort() override {
    Reset();
    try {
      m_out->closePort();
    } catch (...) {
    }
  }
  MidiResult SendShort(DWORD message) override {
    const ShortMessage m = ShortMessage::Unpack(message);
    const int length = m.Length();
    // A message with no length to send counts as done.
    if (length == 0) return MidiResult::Ok;
    // Data bytes have seven bits in MIDI; a set top bit would read as a status byte. 0xC5 goes out
    // as 0x45.
    const unsigned char bytes[3] = {m.status, static_cast<unsigned char>(m.data1 & 0x7F),
                                    static_cast<unsigned char>(m.data2 & 0x7F)};
    return Send(bytes, static_cast<std::size_t>(length));
  }
  // The pedal is released first, since a held one would keep notes sounding after they are
  // switched off. The channel sits in the low four bits of the status: channel 9 gives 0xB9. The
  // first failure ends the loop.
  MidiResult Reset() override {
    for (unsigned char ch = 0; ch < 16; ++ch) {
      const unsigned char sustainOff[3] = {static_cast<unsigned char>(0xB0 | ch), 64, 0};
      const unsigned char allNotesOff[3] = {static_cast<unsigned char>(0xB0 | ch), 123, 0};
      if (Send(sustainOff, 3) != MidiResult::Ok || Send(allNotesOff, 3) != MidiResult::Ok)
        return MidiResult::DeviceError;
    }
    return MidiResult::Ok;
  }
  MidiResult SetVolume(DWORD) override { return MidiResult::NotSupported; }

private:
  MidiResult Send(const unsigned char* bytes, std::size_t length) {
    std::lock_guard lock(m_mutex);
    try {
      m_out->sendMessage(bytes, length);
      return MidiResult::Ok;
    } catch (...) {
      return MidiResult::DeviceError;
    }
  }
  // Held for one message at a time, so calls from several threads do not overlap inside RtMidi,
  // though their messages may interleave with those of a Reset.
  std::mutex m_mutex;
  std::unique_ptr<RtMidiOut> m_out;
};

// RtMidi calls Receive on its own thread while Start and Stop run on the caller's, which is why
// m_started and m_start are atomic. Messages that arrive while stopped are dropped, not kept.
class CAlsaInPort : public IMidiInPort {
public:
  CAlsaInPort(std::unique_ptr<RtMidiIn> in, MidiInCallback callback)
      : m_in(std::move(in)), m_callback(std::move(callback)) {
    // RtMidi keeps this pointer, so the object must stay at one address until the callback is
    // cancelled.
    m_in->setCallback(&CAlsaInPort::Receive, this);
    m_in->ignoreTypes(true, true, true);  // short messages only
  }
  ~CAlsaInPort() override {
    m_started = false;
    try {
      // m_callback and the atomics are destroyed before m_in, being declared after it, so Receive
      // has to be detached here first.
      m_in->cancelCallback();
      m_in->closePort();
    } catch (...) {
    }
  }
  MidiResult Start() override {
    // Stored before m_started is raised, so a message let through is never timed against an older
    // start.
    m_start = g_clock();
    m_started = true;
    return MidiResult::Ok;
  }
  MidiResult Stop() override {
    m_started = false;
    return MidiResult::Ok;
  }

private:
  static void Receive(double, std::vector<unsigned char>* bytes, void* data) {
    auto* self = static_cast<CAlsaInPort*>(data);
    // Longer input is dropped, as a short message holds at most three bytes.
    if (!self->m_started || !bytes || bytes->empty() || bytes->size() > 3) return;
    ShortMessage m;
    m.status = (*bytes)[0];
    if (bytes->size() > 1) m.data1 = (*bytes)[1];
    if (bytes->size() > 2) m.data2 = (*bytes)[2];
    // The time is counted from Start: started at 5000, a message at 5250 reports 250.
    if (self->m_callback) self->m_callback(m.Pack(), g_clock() - self->m_start.load());
  }
  std::unique_ptr<RtMidiIn> m_in;
  MidiInCallback m_callback;
  std::atomic<bool> m_started{false};
  std::atomic<DWORD> m_start{0};
};

int AlsaOutputCount() { return PortCount<RtMidiOut>(); }
int AlsaInputCount() { return PortCount<RtMidiIn>(); }

MidiResult AlsaOutputCaps(int index, MidiOutCaps& caps) {
  // Filled locally, so the caller's caps stay untouched on failure.
  MidiOutCaps c;
  MidiResult r = PortName<RtMidiOut>(index, c.name);
  if (r == MidiResult::Ok) caps = c;
  return r;
}

MidiResult AlsaInputCaps(int index, MidiInCaps& caps) {
  MidiInCaps c;
  MidiResult r = PortName<RtMidiIn>(index, c.name);
  if (r == MidiResult::Ok) caps = c;
  return r;
}

MidiResult AlsaOpenOutput(int index, std::unique_ptr<IMidiOutPort>& port) {
  auto out = MakeClient<RtMidiOut>();
  if (!out) return MidiResult::NoDriver;
  try {
    const std::vector<Port> ports = Ports(*out);
    if (index < 0 || index >= static_cast<int>(ports.size())) return MidiResult::BadDeviceId;
    // Opens by the sequencer's number, not by the list position the caller gave.
    out->openPort(ports[static_cast<std::size_t>(index)].index, "QVX20 Output");
    // Errors go to QuietErrors, so openPort can return normally without an open port.
    if (!out->isPortOpen()) return MidiResult::DeviceError;
  } catch (...) {
    return MidiResult::DeviceError;
  }
  port = std::make_unique<CAlsaOutPort>(std::move(out));
  return MidiResult::Ok;
}

MidiResult AlsaOpenInput(int index, MidiInCallback callback, std::unique_ptr<IMidiInPort>& port) {
  auto in = MakeClient<RtMidiIn>();
  if (!in) return MidiResult::NoDriver;
  try {
    const std::vector<Port> ports = Ports(*in);
    if (index < 0 || index >= static_cast<int>(ports.size())) return MidiResult::BadDeviceId;
    in->openPort(ports[static_cast<std::size_t>(index)].index, "QVX20 Input");
    if (!in->isPortOpen()) return MidiResult::DeviceError;
    // The port is wrapped after it has opened; its messages are ignored until Start.
    port = std::make_unique<CAlsaInPort>(std::move(in), std::move(callback));
  } catch (...) {
    return MidiResult::DeviceError;
  }
  return MidiResult::Ok;
}

// Filled by position, so the order must follow the fields of AlsaModuleApi.
const AlsaModuleApi kApi = {AlsaOutputCount, AlsaOutputCaps, AlsaOpenOutput,
                            AlsaInputCount,  AlsaInputCaps,  AlsaOpenInput};

}  // namespace

// C linkage keeps the name unmangled, as dlsym looks it up by kAlsaModuleEntry. The returned table
// is static and the caller does not free it.
extern "C" __attribute__((visibility("default"))) const AlsaModuleApi* qvx_alsa_midi_api(DWORD (*clock)()) {
  g_clock = clock;
  return &kApi;
}
