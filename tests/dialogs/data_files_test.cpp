/*
 * Builds tuning records byte by byte to check how they are parsed, then reads the program's own
 * tuning and instrument files. The built records cover odd input such as stray high bytes,
 * overlong names and a cut-off last record, while the real files show that the same reader copes
 * with what is shipped.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "dialogs/data_files.h"

namespace {
// One 34-byte record: six i16 offsets, a 16-byte name, 2 unused, an i16 tune-down, 2 unused.
std::vector<std::uint8_t> Record(const std::int16_t offsets[6], const char* name, std::int16_t tunedown) {
  std::vector<std::uint8_t> r(CQVXTuning::kOldRecordSize, 0);
  // Each offset is stored low byte first, whatever the byte order of the machine running the test.
  for (int s = 0; s < 6; ++s) {
    r[2 * s] = static_cast<std::uint8_t>(offsets[s] & 0xFF);
    r[2 * s + 1] = static_cast<std::uint8_t>((offsets[s] >> 8) & 0xFF);
  }
  // A name of 16 or more characters fills the field and leaves no terminating zero, so the parser
  // cannot rely on one.
  std::memcpy(r.data() + 12, name, std::min<std::size_t>(std::strlen(name), 16));
  r[30] = static_cast<std::uint8_t>(tunedown & 0xFF);
  r[31] = static_cast<std::uint8_t>((tunedown >> 8) & 0xFF);
  return r;
}
}  // namespace

TEST(AltTun, WholeRecordsGiveTunings) {
  const std::int16_t dropD[6] = {0, 0, 0, 0, 0, 0x00FE};  // only the low byte counts: -2
  const std::int16_t up[6] = {0x0101, 2, 0, 0, 0, 0};
  std::vector<std::uint8_t> bytes = Record(dropD, "Drop D", 13);  // tune-down above 12 reads as 0
  const std::vector<std::uint8_t> second = Record(up, "ABCDEFGHIJKLMNOPQRS", -3);
  bytes.insert(bytes.end(), second.begin(), second.end());
  // Two records take 68 bytes, so 100 leaves 32, two short of a third record, which must be
  // ignored.
  bytes.resize(100, 0x55);  // 32 trailing bytes of a third record
  const std::vector<CQVXTuning> t = ParseAlternativeTunings(bytes);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].GetName(), "Drop D");
  // String 5 is 40 in standard tuning, and the offset of -2 makes it 38.
  EXPECT_EQ(t[0].GetStringNote(5), 38);
  EXPECT_EQ(t[0].GetStringNote(0), 64);
  EXPECT_EQ(t[0].GetTranspose(), 0);
  EXPECT_EQ(t[1].GetName(), "ABCDEFGHIJKLMNO");  // at most 15 characters
  EXPECT_EQ(t[1].GetStringNote(0), 65);
  EXPECT_EQ(t[1].GetStringNote(1), 61);
  EXPECT_EQ(t[1].GetTranspose(), -3);
  EXPECT_TRUE(ParseAlternativeTunings({}).empty());
  EXPECT_TRUE(ParseAlternativeTunings(std::vector<std::uint8_t>(33, 0)).empty());
}

TEST(DataFiles, TheProgramsFilesReadWhole) {
  const std::string res = std::string(QVX_TEST_DATA_DIR) + "/../../res/";
  std::vector<CQVXTuning> tunings;
  ASSERT_TRUE(ReadAlternativeTunings(res + kAltTuningsFile, tunings));
  ASSERT_GE(tunings.size(), 10u);
  for (const CQVXTuning& t : tunings) EXPECT_FALSE(t.GetName().empty());
  EXPECT_EQ(tunings[0].GetName(), "Standard");
  EXPECT_TRUE(tunings[0].IsSameNotes(CQVXTuning()));
  EXPECT_FALSE(ReadAlternativeTunings(res + "no-such-file", tunings));
  const std::vector<CString> names = ReadInstrumentNames(res + kInstrumentsFile);
  ASSERT_EQ(names.size(), 128u);
  for (const CString& n : names) EXPECT_FALSE(n.empty());
  EXPECT_EQ(names[0], "Acoustic Grand Piano");
  EXPECT_EQ(names[27], "Electric Guitar (clean)");
  EXPECT_EQ(names[127], "Gunshot");
  // A missing file still gives 128 entries, all empty, so a lookup by instrument number stays in
  // range.
  EXPECT_EQ(ReadInstrumentNames(res + "no-such-file"), std::vector<CString>(128));
}
