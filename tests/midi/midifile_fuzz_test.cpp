// Damaged MIDI files through the whole reading path: the file object, pairing, import into
// a song and compiling it. Each read ends with an error or a partial read, never a crash.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <unistd.h>

#include "midi/midifile.h"
#include "midi/qvx_midi.h"
#include "model/document.h"
#include "platform/core/profile.h"

namespace {
namespace fs = std::filesystem;

// Reads the raw bytes of a file; one that cannot be opened gives an empty vector.
std::vector<BYTE> Load(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class MidiFileFuzzTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test programs that run at the same time out of each other's directory,
    // which TearDown deletes whole.
    dir = fs::temp_directory_path() / ("qvx-midifuzz-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    SetProfilePath((dir / "p.ini").string());
  }
  void TearDown() override {
    SetProfilePath("");
    fs::remove_all(dir);
  }
  // Reads the bytes as a file; a file read in part goes on into a song.
  bool ReadAndImport(const std::vector<BYTE>& bytes, bool import) {
    const fs::path p = dir / "f.mid";
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the reader opens it. Opening also truncates, so nothing remains of a longer file from an
    // earlier call.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
    CMidifile control;
    std::vector<CMidiFileEvent> events;
    if (!ReadMidiFile(p.string(), control, events)) return false;
    PairNoteOffs(events);
    for (const CMidiFileEvent& e : events) {
      // Wrapped arithmetic on huge deltas would show up here as a negative tick or duration.
      EXPECT_GE(e.m_tick, 0);
      EXPECT_GE(e.m_duration, 0);
    }
    if (import) {
      CQVX20Doc doc;
      EXPECT_TRUE(doc.OnNewDocument());
      doc.ImportMidiEvents(events);
      doc.AttachMidiEvents(events);
      CQVXMidi midi;
      midi.SetDocument(&doc);
      midi.CompileSong(0, static_cast<int>(CompileMode::NotesOnly), true, nullptr);
    }
    return true;
  }
  fs::path dir;
};

// A header chunk of 6 data bytes: format 0, one track, division 0x01E0 (480). The format is at
// bytes 8 and 9, the division at 12 and 13, which the damaged copies change.
const std::vector<BYTE> kHeader = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0};
std::vector<BYTE> WithTrack(std::vector<BYTE> header, std::vector<BYTE> body, int claimedLength = -1) {
  // A negative claimedLength writes the true size of the body. Otherwise the claim stands whatever
  // the body holds: 400 is written as 0, 0, 1, 0x90 before 12 bytes of data.
  const std::uint32_t n = claimedLength < 0 ? static_cast<std::uint32_t>(body.size()) : static_cast<std::uint32_t>(claimedLength);
  header.insert(header.end(), {'M', 'T', 'r', 'k', BYTE(n >> 24), BYTE(n >> 16), BYTE(n >> 8), BYTE(n)});
  header.insert(header.end(), body.begin(), body.end());
  return header;
}
}  // namespace

TEST_F(MidiFileFuzzTest, DamagedFilesGiveAnErrorOrAPartialRead) {
  // Key 60 on at once, off after 0x60 (96) file ticks, then the end-of-track event.
  const std::vector<BYTE> note = {0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};
  std::vector<BYTE> zeroDivision = kHeader, smpte = kHeader, format2 = kHeader;
  zeroDivision[12] = zeroDivision[13] = 0;
  // A set high bit in the division word means time-code units instead of ticks per quarter.
  smpte[12] = 0xE7;
  format2[9] = 2;
  // FF FF FF 7F is the largest four-byte variable-length value, 268,435,455. Two such deltas still
  // fit a signed 32-bit tick and must be read; a fifth length byte must be refused.
  const struct {
    const char* name;
    std::vector<BYTE> bytes;
    bool read;
  } cases[] = {
      {"sound file", WithTrack(kHeader, note), true},
      {"truncated track", WithTrack(kHeader, {0x00, 0x90, 0x3C}), false},
      {"track length past the end", WithTrack(kHeader, note, 400), false},
      {"running status without a status", WithTrack(kHeader, {0x00, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00}), false},
      {"huge delta", WithTrack(kHeader, {0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x64, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 0x3C, 0x00}), true},
      {"too long a delta", WithTrack(kHeader, {0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x64}), false},
      {"huge meta length", WithTrack(kHeader, {0x00, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0x7F}), false},
      {"unknown chunk first", [&] {
         std::vector<BYTE> b = kHeader;
         // The chunk's length of 2 matches its data, so a reader that skips by length lands on the
         // track.
         b.insert(b.end(), {'J', 'U', 'N', 'K', 0, 0, 0, 2, 1, 2});
         return WithTrack(b, note);
       }(), true},
      {"format 2", WithTrack(format2, note), true},
      {"zero division", WithTrack(zeroDivision, note), false},
      {"SMPTE division", WithTrack(smpte, note), false},
      {"empty", {}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadAndImport(c.bytes, true), c.read) << c.name;
}

TEST_F(MidiFileFuzzTest, MutatedFilesNeverCrashTheReader) {
  std::vector<std::vector<BYTE>> corpus;
  for (const auto& entry : fs::directory_iterator(fs::path(QVX_TEST_DATA_DIR) / "data"))
    if (entry.path().extension() == ".mid") corpus.push_back(Load(entry.path()));
  ASSERT_GE(corpus.size(), 2u);
  // A fixed seed repeats the same sequence of edits, though the time limit can end it sooner on a
  // slower machine.
  std::mt19937 random(20261219);
  const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int reads = 0, runs = 0;
  for (; runs < 4000 && std::chrono::steady_clock::now() < stop; ++runs) {
    std::vector<BYTE> b = corpus[random() % corpus.size()];
    const int edits = 1 + static_cast<int>(random() % 4);
    // A cut at position 0 empties the file; the check then prevents a modulo by zero below.
    for (int e = 0; e < edits && !b.empty(); ++e) {
      const std::size_t at = random() % b.size();
      switch (random() % 5) {
        case 0: b[at] = static_cast<BYTE>(random()); break;
        case 1: b.resize(at); break;
        case 2: b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), static_cast<BYTE>(random())); break;
        case 3: b.erase(b.begin() + static_cast<std::ptrdiff_t>(at)); break;
        // Near the end of the file fewer than four bytes are overwritten, so the size stays the
        // same.
        default:
          // A large variable-length value or length where one may stand.
          for (std::size_t i = 0; i < 4 && at + i < b.size(); ++i) b[at + i] = i < 3 ? 0xFF : 0x7F;
          break;
      }
    }
    // One run in four goes on into a song and compiles it; the others stop after pairing.
    reads += ReadAndImport(b, runs % 4 == 0) ? 1 : 0;
  }
  // Guards against a pass in which the time limit left almost nothing tested.
  EXPECT_GT(runs, 50);
  EXPECT_GT(reads, 0);  // some damage still leaves a readable file
}
