/*
 * Plays short messages through FluidSynth, which is loaded with dlopen on first need. Fluid()
 * returns a table of function pointers, and Create tests its loaded flag before calling through
 * it. Create then builds settings, synth, sound font and audio driver in that order, and an early
 * return lets Impl release what exists so far. Shared keeps one instance for the process, to which
 * ports from MakeSynthesizerPort refer. Messages, volume and resets go from a port to the synth,
 * while Render lets a caller pull the sound itself when no audio driver runs.
 */
#include "platform/midi/synthesizer.h"

#include <dlfcn.h>
#include <fluidsynth.h>

#include <cstdlib>
#include <mutex>

#include "platform/core/file.h"
#include "platform/midi/short_message.h"

namespace {
// The synthesizer library is loaded when the first synthesizer is made, not with the
// program: it brings the audio, sound-file and codec libraries it needs, which would cost
// every start-up memory for a synthesizer that may never play.
#define QVX_FLUID_FUNCTIONS(X) \
  X(delete_fluid_audio_driver) \
  X(delete_fluid_settings) \
  X(delete_fluid_synth) \
  X(fluid_set_log_function) \
  X(fluid_settings_getstr_default) \
  X(fluid_settings_setint) \
  X(fluid_settings_setnum) \
  X(fluid_settings_setstr) \
  X(fluid_synth_all_notes_off) \
  X(fluid_synth_cc) \
  X(fluid_synth_channel_pressure) \
  X(fluid_synth_key_pressure) \
  X(fluid_synth_noteoff) \
  X(fluid_synth_noteon) \
  X(fluid_synth_pitch_bend) \
  X(fluid_synth_program_change) \
  X(fluid_synth_set_gain) \
  X(fluid_synth_sfload) \
  X(fluid_synth_write_float) \
  X(new_fluid_audio_driver) \
  X(new_fluid_settings) \
  X(new_fluid_synth) \

// The function list expands here to pointers and in LoadFluid to lookups, so a name added to the
// list gets both. decltype takes each type from the FluidSynth header without using the symbol, so
// the program needs no link to the library.
struct FluidApi {
#define QVX_FLUID_MEMBER(f) decltype(&::f) f = nullptr;
  QVX_FLUID_FUNCTIONS(QVX_FLUID_MEMBER)
#undef QVX_FLUID_MEMBER
  bool loaded = false;
};

FluidApi LoadFluid() {
  FluidApi api;
  void* library = nullptr;
  // The versioned name comes first, as the plain one is usually installed with the development
  // package alone. The library is not closed again, so the pointers stay valid for the life of the
  // process.
  for (const char* name : {"libfluidsynth.so.3", "libfluidsynth.so"})
    if ((library = dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE))) break;
  if (!library) return api;
  bool all = true;
// all stands last in the condition so that the lookup runs even after an earlier one has failed.
// One missing function is enough to leave loaded false.
#define QVX_FLUID_RESOLVE(f) all = (api.f = reinterpret_cast<decltype(&::f)>(dlsym(library, #f))) != nullptr && all;
  QVX_FLUID_FUNCTIONS(QVX_FLUID_RESOLVE)
#undef QVX_FLUID_RESOLVE
  api.loaded = all;
  return api;
}

// Loaded on first use; loaded is false when the library is missing.
const FluidApi& Fluid() {
  // Initialised once, even with several threads arriving together. A failed load is remembered as
  // well, so a library installed later is found after a restart.
  static const FluidApi api = LoadFluid();
  return api;
}

constexpr double kFullGain = 0.6;
constexpr int kChannels = 16;
const char* const kSoundFontFolder = "/usr/share/sounds/sf2/";

void QuietLog(int, const char*, void*) {}

// The log functions belong to the library, not to one synth, so setting them once is enough. This
// calls through the table, so loaded must already be true.
void SilenceLibraryLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
      Fluid().fluid_set_log_function(level, QuietLog, nullptr);
  });
}

// A variable that is set but empty counts as unset.
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}

}  // namespace

struct CSynthesizer::Impl {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  fluid_audio_driver_t* driver = nullptr;
  // Reverse order of creation: the audio driver pulls sound from the synth on its own thread, so
  // it must stop first, and the synth was built on the settings. Members may be null because
  // Create can fail halfway.
  ~Impl() {
    if (driver) Fluid().delete_fluid_audio_driver(driver);
    if (synth) Fluid().delete_fluid_synth(synth);
    if (settings) Fluid().delete_fluid_settings(settings);
  }
};

// A path from the environment is returned without checking that it exists. Create checks it and
// reports NoSoundFont, so a wrong path does not quietly select another font.
std::string CSynthesizer::DefaultSoundFont() {
  std::string env = EnvOr("QVX20_SOUNDFONT", "");
  if (!env.empty()) return env;
  for (const char* name : {"default-GM.sf2", "FluidR3_GM.sf2"}) {
    std::string path = std::string(kSoundFontFolder) + name;
    if (FileExists(path)) return path;
  }
  return {};
}

std::unique_ptr<CSynthesizer> CSynthesizer::Create(const SynthesizerOptions& options,
                                                   MidiResult& result) {
  if (!Fluid().loaded) {
    result = MidiResult::NoDriver;
    return nullptr;
  }
  SilenceLibraryLog();
  std::string soundFont = options.soundFont.empty() ? DefaultSoundFont() : options.soundFont;
  if (soundFont.empty() || !FileExists(soundFont)) {
    result = MidiResult::NoSoundFont;
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->settings = Fluid().new_fluid_settings();
  if (!impl->settings) {
    result = MidiResult::DeviceError;
    return nullptr;
  }
  // Samples are read when a channel selects their preset, not all at load.
  Fluid().fluid_settings_setint(impl->settings, "synth.dynamic-sample-loading", 1);
  Fluid().fluid_settings_setnum(impl->settings, "synth.gain", kFullGain);
  // The channel count takes effect when the synth is created, so it has to be set before
  // new_fluid_synth.
  Fluid().fluid_settings_setint(impl->settings, "synth.midi-channels", kChannels);
  impl->synth = Fluid().new_fluid_synth(impl->settings);
  if (!impl->synth) {
    result = MidiResult::DeviceError;
    return nullptr;
  }
  if (Fluid().fluid_synth_sfload(impl->synth, soundFont.c_str(), 1) == FLUID_FAILED) {
    result = MidiResult::NoSoundFont;
    return nullptr;
  }

  // Names given in the options win, then the environment variable, which is tried alone. Otherwise
  // the library's default comes first and the three names follow; a default of alsa is then listed
  // twice, which costs a second attempt if the others fail too.
  std::vector<std::string> drivers = options.audioDrivers;
  if (drivers.empty()) {
    std::string env = EnvOr("QVX20_AUDIO_DRIVER", "");
    if (!env.empty()) {
      drivers.push_back(env);
    } else {
      char* def = nullptr;
      if (Fluid().fluid_settings_getstr_default(impl->settings, "audio.driver", &def) == FLUID_OK && def &&
          *def)
        drivers.push_back(def);
      for (const char* d : {"pipewire", "pulseaudio", "alsa"}) drivers.push_back(d);
    }
  }
  std::string used;
  for (const std::string& d : drivers) {
    // Counts as a choice but leaves impl->driver null, which is the state Render requires.
    if (d == "none") {
      used = d;
      break;
    }
    if (Fluid().fluid_settings_setstr(impl->settings, "audio.driver", d.c_str()) != FLUID_OK) continue;
    impl->driver = Fluid().new_fluid_audio_driver(impl->settings, impl->synth);
    if (impl->driver) {
      used = d;
      break;
    }
  }
  // Without a sound device playback would be silent and nothing would say so.
  if (used.empty()) {
    result = MidiResult::NoAudioOutput;
    return nullptr;
  }

  std::unique_ptr<CSynthesizer> synth(new CSynthesizer(std::move(impl)));
  synth->m_soundFont = soundFont;
  synth->m_driver = used;
  result = MidiResult::Ok;
  return synth;
}

// Creation runs under the lock, so callers arriving together wait and get the same synth. A
// failure leaves shared null and the next call tries again; a lazy port that has already failed
// does not ask again, so a retry takes a newly opened port.
CSynthesizer* CSynthesizer::Shared(MidiResult& result) {
  static std::mutex mutex;
  static std::unique_ptr<CSynthesizer> shared;
  std::lock_guard lock(mutex);
  if (!shared) {
    shared = Create({}, result);
    return shared.get();
  }
  result = MidiResult::Ok;
  return shared.get();
}

CSynthesizer::CSynthesizer(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
CSynthesizer::~CSynthesizer() = default;

void CSynthesizer::SendShort(DWORD message) {
  const ShortMessage m = ShortMessage::Unpack(message);
  fluid_synth_t* s = m_impl->synth;
  const int ch = m.Channel();
  switch (m.Kind()) {
    case 0x80: Fluid().fluid_synth_noteoff(s, ch, m.data1 & 0x7F); break;
    case 0x90:
      if ((m.data2 & 0x7F) == 0)
        Fluid().fluid_synth_noteoff(s, ch, m.data1 & 0x7F);
      else
        Fluid().fluid_synth_noteon(s, ch, m.data1 & 0x7F, m.data2 & 0x7F);
      break;
    case 0xA0: Fluid().fluid_synth_key_pressure(s, ch, m.data1 & 0x7F, m.data2 & 0x7F); break;
    case 0xB0: Fluid().fluid_synth_cc(s, ch, m.data1 & 0x7F, m.data2 & 0x7F); break;
    case 0xC0: Fluid().fluid_synth_program_change(s, ch, m.data1 & 0x7F); break;
    case 0xD0: Fluid().fluid_synth_channel_pressure(s, ch, m.data1 & 0x7F); break;
    // Joins two 7-bit halves, low half first. The centre position has data 0 and 0x40, and 0x40 <<
    // 7 = 8192, the middle of 0 to 16383.
    case 0xE0: Fluid().fluid_synth_pitch_bend(s, ch, (m.data1 & 0x7F) | ((m.data2 & 0x7F) << 7)); break;
    default: break;  // system messages mean nothing to the synthesizer
  }
}

void CSynthesizer::AllNotesOff() {
  for (int ch = 0; ch < kChannels; ++ch) {
    // Sustain is released first, because a held pedal would keep the notes sounding after their
    // note off.
    Fluid().fluid_synth_cc(m_impl->synth, ch, 64, 0);
    Fluid().fluid_synth_all_notes_off(m_impl->synth, ch);
  }
}

// Uses the low word, the left volume, for both sides. 0xFFFF gives the full gain of 0.6 and 0x8000
// about 0.3.
void CSynthesizer::SetVolume(DWORD volume) {
  Fluid().fluid_synth_set_gain(m_impl->synth,
                       static_cast<float>(kFullGain * static_cast<double>(volume & 0xFFFF) / 0xFFFF));
}

// Refuses while an audio driver exists, since that driver already takes the samples from the
// synth. Zero frames succeed with an empty buffer.
bool CSynthesizer::Render(int frames, std::vector<float>& interleaved) {
  if (m_impl->driver || frames < 0) return false;
  interleaved.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
  if (frames == 0) return true;
  // Both channels go to the same buffer, left from offset 0 and right from offset 1 in steps of 2,
  // so frame 3 lands at 6 and 7.
  return Fluid().fluid_synth_write_float(m_impl->synth, frames, interleaved.data(), 0, 2,
                                 interleaved.data(), 1, 2) == FLUID_OK;
}

namespace {
class CSynthesizerPort : public IMidiOutPort {
public:
  explicit CSynthesizerPort(CSynthesizer& synth) : m_synth(synth) {}
  ~CSynthesizerPort() override { m_synth.AllNotesOff(); }
  // Gives Ok for dropped messages too, and the library's own return codes are not passed on.
  MidiResult SendShort(DWORD message) override {
    if (ShortMessage::Unpack(message).Length() != 0) m_synth.SendShort(message);
    return MidiResult::Ok;
  }
  MidiResult Reset() override {
    m_synth.AllNotesOff();
    return MidiResult::Ok;
  }
  MidiResult SetVolume(DWORD volume) override {
    m_synth.SetVolume(volume);
    return MidiResult::Ok;
  }

private:
  // Not owned, so the synth must outlive the port. Notes and gain belong to the synth, so ports on
  // the same one share them.
  CSynthesizer& m_synth;
};
}  // namespace

std::unique_ptr<IMidiOutPort> MakeSynthesizerPort(CSynthesizer& synth) {
  return std::make_unique<CSynthesizerPort>(synth);
}
