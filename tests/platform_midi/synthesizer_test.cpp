/*
 * Runs the synthesizer without an audio device and pulls the samples out itself, judging sound and
 * silence by their root mean square level. Messages go in as packed numbers, either directly or
 * through a port, and each stretch of sound has to be rendered before its effect can be measured.
 * Other tests cover what creation reports when the sound font or the audio driver is unusable, and
 * several threads sending while another renders.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/midi/synthesizer.h"

namespace {

constexpr int kRate = 44100;  // the synthesizer's default sample rate

// An empty buffer counts as silence, which also avoids a division by zero.
double Rms(const std::vector<float>& s) {
  double sum = 0;
  for (float v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
}

std::unique_ptr<CSynthesizer> Quiet() {
  // Starts as an error, so the check below proves that creation stored its result.
  MidiResult r = MidiResult::DeviceError;
  SynthesizerOptions o;
  o.audioDrivers = {"none"};
  auto synth = CSynthesizer::Create(o, r);
  EXPECT_EQ(r, MidiResult::Ok);
  return synth;
}

}  // namespace

TEST(Synthesizer, PlaysAScaleAndFallsSilentAfterAllNotesOff) {
  auto synth = Quiet();
  ASSERT_TRUE(synth);
  EXPECT_EQ(synth->AudioDriver(), "none");
  std::vector<float> buf;
  ASSERT_TRUE(synth->Render(kRate / 10, buf));
  EXPECT_LT(Rms(buf), 1e-6);

  // The low byte 0xC1 is a program change on zero-based channel 1, and 0x19 is program 25. Only
  // note 67 in the loop below is played there.
  synth->SendShort(0x0019C1);  // channel 2: steel guitar, loaded when chosen
  for (int note : {60, 62, 64, 65, 67, 69, 71, 72}) {
    const int channel = note == 67 ? 1 : 0;
    synth->SendShort(static_cast<DWORD>(0x90 | channel) | (note << 8) | (100 << 16));
    ASSERT_TRUE(synth->Render(kRate / 4, buf));
    EXPECT_GT(Rms(buf), 0.005) << note;
    synth->SendShort(static_cast<DWORD>(0x80 | channel) | (note << 8));
  }
  // This note gets no note-off, and the pedal would hold it anyway, so silence later on must come
  // from AllNotesOff.
  synth->SendShort(0x7F3C90);
  synth->SendShort(0x7F40B0);  // sustain held
  synth->AllNotesOff();
  synth->Render(kRate * 2, buf);  // the release dies away
  ASSERT_TRUE(synth->Render(kRate / 10, buf));
  EXPECT_LT(Rms(buf), 1e-4);
}

TEST(Synthesizer, VolumeScalesTheOutput) {
  auto synth = Quiet();
  ASSERT_TRUE(synth);
  std::vector<float> full, none;
  synth->SendShort(0x643C90);
  synth->Render(kRate / 4, full);
  synth->SetVolume(0);
  // The tail is rendered and passed over; the next tenth of a second is what gets measured.
  synth->Render(kRate / 2, none);  // effects still ring out
  synth->Render(kRate / 10, none);
  EXPECT_GT(Rms(full), 0.005);
  EXPECT_LT(Rms(none), Rms(full) / 50);  // the held note is silenced; a faint reverb remains
}

TEST(Synthesizer, WithoutSoundFontOrAudioDeviceItStillBehaves) {
  MidiResult r = MidiResult::Ok;
  SynthesizerOptions missing;
  missing.soundFont = testing::TempDir() + "/no_such_font.sf2";
  EXPECT_EQ(CSynthesizer::Create(missing, r), nullptr);
  EXPECT_EQ(r, MidiResult::NoSoundFont);

  SynthesizerOptions garbage;
  garbage.soundFont = testing::TempDir() + "/garbage.sf2";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the synthesizer opens it.
  std::ofstream(garbage.soundFont) << "RIFF and nothing else";
  EXPECT_EQ(CSynthesizer::Create(garbage, r), nullptr);
  EXPECT_EQ(r, MidiResult::NoSoundFont);
  std::remove(garbage.soundFont.c_str());

  // No audio driver opens: the synthesizer is not made, so playback cannot be silent
  // without a word; its text fits a message box.
  SynthesizerOptions noDevice;
  noDevice.audioDrivers = {"no-such-driver", "another-missing-driver"};
  EXPECT_EQ(CSynthesizer::Create(noDevice, r), nullptr);
  EXPECT_EQ(r, MidiResult::NoAudioOutput);
  EXPECT_LE(MidiResultText(r).size(), 128u);
  EXPECT_NE(MidiResultText(r).find("QVX20_AUDIO_DRIVER"), std::string::npos);

  // Rendering into nothing is asked for by name, also after drivers that fail.
  SynthesizerOptions orNone;
  // Drivers are tried in order: the first fails, and the second is taken and reported by name.
  orNone.audioDrivers = {"no-such-driver", "none"};
  auto synth = CSynthesizer::Create(orNone, r);
  ASSERT_TRUE(synth);
  EXPECT_EQ(r, MidiResult::Ok);
  EXPECT_EQ(synth->AudioDriver(), "none");
  synth->SendShort(0x643C90);
  std::vector<float> buf;
  EXPECT_TRUE(synth->Render(64, buf));
}

TEST(Synthesizer, SoundFontFromTheEnvironmentElseTheSystemDefault) {
  // The last argument makes the call replace a value already set in the environment.
  setenv("QVX20_SOUNDFONT", "/tmp/mine.sf2", 1);
  EXPECT_EQ(CSynthesizer::DefaultSoundFont(), "/tmp/mine.sf2");
  unsetenv("QVX20_SOUNDFONT");
  // Searching backwards from position 0 can match only at the start, so this tests for the prefix.
  EXPECT_EQ(CSynthesizer::DefaultSoundFont().rfind("/usr/share/sounds/sf2/", 0), 0u);
}

TEST(Synthesizer, PortTakesMessagesFromSeveralThreadsAndDropsWhatIsNoShortMessage) {
  auto synth = Quiet();
  ASSERT_TRUE(synth);
  auto port = MakeSynthesizerPort(*synth);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        // Notes stay within 40 to 79, and each thread has a channel of its own. Even rounds send
        // velocity 90, odd ones velocity 0.
        const DWORD note = 40 + static_cast<DWORD>((i + t * 7) % 40);
        EXPECT_EQ(port->SendShort(static_cast<DWORD>(0x90 + t) | (note << 8) | ((i % 2) ? 0u : 90u << 16)),
                  MidiResult::Ok);
      }
    });
  std::vector<float> buf;
  for (int i = 0; i < 20; ++i) synth->Render(256, buf);  // rendering while they send
  for (auto& th : threads) th.join();
  // Judged by the low byte, none of these starts a short message; the port still answers Ok, so a
  // caller sees no failure.
  for (DWORD junk : {0x00u, 0x7F3C3Cu, 0xF0u, 0xFFu, 0x2FFFu})
    EXPECT_EQ(port->SendShort(junk), MidiResult::Ok);
  EXPECT_EQ(port->Reset(), MidiResult::Ok);
  EXPECT_EQ(port->SetVolume(0x8000), MidiResult::Ok);
}
