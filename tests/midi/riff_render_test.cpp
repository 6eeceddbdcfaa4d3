#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "midi/qvx_midi.h"
#include "model/document.h"
#include "model/song_services.h"
#include "platform/midi/synthesizer.h"

namespace {
constexpr int kRate = 44100;
constexpr double kMsPerTick = 500000 / 120000.0;  // 120 beats per minute

// Eighth notes, as the note entry puts them.
class EighthNotes : public CSongServices {
public:
  int GetNoteDuration() const override { return 60; }
};

struct Riff {
  int string, fret;
};

// Writes mono 16-bit samples as a WAV file.
void WriteWav(const char* path, const std::vector<float>& mono) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return;
  auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
  const auto bytes = static_cast<std::uint32_t>(mono.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16), u16(1), u16(1), u32(kRate), u32(kRate * 2), u16(2), u16(16);
  std::fwrite("data", 1, 4, f);
  u32(bytes);
  for (float s : mono) u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(s, -1.0f, 1.0f) * 32767)));
  std::fclose(f);
}

// The fundamental of a stretch of sound by autocorrelation, in Hz (0 when none): the
// shortest period whose correlation comes near the best one's (its multiples score as high).
double Pitch(const std::vector<float>& s, std::size_t from, std::size_t length) {
  const int minLag = kRate / 1000, maxLag = kRate / 60;
  if (from + length + static_cast<std::size_t>(maxLag) > s.size()) return 0;
  std::vector<double> sums(static_cast<std::size_t>(maxLag) + 1, 0.0);
  double best = 0;
  for (int lag = minLag; lag <= maxLag; ++lag) {
    double sum = 0;
    for (std::size_t i = 0; i < length; ++i) sum += s[from + i] * s[from + i + static_cast<std::size_t>(lag)];
    sums[static_cast<std::size_t>(lag)] = sum;
    best = std::max(best, sum);
  }
  for (int lag = minLag + 1; lag < maxLag; ++lag) {
    const double v = sums[static_cast<std::size_t>(lag)];
    if (v >= 0.9 * best && v >= sums[static_cast<std::size_t>(lag - 1)] && v >= sums[static_cast<std::size_t>(lag + 1)])
      return static_cast<double>(kRate) / lag;
  }
  return 0;
}
}  // namespace

// A two-bar riff entered note by note plays through the built-in synthesizer with each note
// at its time and pitch.
TEST(RiffRender, TheNotesSoundAtTheirTimesAndPitches) {
  MidiResult result = MidiResult::DeviceError;
  SynthesizerOptions quiet;
  quiet.audioDrivers = {"none"};
  auto synth = CSynthesizer::Create(quiet, result);
  if (!synth) GTEST_SKIP() << "no sound font on this machine";

  EighthNotes services;
  CSongServices* previous = SetSongServices(&services);
  CQVX20Doc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  const std::vector<Riff> riff = {{5, 0}, {5, 3}, {4, 0}, {4, 2}, {3, 0}, {3, 2}, {2, 0}, {2, 2},
                                  {2, 0}, {3, 2}, {3, 0}, {4, 2}, {4, 0}, {5, 3}, {5, 0}, {5, 0}};
  int tick = 0;
  for (const Riff& r : riff) {
    doc.SetInsertTick(tick);
    ASSERT_NE(doc.InsertNoteAt(r.string, r.fret, 1, CQVX20Doc::kInsertNote, nullptr), 0);
    tick += 60;
  }
  SetSongServices(previous);
  ASSERT_EQ(doc.GetBarCount(), 2);

  CQVXMidi midi;
  midi.SetDocument(&doc);
  midi.CompileSong(0, static_cast<int>(CompileMode::NotesOnly), false, nullptr);
  MidiEventList list = midi.GetCollection().GetMainList();
  CQVXMidiCollection::SortAndComputeDeltas(list);

  // Played in time into a buffer, as the song thread would play it.
  std::vector<float> mono, frames;
  double renderedMs = 0;
  auto renderTo = [&](double ms) {
    const int n = static_cast<int>((ms - renderedMs) * kRate / 1000.0);
    if (n <= 0) return;
    synth->Render(n, frames);
    for (int i = 0; i < n; ++i) mono.push_back(0.5f * (frames[2 * i] + frames[2 * i + 1]));
    renderedMs += n * 1000.0 / kRate;
  };
  for (const MidiEvent& e : list) {
    renderTo(e.tick * kMsPerTick);
    if (e.message && !e.IsTempo()) synth->SendShort(e.message);
  }
  renderTo(renderedMs + 500);
  WriteWav((testing::TempDir() + "/riff.wav").c_str(), mono);

  // Onsets: where the energy of the sound's changes (its first difference, which brings
  // out attacks) in 10 ms windows, 5 ms apart, rises past 2.5 times its least of the last 25 ms.
  const std::size_t hop = kRate / 200, window = kRate / 100;
  std::vector<double> energy;
  for (std::size_t i = 1; i + window <= mono.size(); i += hop) {
    double sum = 0;
    for (std::size_t k = 0; k < window; ++k) {
      const double d = mono[i + k] - mono[i + k - 1];
      sum += d * d;
    }
    energy.push_back(sum);
  }
  std::vector<double> onsetsMs;
  for (std::size_t w = 1; w < energy.size(); ++w) {
    double base = energy[w - 1];
    for (std::size_t k = w >= 6 ? w - 6 : 0; k + 1 < w; ++k) base = std::min(base, energy[k]);
    const double ms = static_cast<double>(w) * 5.0;
    if (energy[w] > 1e-5 && energy[w] > 2.5 * base && (onsetsMs.empty() || ms - onsetsMs.back() > 100))
      onsetsMs.push_back(ms);
  }
  ASSERT_EQ(onsetsMs.size(), riff.size());
  const auto& tuning = doc.GetTuning(0);
  for (std::size_t i = 0; i < riff.size(); ++i) {
    const double due = static_cast<double>(i) * 60 * kMsPerTick;
    EXPECT_NEAR(onsetsMs[i], due, 20.0) << "note " << i;
    const int midiNote = tuning->GetStringNote(riff[i].string) + riff[i].fret;
    const double hz = 440.0 * std::pow(2.0, (midiNote - 69) / 12.0);
    const double heard = Pitch(mono, static_cast<std::size_t>((due + 40) * kRate / 1000), 2048);
    // Within a semitone and a half: a wrong fret, string or octave is off by more.
    EXPECT_NEAR(std::log2(heard / hz) * 12, 0.0, 1.5) << "note " << i << " heard " << heard << " Hz";
  }
}
