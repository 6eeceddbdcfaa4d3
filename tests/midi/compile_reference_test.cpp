// The whole compiled event list of dense songs against a stored reference: every record's
// message, note, track, tick, delta and position word, in played order, for several first
// bars and compile modes. The songs hold repeats with endings, time signature and tempo
// changes, ties and links, bends and slides, dead, silent, strummed and overlong notes,
// rests, two played voices and one that is not, a muted track, channel settings and
// attached MIDI events. Set QVX_WRITE_COMPILE_REFERENCE=1 to write the reference anew.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "midi/qvx_midi.h"
#include "model/document.h"
#include "model/midi_file_event.h"
#include "model/note.h"
#include "model/tab_track.h"
#include "model/tempo_change.h"
#include "model/theory/bend_curve.h"
#include "model/theory/tuning.h"
#include "platform/core/profile.h"

namespace {
const char* const kReferenceFile = QVX_TEST_DATA_DIR "/data/compile_reference.txt";

// A generator of its own keeps the songs the same from one standard library to the next, whose
// distributions may differ. The stored reference depends on the sequence, so adding, dropping or
// moving a Below call changes the values drawn after it.
class Random {
public:
  explicit Random(std::uint32_t seed) : m_state(seed) {}
  int Below(int n) {
    m_state = m_state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat quickly, so the top 24 are used; n must be above 0,
    // and the result lies in 0 to n - 1.
    return static_cast<int>((m_state >> 8) % static_cast<std::uint32_t>(n));
  }

private:
  std::uint32_t m_state;
};

// A song of bars bars: four tablature tracks and the staff tracks of its attached events.
void BuildSong(CQVX20Doc& doc, int bars, std::uint32_t seed) {
  Random r(seed);
  while (doc.GetBarCount() < bars) doc.AppendMeasure(-1);
  while (doc.GetTrackCount() < 4) doc.OnTrackAdd();
  auto bar = [&](int i) { return doc.GetBars()[static_cast<std::size_t>(i % bars)].get(); };
  bar(5)->SetTimeSignature(3, 4);
  bar(5)->SetLength(360);
  bar(9)->SetTimeSignature(6, 8);
  bar(9)->SetLength(360);
  bar(3)->SetRepeatCount(1);
  bar(3)->SetReturnToBar(1);
  bar(7)->SetEndings(1);
  bar(7)->SetRepeatCount(1);
  bar(7)->SetReturnToBar(6);
  bar(8)->SetEndings(2);
  bar(11)->SetRepeatCount(2);
  bar(11)->SetReturnToBar(10);
  // In 14 bars this does not run; in 400 it gives repeats of four bars, 16 to 19, 32 to 35 and so
  // on up to 384 to 387.
  for (int b = 16; b + 3 < bars; b += 16) {
    bar(b + 3)->SetRepeatCount(1 + r.Below(2));
    bar(b + 3)->SetReturnToBar(b);
  }
  // The lengths set above move the later bars, and the ticks read below rely on their starts.
  doc.RecomputeBarStarts();

  auto tab = [&](int t) { return dynamic_cast<CTabTrack*>(doc.GetTrack(t)); };
  CQVXTuning tuning = tab(0)->GetTrackTuning();
  tuning.SetTranspose(-2);
  tab(0)->SetTuning(tuning);
  tab(1)->SetFirstChannel(14);
  tab(2)->SetFirstChannel(7);
  tab(2)->SetSingleChannel(1);
  tab(3)->SetMute(1);

  const int kinds[] = {static_cast<int>(LinkKind::TieEnd), static_cast<int>(LinkKind::TieMiddle),
                       static_cast<int>(LinkKind::LinkEnd), 0};
  const int lengths[] = {60, 120, 120, 240, 30};
  for (int t = 0; t < 4; ++t) {
    for (int v = 0; v < 3; ++v) {
      std::vector<std::unique_ptr<CEvent2>> events;
      for (int b = 0; b < bars; ++b) {
        const CBarInfo2& info = *bar(b);
        std::uint32_t at = info.GetStartTick();
        // Voice 0 fills its bars; voice 1 has a few events, voice 2 one now and then.
        const int most = v == 0 ? 64 : (v == 1 ? 1 + r.Below(3) : r.Below(2));
        for (int k = 0; k < most && at < info.GetEndTick(); ++k) {
          // The last event is cut to fit: at tick 330 of a 360-tick bar, a length of 240 becomes
          // 30.
          const int length = std::min<int>(lengths[r.Below(5)], static_cast<int>(info.GetEndTick() - at));
          auto e = std::make_unique<CEvent2>();
          e->SetStartTick(at);
          e->SetDuration(length);
          if (r.Below(7) == 0) {
            e->MakeRest(at, static_cast<std::int16_t>(length));
          } else {
            const int strings = 1 + r.Below(4);
            // s only grows, so a chord uses no string twice; it may run out of strings before it
            // has the wanted number of notes.
            for (int s = r.Below(2); s < 6 && e->GetNoteCount() < strings; s += 1 + r.Below(2)) {
              CNote2 n(s);
              n.SetMidiNoteRaw(tab(t)->GetTrackTuning().GetStringNote(s) + r.Below(13));
              // 700 ticks outlast the longest event, 240, and run into later ones; otherwise a
              // note stops 2 ticks before its event does.
              n.SetDuration(r.Below(9) == 0 ? 700 : length - 2);
              n.SetVelocity(r.Below(11) == 0 ? 0 : 40 + r.Below(88));
              if (r.Below(6) == 0) n.SetKind(kinds[r.Below(4)]);
              if (r.Below(13) == 0) n.SetDeadMark(CNote2::kDeadMark);
              if (r.Below(15) == 0) n.SetAlternateMidiNote(1 + 50 + r.Below(30));
              if (r.Below(40) == 0) n.SetMidiNoteRaw(126 + r.Below(4));  // may leave the MIDI range
              if (r.Below(5) == 0) n.SetTimeOffset(r.Below(9) - 4);       // strums, some before the event
              if (r.Below(8) == 0) {
                // Values in braces are evaluated from left to right, so the draws come in a fixed
                // order. The third point is drawn even when two are passed on, which keeps the
                // number of draws independent of the count.
                const BendPoint points[] = {{0, 64, 0}, {r.Below(128), 64 + r.Below(40), 10 + r.Below(100)},
                                            {0, 64 + r.Below(20), 20 + r.Below(300)}};
                n.SetBendPoints(2 + r.Below(2), points);
              }
              if (r.Below(10) == 0) {
                const BendPoint points[] = {{0, 64, 0}, {0, 40 + r.Below(50), r.Below(length + 1)}};
                n.SetSlidePoints(2, points);
              }
              e->AddNote(n);
            }
          }
          at += static_cast<std::uint32_t>(length);
          events.push_back(std::move(e));
        }
      }
      tab(t)->InsertEvents(v, std::move(events));
    }
  }

  std::vector<CTempoChange> changes;
  const struct {
    int bar, offset;
    float factor;
  } tempi[] = {{2, 120, 2.0f}, {7, 0, 0.5f}, {10, 60, 1.25f}, {bars - 2, 240, 0.8f}};
  for (const auto& [b, offset, factor] : tempi) {
    CTempoChange c;
    c.SetDocument(&doc);
    c.SetTick(bar(b)->GetStartTick() + static_cast<std::uint32_t>(offset));
    c.SetFactor(factor);
    changes.push_back(c);
  }
  doc.SetTempoChanges(changes);

  std::vector<CMidiFileEvent> attached;
  for (int i = 0; i < 24; ++i) {
    CMidiFileEvent e;
    e.m_track = i / 12;
    // Event 5 gets 0xFF; the rest add i % 4 as the channel: 6 gives 0xC2, 7 gives 0x93.
    e.m_status = static_cast<std::int16_t>(i == 5 ? 0xFF : (i % 3 == 0 ? 0xC0 : 0x90) + i % 4);
    e.m_data1 = static_cast<std::uint8_t>(30 + r.Below(60));
    e.m_data2 = static_cast<std::uint8_t>(r.Below(128));
    e.m_tick = static_cast<std::int32_t>(r.Below(static_cast<int>(doc.GetBars().back()->GetEndTick())));
    // Note-ons last 1 to 500 ticks; the others get 0 and draw nothing.
    e.m_duration = e.m_status >= 0x90 && e.m_status < 0xA0 ? 1 + r.Below(500) : 0;
    attached.push_back(e);
  }
  doc.AttachMidiEvents(attached);
  doc.RebuildBarEventIndex(-1);
}

// Names each note by track, voice, event and index, so the text does not hang on serials.
std::map<std::uint64_t, std::string> NoteNames(const CQVX20Doc& doc) {
  std::map<std::uint64_t, std::string> names;
  for (int t = 0; t < doc.GetTrackCount(); ++t)
    for (int v = 0; v < CEvent::kVoiceCount; ++v) {
      const CEventList* list = doc.GetVoiceEvents(t, v);
      for (std::size_t i = 0; list && i < list->size(); ++i)
        for (int n = 0; n < (*list)[i]->GetNoteCount(); ++n)
          names[(*list)[i]->GetNoteAt(n)->GetSerial()] =
              std::to_string(t) + "." + std::to_string(v) + "." + std::to_string(i) + "." + std::to_string(n);
    }
  return names;
}

std::string Line(const MidiEvent& e, const std::map<std::uint64_t, std::string>& names) {
  const auto it = names.find(e.sourceNote);
  // "-" marks a record with no source note, "?" one whose serial is not in the song.
  const std::string note = e.sourceNote == 0 ? "-" : (it == names.end() ? "?" : it->second);
  char text[96];
  std::snprintf(text, sizeof text, "%06x %s %u %u %d %08x", e.message, note.c_str(), e.track, e.delta, e.tick,
                e.position);
  return text;
}

// 64-bit FNV-1a. Passing the last result as h continues it, so hashing line by line gives the hash
// of the whole text without joining it. Bytes are read unsigned, as a negative signed char would
// spread its top bit over h.
std::uint64_t Fnv(const std::string& text, std::uint64_t h = 14695981039346656037ull) {
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

struct Case {
  int bars, first, mode;
  bool attached;
  bool full;  // the text of every record; else the count and a hash of the text
};
// The first two are stored as text, so that a change can be read line by line; hashes keep the
// others short. Starting at bar 17 begins inside the repeat of bars 16 to 19.
const Case kCases[] = {
    {14, 0, 1, true, true},    {14, 4, 0, true, true},    {14, 0, 3, true, false},  {14, 0, 2, false, false},
    {14, 9, 1, false, false}, {400, 0, 1, true, false}, {400, 17, 3, true, false},
};

// The compiled list as added (count and hash), then the played order in full or hashed.
std::string Compile(const Case& c) {
  CQVX20Doc doc;
  EXPECT_TRUE(doc.OnNewDocument());
  // The seed follows from the length, so the 14-bar cases share one song.
  BuildSong(doc, c.bars, 20261219u + static_cast<std::uint32_t>(c.bars));
  const auto names = NoteNames(doc);
  CQVXMidi midi;
  midi.SetDocument(&doc);
  EXPECT_TRUE(midi.CompileSong(c.first, c.mode, c.attached, nullptr));
  std::ostringstream out;
  out << "case bars " << c.bars << " first " << c.first << " mode " << c.mode << " attached " << c.attached << "\n";
  // Hashed before Sort, so a changed compile order shows here even if the sorted list comes out
  // the same.
  std::uint64_t added = Fnv("");
  for (const MidiEvent& e : midi.GetCollection().GetMainList()) added = Fnv(Line(e, names) + "\n", added);
  out << "added " << midi.GetCollection().GetMainList().size() << " " << std::hex << added << std::dec << "\n";
  midi.GetCollection().Sort(false);
  std::uint64_t played = Fnv("");
  for (const MidiEvent& e : midi.GetCollection().GetMainList()) {
    const std::string line = Line(e, names);
    if (c.full) out << line << "\n";
    played = Fnv(line + "\n", played);
  }
  out << "played " << midi.GetCollection().GetMainList().size() << " " << std::hex << played << std::dec << "\n";
  return out.str();
}

// Points the profile at a file of this process, so settings on the machine do not reach the
// results and parallel runs stay apart.
class CompileReferenceTest : public ::testing::Test {
protected:
  void SetUp() override {
    profile = std::filesystem::temp_directory_path() / ("qvx-compile-ref-" + std::to_string(::getpid()) + ".ini");
    SetProfilePath(profile.string());
  }
  void TearDown() override {
    SetProfilePath("");
    std::filesystem::remove(profile);
  }
  std::filesystem::path profile;
};
}  // namespace

TEST_F(CompileReferenceTest, DenseSongsCompileToTheStoredRecords) {
  std::vector<std::string> actual;
  for (const Case& c : kCases) actual.push_back(Compile(c));
  // An unset variable, or a value not starting with 1, compares as usual. After writing, the skip
  // reports that nothing was compared.
  if (const char* write = std::getenv("QVX_WRITE_COMPILE_REFERENCE"); write && *write == '1') {
    std::ofstream file(kReferenceFile, std::ios::binary);
    for (const std::string& text : actual) file << text;
    GTEST_SKIP() << "wrote " << kReferenceFile;
  }
  std::ifstream file(kReferenceFile, std::ios::binary);
  ASSERT_TRUE(file) << kReferenceFile;
  std::vector<std::string> expected;
  for (std::string line; std::getline(file, line);) {
    // A "case " line opens a new text; a file that begins otherwise fails at the next check rather
    // than reaching back() on an empty vector.
    if (line.rfind("case ", 0) == 0) expected.emplace_back();
    ASSERT_FALSE(expected.empty());
    expected.back() += line + "\n";
  }
  ASSERT_EQ(expected.size(), actual.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    // The loop only finds the line to report. It also ends when one text runs out, so the verdict
    // rests on comparing the whole texts below; EXPECT_TRUE keeps those long texts out of the
    // message.
    std::istringstream want(expected[i]), got(actual[i]);
    std::string w, g;
    int line = 1;
    while (std::getline(want, w) && std::getline(got, g) && w == g) ++line;
    EXPECT_TRUE(expected[i] == actual[i]) << "first difference at line " << line << " of case " << i << ": expected \""
                                      << w << "\", got \"" << g << "\"";
  }
}
