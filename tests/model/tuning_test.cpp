/*
 * Checks how CQVXTuning reads and writes its records, reads the older record layout, looks up
 * frets and note names, and copies and compares tunings. The helpers build records as byte
 * vectors, which the tests pass through a CArchive and compare with the resulting notes, name and
 * transposition. Records that end too early must throw and leave the tuning as it was.
 */
#include "model/theory/tuning.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/archive.h"

namespace {

std::vector<std::uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<std::uint8_t> out;
  for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

const std::vector<std::uint8_t> kNewTuning = Bytes({
    8, 'S', 't', 'a', 'n', 'd', 'a', 'r', 'd',
    6, 0x40, 0x3B, 0x37, 0x32, 0x2D, 0x28,
    0x00, 0x00,
    0, 0});

// "7-Str", seven strings, transpose -2, texts "a" and "bc".
const std::vector<std::uint8_t> kSevenStrings = Bytes({
    5, '7', '-', 'S', 't', 'r',
    7, 64, 59, 55, 50, 45, 40, 35,
    0xFE, 0xFF,
    1, 'a', 2, 'b', 'c'});

// Older record: offsets as i16 (only the low byte counts), 16 name bytes, 2 ignored,
// transpose, 2 ignored.
std::vector<std::uint8_t> OldRecord(std::initializer_list<int> offsetWords, const char* name16,
                                    int transpose) {
  // Words are stored low byte first, so -2 becomes FE FF.
  std::vector<std::uint8_t> r;
  for (int w : offsetWords) {
    r.push_back(static_cast<std::uint8_t>(w & 0xFF));
    r.push_back(static_cast<std::uint8_t>((w >> 8) & 0xFF));
  }
  std::size_t n = std::strlen(name16);
  // Shorter names are padded with zeros; one of 16 characters fills the field and has no
  // terminator.
  for (std::size_t i = 0; i < 16; ++i) r.push_back(i < n ? static_cast<std::uint8_t>(name16[i]) : 0);
  // The ignored bytes are not zero, so a reader that took them for the transposition would fail
  // the tests.
  r.insert(r.end(), {0xAA, 0xBB});
  r.push_back(static_cast<std::uint8_t>(transpose & 0xFF));
  r.push_back(static_cast<std::uint8_t>((transpose >> 8) & 0xFF));
  r.insert(r.end(), {0xCC, 0xDD});
  return r;
}

std::vector<int> Notes(const CQVXTuning& t) {
  std::vector<int> v;
  for (int s = 0; s < t.GetStringCount(); ++s) v.push_back(t.GetStringNote(s));
  return v;
}

TEST(Tuning, NewTuningRecord) {
  CQVXTuning t;
  CArchive out;
  EXPECT_EQ(t.Write(out), 1);
  EXPECT_EQ(out.GetBuffer(), kNewTuning);
  EXPECT_EQ(out.GetBuffer().size(), 20u);

  CQVXTuning back;
  // A name other than the default proves that Read replaces it.
  back.SetName("x");
  CArchive in(kNewTuning);
  EXPECT_EQ(back.Read(in), 1);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(back.GetName(), "Standard");
  EXPECT_EQ(Notes(back), (std::vector<int>{64, 59, 55, 50, 45, 40}));
  EXPECT_EQ(back.GetTranspose(), 0);
  EXPECT_STREQ(t.GetRuntimeClassName(), "CQVXTuning");
  auto created = qvx::CreateObjectByName("CQVXTuning");
  ASSERT_NE(created, nullptr);
  EXPECT_TRUE(created->IsKindOf("CObject"));
}

TEST(Tuning, RecordWithOtherCountsRoundTrips) {
  CQVXTuning t;
  CArchive in(kSevenStrings);
  t.Read(in);
  EXPECT_EQ(t.GetStringCount(), 7);
  EXPECT_EQ(t.GetStringNote(6), 35);
  EXPECT_EQ(t.GetTranspose(), -2);
  EXPECT_EQ(t.m_text1, "a");
  EXPECT_EQ(t.m_text2, "bc");
  CArchive out;
  t.Write(out);
  EXPECT_EQ(out.GetBuffer(), kSevenStrings);

  // A record without strings reads, and nothing then reaches past the notes.
  CQVXTuning empty;
  // The second zero is the string count. The calls below then use string 0, which does not exist:
  // lookups return 0, -1 or an empty name, and SetStringNote adds no string.
  CArchive in0(Bytes({0, 0, 0, 0, 0, 0}));
  empty.Read(in0);
  EXPECT_EQ(empty.GetStringCount(), 0);
  EXPECT_EQ(empty.GetStringNote(0), 0);
  empty.SetStringNote(0, 60);
  EXPECT_EQ(empty.GetStringCount(), 0);
  EXPECT_EQ(empty.FindFret(0, "C", 0), -1);
  EXPECT_EQ(empty.GetNoteName(0, 0, 0), "");
}

TEST(Tuning, DamagedRecordThrowsAndKeepsTheTuning) {
  // Cuts the 21-byte record at each length from 0 to 20. Even when only the last text is
  // incomplete, no field read before it may have reached the tuning.
  for (std::size_t cut = 0; cut < kSevenStrings.size(); ++cut) {
    CQVXTuning t;
    CArchive in(std::vector<std::uint8_t>(kSevenStrings.begin(), kSevenStrings.begin() + cut));
    EXPECT_THROW(t.Read(in), CArchiveException) << cut;
    EXPECT_EQ(t.GetName(), "Standard");
    EXPECT_EQ(t.GetStringCount(), 6);
  }
  // A string count larger than the bytes left.
  CQVXTuning t;
  // The count claims 200 notes with three bytes left, so Read has to fail instead of filling in
  // the rest.
  CArchive in(Bytes({0, 200, 1, 2, 3}));
  EXPECT_THROW(t.Read(in), CArchiveException);
}

TEST(Tuning, OlderRecord) {
  const struct {
    std::vector<std::uint8_t> record;
    std::vector<int> notes;
    const char* name;
    int transpose;
  } cases[] = {
      {OldRecord({0, 0, 0, 0, 0, -2}, "Drop D", 0), {64, 59, 55, 50, 45, 38}, "Drop D", 0},
      // the high byte of an offset is ignored: 0x01FE is -2
      {OldRecord({0x01FE, 0, 0, 0, 0, 0x7F02}, "Open", 13), {62, 59, 55, 50, 45, 42}, "Open", 0},
      {OldRecord({0, 0, 0, 0, 0, 0}, "ABCDEFGHIJKLMNOP", -12), {64, 59, 55, 50, 45, 40},
       "ABCDEFGHIJKLMNO", -12},
      {OldRecord({0, 0, 0, 0, 0, 0}, "", -13), {64, 59, 55, 50, 45, 40}, "", 0},
      {OldRecord({0, 0, 0, 0, 0, 0}, "", 12), {64, 59, 55, 50, 45, 40}, "", 12},
  };
  // Offsets are added to the standard notes: -2 on the sixth string gives 40 - 2 = 38, and 0x7F02
  // counts as 2 and gives 42. Transpositions of -12 and 12 are kept, while 13 and -13 become 0. A
  // name filling all 16 bytes loses its last character.
  for (const auto& c : cases) {
    // Six offsets take 12 bytes, the name 16, and the transposition with its two ignored pairs 6,
    // which makes 34.
    ASSERT_EQ(c.record.size(), CQVXTuning::kOldRecordSize);
    CQVXTuning t;
    CArchive in(c.record);
    t.ReadOld(in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(Notes(t), c.notes) << c.name;
    EXPECT_EQ(t.GetName(), c.name);
    EXPECT_EQ(t.GetTranspose(), c.transpose) << c.name;
  }
}

TEST(Tuning, OlderRecordOnOtherStringCounts) {
  // A seven-string tuning keeps its seventh string; a shorter one grows to six.
  CQVXTuning seven;
  CArchive in7(kSevenStrings);
  seven.Read(in7);
  CArchive old7(OldRecord({0, 0, 0, 0, 0, -2}, "D", 0));
  seven.ReadOld(old7);
  EXPECT_EQ(Notes(seven), (std::vector<int>{64, 59, 55, 50, 45, 38, 35}));

  CQVXTuning four;
  CArchive in4(Bytes({0, 4, 43, 38, 33, 28, 0, 0, 0, 0}));
  four.Read(in4);
  CArchive old4(OldRecord({0, 0, 0, 0, 0, 0}, "Std", 0));
  four.ReadOld(old4);
  // The offsets apply to the standard notes and not to those already held, so nothing of 43, 38,
  // 33, 28 remains.
  EXPECT_EQ(Notes(four), (std::vector<int>{64, 59, 55, 50, 45, 40}));

  CQVXTuning cut;
  std::vector<std::uint8_t> rec = OldRecord({0, 0, 0, 0, 0, -2}, "Drop D", 5);
  // Only an ignored byte is missing, yet the record counts as damaged and the name stays.
  rec.pop_back();
  CArchive in(rec);
  EXPECT_THROW(cut.ReadOld(in), CArchiveException);
  EXPECT_EQ(cut.GetName(), "Standard");
}

TEST(Tuning, FindFret) {
  CQVXTuning t;
  const struct {
    int string;
    const char* name;
    int lowest, fret;
  } cases[] = {
      {5, "G", 0, 3},  {5, "G", 4, 15}, {5, "E", 0, 0},   {5, "E", 1, 12}, {0, "f#", 0, 2},
      {1, "Db", 0, 2}, {5, "", 0, -1},  {5, "H", 0, -1},  {5, "Cb", 0, -1}, {6, "G", 0, -1},
      {-1, "G", 0, -1}, {5, "G", -5, 3},
  };
  // The result is the first fret at or above the lowest one allowed that sounds the name. String 5
  // is E at 40, so G (43) is fret 3, or 15 when the search starts at 4. Lower case is accepted, as
  // are sharps and flats such as "f#" and "Db", but "Cb", "H", an empty name and strings outside
  // 0-5 give -1.
  for (const auto& c : cases)
    EXPECT_EQ(t.FindFret(c.string, c.name, c.lowest), c.fret) << c.string << " " << c.name;
  EXPECT_EQ(t.GetNoteName(5, 3, 0), "G");
  // A last argument of 1 spells with flats, written as "-" and not as the "b" that FindFret takes:
  // 64 + 2 = 66 is "G-".
  EXPECT_EQ(t.GetNoteName(0, 2, 1), "G-");
  EXPECT_EQ(t.GetNoteName(1, 13, 0), "C");
}

TEST(Tuning, CopyAndCompare) {
  CQVXTuning seven;
  CArchive in(kSevenStrings);
  seven.Read(in);
  CQVXTuning six;
  six.m_text1 = "kept";
  six.CopyFrom(seven);
  EXPECT_EQ(six.GetStringCount(), 7);
  EXPECT_EQ(Notes(six), Notes(seven));
  EXPECT_EQ(six.GetName(), "7-Str");
  EXPECT_EQ(six.GetTranspose(), -2);
  // The two texts are not part of the copy: the target keeps its own, and "bc" does not arrive
  // either.
  EXPECT_EQ(six.m_text1, "kept");
  EXPECT_EQ(six.m_text2, "");

  CQVXTuning a, b;
  b.SetName("Other");
  b.SetTranspose(3);
  // Name and transposition do not count in this comparison.
  EXPECT_TRUE(a.IsSameNotes(b));
  b.SetStringNote(5, 38);
  EXPECT_FALSE(a.IsSameNotes(b));
  // The first six notes are equal here, so it is the string count that must tell the two apart.
  EXPECT_FALSE(a.IsSameNotes(seven));
}

}  // namespace
