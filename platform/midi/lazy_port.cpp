/*
 * Puts off opening an output device until a message has to sound. Before that, SendShort files
 * settings into per-channel slots through Keep; the first message Keep refuses, or a call to
 * Prepare, runs OpenNow, which opens the device, replays the slots and publishes the port. m_port
 * owns the device port, while m_openPort is the same pointer for senders that take no lock. A
 * failed open stays in m_failure and ends further attempts.
 */
#include "platform/midi/lazy_port.h"

#include <array>
#include <atomic>
#include <mutex>
#include <optional>

#include "platform/midi/short_message.h"

namespace {
constexpr int kChannels = 16;

class CLazyPort : public IMidiOutPort {
public:
  explicit CLazyPort(PortOpener open) : m_open(std::move(open)) {}

  MidiResult SendShort(DWORD message) override {
    const ShortMessage m = ShortMessage::Unpack(message);
    if (m.Length() == 0) return MidiResult::Ok;
    // Once open, sends go straight to the port (itself safe from several threads), so a
    // playback thread never waits for this lock.
    if (IMidiOutPort* open = m_openPort.load(std::memory_order_acquire)) return open->SendShort(message);
    std::lock_guard lock(m_mutex);
    // Another thread may have opened the port since the load above, so m_port is tested again
    // before Keep stores anything. The message that causes OpenNow is not kept; the return below
    // sends it, after the replayed settings.
    if (!m_port && m_failure == MidiResult::Ok && !Keep(m)) OpenNow();
    if (m_failure != MidiResult::Ok) return m_failure;
    return m_port ? m_port->SendShort(message) : MidiResult::Ok;
  }

  MidiResult Prepare() override {
    std::lock_guard lock(m_mutex);
    if (!m_port && m_failure == MidiResult::Ok) OpenNow();
    return m_failure;
  }

  MidiResult Reset() override {
    std::lock_guard lock(m_mutex);
    if (m_port) return m_port->Reset();
    // Nothing has sounded yet, so releasing sustain is all there is to do. The 0 is written even
    // where no value was kept, so a later open sends controller 64 on each channel.
    for (Channel& c : m_channels) c.controllers[kSustain] = 0;
    return MidiResult::Ok;
  }

  MidiResult SetVolume(DWORD volume) override {
    std::lock_guard lock(m_mutex);
    if (m_port) return m_port->SetVolume(volume);
    m_volume = volume;
    return MidiResult::Ok;
  }

private:
  static constexpr int kSustain = 64;
  struct Channel {
    // Empty means not set, so the device's own default is left alone. A slot holds the last value:
    // controller 7 set to 90 and then 100 is replayed once, as 100.
    std::array<std::optional<BYTE>, 128> controllers;
    std::optional<BYTE> program, pressure;
    std::optional<DWORD> bend;
  };

  // Notes off and key pressure need no device yet; channel settings are kept. False for
  // what must sound.
  bool Keep(const ShortMessage& m) {
    Channel& c = m_channels[static_cast<std::size_t>(m.Channel())];
    switch (m.Kind()) {
      case 0x80:
      case 0xA0: return true;
      // Velocity 0 makes a note on a note off, so it opens nothing; velocity 1 does.
      case 0x90: return (m.data2 & 0x7F) == 0;
      case 0xB0: c.controllers[m.data1 & 0x7F] = m.data2 & 0x7F; return true;
      case 0xC0: c.program = m.data1 & 0x7F; return true;
      case 0xD0: c.pressure = m.data1 & 0x7F; return true;
      case 0xE0: c.bend = m.Pack(); return true;
      // System messages, such as the clock 0xF8, are dropped here and do not open the device.
      default: return true;
    }
  }

  void OpenNow() {
    MidiResult result = MidiResult::Ok;
    std::unique_ptr<IMidiOutPort> port = m_open(result);
    if (!port) {
      // A null port with result Ok must still become an error, or m_failure would look like "not
      // tried yet" and the next note would ask the opener again.
      m_failure = result == MidiResult::Ok ? MidiResult::DeviceError : result;
      return;
    }
    if (m_volume) port->SetVolume(*m_volume);
    // Controllers first: a bank select must come before its program change.
    for (int ch = 0; ch < kChannels; ++ch) {
      const Channel& c = m_channels[static_cast<std::size_t>(ch)];
      for (int cc = 0; cc < 128; ++cc)
        if (c.controllers[static_cast<std::size_t>(cc)])
          port->SendShort(ShortMessage{static_cast<BYTE>(0xB0 | ch), static_cast<BYTE>(cc), *c.controllers[static_cast<std::size_t>(cc)]}.Pack());
      if (c.program) port->SendShort(ShortMessage{static_cast<BYTE>(0xC0 | ch), *c.program, 0}.Pack());
      if (c.pressure) port->SendShort(ShortMessage{static_cast<BYTE>(0xD0 | ch), *c.pressure, 0}.Pack());
      if (c.bend) port->SendShort(*c.bend);
    }
    m_port = std::move(port);
    // Pairs with the acquire load in SendShort. It comes after the replay so that a sender on the
    // lock-free path cannot overtake the kept settings.
    m_openPort.store(m_port.get(), std::memory_order_release);
  }

  std::mutex m_mutex;
  PortOpener m_open;
  std::unique_ptr<IMidiOutPort> m_port;  // set once, kept until the port goes
  std::atomic<IMidiOutPort*> m_openPort{nullptr};
  MidiResult m_failure = MidiResult::Ok;
  std::array<Channel, kChannels> m_channels;
  std::optional<DWORD> m_volume;
};
}  // namespace

std::unique_ptr<IMidiOutPort> MakeLazyPort(PortOpener open) { return std::make_unique<CLazyPort>(std::move(open)); }
