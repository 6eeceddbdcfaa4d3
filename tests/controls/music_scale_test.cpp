/*
 * Checks how a scale formula is split into tokens, turned into named steps over a root, used to
 * spell and test MIDI notes, and played. Most scales come from the module's shared table through
 * FromTable, which copies an entry and then sets the root on the copy. The playback tests run the
 * module's shared output against a fake clock and a driver that stamps each message. They must
 * wait for playback to end before they read the driver.
 */
#include "controls/music_scale.h"

#include <gtest/gtest.h>

#include "controls/midi_output.h"
#include "controls/tools_module.h"
#include "controls_support.h"
#include "platform/core/profile.h"

using qvxtools::CMusicScale;
using qvxtools::CToolsModule;
using namespace qvxtest;

namespace {

// Sets the root on a copy, because the table belongs to the module's single instance and the table
// test expects its entries to have no root. An unknown name records a failure and returns a
// default scale, so the calling test still runs on.
CMusicScale FromTable(const char* name, const char* root) {
  for (const CMusicScale& s : CToolsModule::Instance().m_Scales) {
    if (s.GetName() != name) continue;
    CMusicScale scale;
    scale.CopyFrom(s);
    scale.SetRoot(root);
    return scale;
  }
  ADD_FAILURE() << "no scale " << name;
  return {};
}

std::vector<std::string> Names(const CMusicScale& s) {
  std::vector<std::string> v;
  for (int i = 0; i < s.GetStepCount(); ++i) v.push_back(s.GetStep(i).name);
  return v;
}

std::vector<int> Semitones(const CMusicScale& s) {
  std::vector<int> v;
  for (int i = 0; i < s.GetStepCount(); ++i) v.push_back(s.GetStep(i).semitones);
  return v;
}

TEST(ModuleScaleTable, ThirtyFourNamedEntriesWithTokensOnly) {
  const auto& table = CToolsModule::Instance().m_Scales;
  ASSERT_EQ(table.size(), 34u);
  struct Probe {
    int index;
    const char* name;
    std::vector<CString> tokens;
  };
  // The index is part of the check: an entry that moves fails even if its name and tokens are
  // unchanged. Indexes 0 and 33 are the two ends of the table.
  const Probe probes[] = {
      {0, "Chromatic", {"1", "-2", "2", "-3", "3", "4", "-5", "5", "-6", "6", "-7", "7"}},
      {1, "Major", {"1", "2", "3", "4", "5", "6", "7"}},
      {7, "Whole Tone", {"1", "2", "3", "+4", "+5", "+6"}},
      {17, "Lydian b7", {"1", "2", "3", "+4", "5", "6", "-7"}},
      {21, "Major Triad", {"1", "3", "5"}},
      {29, "Dim 7", {"1", "-3", "-5", "--7"}},
      {33, "Dom 7b9", {"1", "3", "5", "-7", "-9"}},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.name);
    const CMusicScale& s = table[static_cast<std::size_t>(p.index)];
    EXPECT_EQ(s.GetName(), p.name);
    EXPECT_EQ(s.GetTokens(), p.tokens);
  }
  for (const CMusicScale& s : table) {
    EXPECT_TRUE(s.GetRoot().IsEmpty()) << s.GetName();
    EXPECT_EQ(s.GetFlatFlag(), 0) << s.GetName();
    EXPECT_TRUE(s.GetFormula().IsEmpty()) << s.GetName();  // only name and tokens are copied
  }
}

TEST(ModuleScale, SetRootSpellingsAndFlags) {
  struct Case {
    const char* input;
    const char* root;
    int flats;
    int pitch;
  };
  // The letter is raised to upper case, a following "b" becomes "-" and "#" becomes "+". The flat
  // flag is set for F as well as for roots spelled with a flat. "H" is kept as a root with pitch
  // 12, one beyond the normal range of 0 to 11.
  const Case cases[] = {
      {"a", "A", 0, 9}, {"bb", "B-", 1, 10}, {"c#", "C+", 0, 1}, {"f", "F", 1, 5},
      {"C", "C", 0, 0}, {"Eb", "E-", 1, 3},  {"H", "H", 0, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    CMusicScale s("1, 3, 5", "Major Triad");
    s.SetRoot(c.input);
    EXPECT_EQ(s.GetRoot(), c.root);
    EXPECT_EQ(s.GetFlatFlag(), c.flats);
    EXPECT_EQ(s.GetRootPitchClass(), c.pitch);
  }
  CMusicScale s("1, 3, 5", "Major Triad");
  s.SetRoot("G");
  // An empty root is ignored, so G stays.
  s.SetRoot("");
  EXPECT_EQ(s.GetRoot(), "G");
}

TEST(ModuleScale, MinorOverA) {
  CMusicScale s = FromTable("Minor", "a");
  EXPECT_EQ(Names(s), (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G"}));
  EXPECT_EQ(Semitones(s), (std::vector<int>{0, 2, 3, 5, 7, 8, 10}));
  // Note 72 has pitch class 0 and A has 9; 0 - 9 wraps to 3, which is the step C.
  EXPECT_EQ(s.GetNoteName(72), "C");
  EXPECT_EQ(s.GetNoteName(61), "C+");  // no step: the sharp spelling
  EXPECT_EQ(s.GetNoteName(57 - 12), "A");  // below the root's pitch class too
  EXPECT_TRUE(s.ContainsPitch(60));
  EXPECT_FALSE(s.ContainsPitch(61));
}

TEST(ModuleScale, StepsOutOfOrderAreFoundAndSpelled) {
  CMusicScale dom9 = FromTable("Dom 9", "C");
  // The ninth is 14 semitones folded to 2, so the steps do not ascend. A search that stopped at
  // the first larger step would miss the D at note 62.
  EXPECT_EQ(Semitones(dom9), (std::vector<int>{0, 4, 7, 10, 2}));
  EXPECT_EQ(dom9.GetNoteName(62), "D");
  CMusicScale b9 = FromTable("Dom 7b9", "C");
  EXPECT_EQ(b9.GetNoteName(61), "D-");
  EXPECT_TRUE(b9.ContainsPitch(61));
  CMusicScale flats = FromTable("Major Triad", "F");
  // Pitch class 3 over F (5) wraps to 10, and the triad has only 0, 4 and 7. The flat flag that F
  // sets then decides the spelling.
  EXPECT_EQ(flats.GetNoteName(63), "E-");  // no step, a flat key spells with flats
}

TEST(ModuleScale, ChromaticContainsEveryNoteOverAnyRoot) {
  // Notes below the root must wrap upwards: note 0 over B- is -10, which has to count as step 2.
  // "H", with its pitch of 12, must fold in the same way.
  for (const char* root : {"C", "F+", "B-", "H"}) {
    CMusicScale s = FromTable("Chromatic", root);
    for (int note = 0; note < 128; ++note) EXPECT_TRUE(s.ContainsPitch(note)) << root << " " << note;
  }
}

TEST(ModuleScale, FormulaSplittingAndCopying) {
  // Commas, spaces and tabs all separate tokens, and a run of them yields no empty token.
  CMusicScale s(" 1,, 2 ,-3\t4 ", "odd");
  EXPECT_EQ(s.GetTokens(), (std::vector<CString>{"1", "2", "-3", "4"}));
  s.SetRoot("D");
  // The root survives a new formula, so token 3 is named over D as F+.
  s.SetFormula("1 3", "two");
  EXPECT_EQ(Names(s), (std::vector<std::string>{"D", "F+"}));  // steps follow the new tokens
  CMusicScale copy;
  copy.SetRoot("E");
  // Only the source's tokens take effect here: "-3" over the kept root E gives G, where the
  // source's own root A would give C.
  copy.CopyFrom(FromTable("Minor", "A"));
  EXPECT_EQ(copy.GetStep(2).name, "G");  // the copied token over the old root
  EXPECT_EQ(copy.GetStep(7).name, "");   // no such step
  CMusicScale empty("", "none");
  empty.SetRoot("C");
  EXPECT_FALSE(empty.ContainsPitch(60));
  EXPECT_EQ(empty.GetStepCount(), 0);
}

// The driver and the output share one fake clock, so the stamps can be compared exactly with the
// scheduled times. TearDown stops the output before it takes away the clock and the driver.
struct ScalePlayFixture : ::testing::Test {
  void SetUp() override {
    clock = std::make_shared<FakeClock>();
    driver = StampingDriver::Install(clock);
    qvxtools::ModuleOutput().SetClock(clock);
    qvxtools::ModuleOutput().SetDevice(-1);
  }
  void TearDown() override {
    qvxtools::ModuleOutput().Stop();
    qvxtools::ModuleOutput().SetClock(nullptr);
    SetMidiDriver(nullptr);
  }
  std::shared_ptr<FakeClock> clock;
  std::shared_ptr<StampingDriver> driver;
};

TEST_F(ScalePlayFixture, MajorOverCPlaysUpwardAfterTheProgramChange) {
  // At tempo 120 a beat lasts 500 ms, so note i starts at 500 * i. The second argument is the MIDI
  // note of the first step, 48 for C.
  FromTable("Major", "C").Play(120, 48);
  qvxtools::ModuleOutput().WaitForPlaybackEnd();
  std::vector<StampedMessage> expected = {{0, 0x1BC0}};  // program 27, sent at once
  const int notes[] = {48, 50, 52, 53, 55, 57, 59};
  for (int i = 0; i < 7; ++i) {
    // Each ends two ticks before the next starts (491.7 ms: the next poll, before the next note).
    if (i > 0) expected.push_back({static_cast<DWORD>(500 * i), static_cast<DWORD>(0x90 | notes[i - 1] << 8)});
    // The low byte is the status, then come the note and the velocity: 48 gives 0x643090, a
    // note-on with velocity 100. The same status with velocity 0 ends a note.
    expected.push_back({static_cast<DWORD>(500 * i), static_cast<DWORD>(0x640090 | notes[i] << 8)});
  }
  // No note follows the last one, so its end is seen at 7 * 500 ms.
  expected.push_back({3500, static_cast<DWORD>(0x90 | 59 << 8)});
  EXPECT_EQ(driver->Stamped(), expected);
}

TEST_F(ScalePlayFixture, EmptyFormulaSendsOnlyTheProgramChangeFromTheProfile) {
  TempProfile profile;
  // Written before Play so that the setting is there to be read; 40 is 0x28, hence 0x28C0.
  WriteProfileInt("Settings", "DefaultInstrument", 40);
  CMusicScale empty("", "none");
  empty.SetRoot("C");
  empty.Play(120, 48);
  qvxtools::ModuleOutput().WaitForPlaybackEnd();
  EXPECT_EQ(driver->Messages(), (std::vector<DWORD>{0x28C0}));
}

}  // namespace
