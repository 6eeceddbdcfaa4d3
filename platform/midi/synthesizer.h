#pragma once
// The built-in General MIDI synthesizer: a software synthesizer with a sound font, playing
// through the machine's audio output, or rendering into nothing when asked to.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/types.h"
#include "platform/midi/midi_device.h"

struct SynthesizerOptions {
  // Empty: QVX20_SOUNDFONT, else the system's default GM sound font.
  std::string soundFont;
  // Audio drivers tried in order; empty: QVX20_AUDIO_DRIVER when set, else the
  // library's default, then pipewire, pulseaudio, alsa. "none" renders into nothing;
  // when no driver named opens, creating fails with NoAudioOutput.
  std::vector<std::string> audioDrivers;
};

class CSynthesizer {
public:
  // Creates the synthesizer; on failure result tells why and nullptr comes back.
  static std::unique_ptr<CSynthesizer> Create(const SynthesizerOptions& options,
                                              MidiResult& result);
  // The one the program plays through, created on first use; nullptr with result set
  // when it cannot be made (it is tried again next time).
  static CSynthesizer* Shared(MidiResult& result);

  ~CSynthesizer();
  CSynthesizer(const CSynthesizer&) = delete;
  CSynthesizer& operator=(const CSynthesizer&) = delete;

  // Thread-safe.
  void SendShort(DWORD message);
  void AllNotesOff();
  // 0 (silent) .. 0xFFFF (full) in the low word; one volume for both sides.
  void SetVolume(DWORD volume);

  const std::string& SoundFont() const { return m_soundFont; }
  // The audio driver in use; "none" when rendering into nothing.
  const std::string& AudioDriver() const { return m_driver; }
  // Renders frames of interleaved stereo samples; only without an audio driver.
  bool Render(int frames, std::vector<float>& interleaved);

  // The sound font the program would use: the environment's, else the system default.
  static std::string DefaultSoundFont();

private:
  struct Impl;
  explicit CSynthesizer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
  std::string m_soundFont;
  std::string m_driver;
};

// Output port of the built-in synthesizer.
std::unique_ptr<IMidiOutPort> MakeSynthesizerPort(CSynthesizer& synth);
