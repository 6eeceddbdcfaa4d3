/*
 * Checks reading and writing of chord libraries in two formats: version 2, which has a text
 * header, and an older one made of 50-byte records. The helpers build files byte by byte, so what
 * Read accepts and Write produces is compared with bytes that the library did not make itself. The
 * rule behind most failure cases is that a read either succeeds or leaves chords, texts and the
 * changed flag as they were; Seed sets up that earlier state. The second argument of Read chooses
 * between replacing the chords (true) and adding to them (false).
 */
#include "model/chord_library.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <random>

#include "platform/core/archive.h"
#include "platform/core/file.h"
#include "platform/core/msgbox.h"
#include "song_bytes.h"

namespace {
// The archive string with the long length forms.
SongBytes& LongStr(SongBytes& b, const std::string& s) {
  // One length byte serves up to 254. From 255 on, FF comes first, then a 16-bit length up to
  // 0xFFFD; longer texts put FFFF and a 32-bit length after the FF. 0xFFFE can't be a 16-bit
  // length, because that value marks a wide string.
  if (s.size() < 255) return b.str(s);
  b.u8(0xFF);
  if (s.size() < 0xFFFE) return b.u16(static_cast<unsigned>(s.size())).raw(s);
  return b.u16(0xFFFF).u32(static_cast<std::uint32_t>(s.size())).raw(s);
}

// The default address has 21 characters, which makes a header of 79 characters, or 80 bytes with
// its length byte. Code further down relies on both numbers.
SongBytes Header(const std::string& address = "www.veskar-music.info") {
  SongBytes b;
  const std::string text = "Sorvellianthrax Chord Library v2.0.  see " + address + " for information.";
  b.str(text);
  return b;
}

// Body of a chord record: A B family style base C name D E F n strings.
void ChordBody(SongBytes& b, const std::string& name, std::vector<std::array<std::uint8_t, 4>> strings, int family = 0,
               int baseFret = 0) {
  // The fixed values are non-zero and mostly different from each other, so a field that is dropped
  // or swapped changes the bytes.
  b.u8(9).u8(8).u8(family).u8(3).u8(baseFret).i32(-2).str(name).u8(7).u8(6).raw("wxyz");
  b.u8(static_cast<unsigned>(strings.size()));
  for (auto& s : strings) b.u8(s[0]).u8(s[1]).u8(s[2]).u8(s[3]);
}

// A library of two chords, one of four strings, with non-zero kept fields and a tuning
// with both further texts.
std::vector<std::uint8_t> GoldenLibrary(const std::string& title = "Mine") {
  // The order is header, title, creator, description, tuning, chord count, chords. The tuning is a
  // name, the number of strings, one note for each, a signed 16-bit transposition and two texts.
  SongBytes b = Header();
  LongStr(b, title).str("Me").str("Two chords");
  b.str("Drop D").u8(6).u8(64).u8(59).u8(55).u8(50).u8(45).u8(38).i16(-2).str("one").str("two");
  b.u32(2);
  ChordBody(b, "D5", {{0, 0, 0, 0}, {62, '3', 0, 1}, {57, '2', 0, 0}, {50, 0, 0, 0}, {45, 0, 0, 0}, {38, 0, 0, 0}}, 0, 1);
  ChordBody(b, "B-7", {{65, '1', 0, 1}, {62, '2', 0, 1}, {58, '3', 0, 1}, {53, 'T', 0, 1}}, 2, 6);
  return b.b;
}

// An older 50-byte record.
void OldRecord(SongBytes& b, std::string_view name, int family, int baseFret) {
  // The name takes exactly 12 bytes, filled with zeros or cut off. With 6 x 4 bytes of strings, 5
  // single bytes and 4 + 5 kept bytes the record comes to 50.
  std::string n(name);
  n.resize(12, '\0');
  b.raw(n);
  for (int s = 0; s < 6; ++s) b.u8(40 + s).u8('1' + s % 4).u8(0).u8(s % 4);
  b.u8(family).u8(baseFret).u8(0xE1).u8(0xB1).u8(0xA1).raw("FFFF").raw("GGGGG");
}

std::string TempPath(const QTemporaryDir& dir, const char* name) { return dir.filePath(name).toStdString(); }

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) { SafeSaveFile(path, bytes); }

// A library with one chord of its own, marked changed, to see that failures keep it.
void Seed(CChordLibrary& lib) {
  // AddChord takes over the chord. The title and the changed flag are set too, because a failed
  // read must leave them alone as well.
  auto c = std::make_unique<CQVXChord>();
  c->SetName("Seed");
  lib.AddChord(std::move(c));
  lib.m_title = "Before";
  lib.SetModified();
}
}  // namespace

TEST(ChordLibraryFile, GoldenFixtureReadsAndWritesByteForByte) {
  const auto bytes = GoldenLibrary();
  CChordLibrary lib;
  // ASSERT, because the chords looked at below don't exist when the read fails.
  ASSERT_EQ(lib.Read(bytes, true), CChordLibrary::ReadResult::Read);
  EXPECT_EQ(lib.m_title, "Mine");
  EXPECT_EQ(lib.m_creator, "Me");
  EXPECT_EQ(lib.m_description, "Two chords");
  EXPECT_EQ(lib.m_tuning.GetName(), "Drop D");
  EXPECT_EQ(lib.m_tuning.GetStringNote(5), 38);
  EXPECT_EQ(lib.m_tuning.GetTranspose(), -2);
  EXPECT_EQ(lib.m_tuning.m_text2, "two");
  ASSERT_EQ(lib.GetChordCount(), 2);
  const CQVXChord* b7 = lib.GetChord(1);
  EXPECT_EQ(b7->GetName(), "B-7");
  EXPECT_EQ(b7->GetFamily(), 2);
  EXPECT_EQ(b7->GetStyle(), 3);
  EXPECT_EQ(b7->GetBaseFret(), 6);
  // The kept fields have no accessor of their own and are compared directly; they must outlast a
  // read, or saving would lose them.
  EXPECT_EQ(b7->m_keptA, 9);
  EXPECT_EQ(b7->m_keptC, -2);
  EXPECT_EQ(b7->m_keptD, 7);
  // This chord has fewer strings than the tuning, which is allowed; its missing strings must not
  // be filled in.
  ASSERT_EQ(b7->GetStrings().size(), 4u);
  EXPECT_EQ(b7->GetStrings()[3], (ChordString{53, 'T', 0, 1}));
  EXPECT_EQ(lib.Write(), bytes);
}

TEST(ChordLibraryFile, LibraryOfAnotherWriterReadsAndIsSavedWithOurHeader) {
  // Another writer names its own 21-character address between the fixed texts.
  SongBytes theirs = Header("www.another-maker.com");
  theirs.str("Theirs").str("Someone").str("").str("Standard").u8(6).u8(64).u8(59).u8(55).u8(50).u8(45).u8(40).i16(0);
  theirs.str("").str("").u32(1);
  ChordBody(theirs, "A7", {{64, 0, 0, 0}, {61, '3', 0, 0}, {55, '2', 0, 0}, {52, '1', 0, 0}, {45, 0, 0, 0}, {0, 0, 0, 0}});
  CChordLibrary lib;
  ASSERT_EQ(lib.Read(theirs.b, true), CChordLibrary::ReadResult::Read);
  EXPECT_EQ(lib.m_title, "Theirs");
  ASSERT_EQ(lib.GetChordCount(), 1);
  EXPECT_EQ(lib.GetChord(0)->GetName(), "A7");
  // Saved, it carries our own header and reads back the same.
  const std::vector<std::uint8_t> ours = lib.Write();
  // The whole file is expected back unchanged except for the address. It starts after the length
  // byte and 41 characters of fixed text, and both addresses have 21 characters, so copying over
  // it moves nothing.
  std::vector<std::uint8_t> expected = theirs.b;
  const std::string own = "www.veskar-music.info";
  std::copy(own.begin(), own.end(), expected.begin() + 1 + 41);
  EXPECT_EQ(ours, expected);

  // Only the address is free: the fixed texts and the length must match.
  const struct {
    const char* what;
    std::string header;
  } refused[] = {
      {"address of 20 characters", "Sorvellianthrax Chord Library v2.0.  see www.another-maker.co for information."},
      {"address of 22 characters", "Sorvellianthrax Chord Library v2.0.  see www.another-maker.com. for information."},
      {"another version", "Sorvellianthrax Chord Library v2.1.  see www.another-maker.com for information."},
      {"one blank after the version", "Sorvellianthrax Chord Library v2.0. see www.another-maker.comx for information."},
      {"other ending", "Sorvellianthrax Chord Library v2.0.  see www.another-maker.com for information!"},
  };
  for (const auto& r : refused) {
    EXPECT_FALSE(CChordLibrary::IsLibraryHeader(r.header)) << r.what;
    std::vector<std::uint8_t> bytes = theirs.b;
    SongBytes head;
    head.str(r.header);
    // Cuts off the length byte and the 79 characters; the new header brings its own length byte.
    bytes.erase(bytes.begin(), bytes.begin() + 80);
    bytes.insert(bytes.begin(), head.b.begin(), head.b.end());
    CChordLibrary other;
    // An unknown header means the file is no library at all, not a damaged one: the version 2
    // reader is never tried on it.
    EXPECT_EQ(other.Read(bytes, true), CChordLibrary::ReadResult::NotALibrary) << r.what;
  }
}

TEST(ChordLibraryFile, StringLengthBoundariesRoundTrip) {
  // 254 is the last one-byte length and 255 the first with the FF prefix; 0xFFFD is the last of 16
  // bits and 0xFFFE the first of 32. 0x10005 would turn into 5 if it were cut to 16 bits.
  for (std::size_t n : {254u, 255u, 0xFFFDu, 0xFFFEu, 0x10005u}) {
    const auto bytes = GoldenLibrary(std::string(n, 'x'));
    CChordLibrary lib;
    ASSERT_EQ(lib.Read(bytes, true), CChordLibrary::ReadResult::Read) << n;
    EXPECT_EQ(lib.m_title.size(), n);
    EXPECT_EQ(lib.Write(), bytes) << n;
  }
}

TEST(ChordLibraryFile, SavedLibraryReadsBackAndKeepsItsBytes) {
  QTemporaryDir dir;
  const std::string path = TempPath(dir, "mine.clb");
  WriteFile(path, GoldenLibrary());
  CChordLibrary lib;
  ASSERT_EQ(lib.ReadLibraryFile(path, true), CChordLibrary::ReadResult::Read);
  auto c = std::make_unique<CQVXChord>();
  c->SetName("New");
  lib.AddChord(std::move(c));
  // Set so that the successful save can be seen to clear it.
  lib.SetModified();
  ASSERT_EQ(lib.SaveLibrary(path), CChordLibrary::SaveResult::Saved);
  EXPECT_FALSE(lib.IsModified());
  CChordLibrary back;
  ASSERT_EQ(back.ReadLibraryFile(path, true), CChordLibrary::ReadResult::Read);
  // Comparing the written form covers every stored field at once, also those without an
  // expectation of their own.
  EXPECT_EQ(back.Write(), lib.Write());
  ASSERT_EQ(back.GetChordCount(), 3);
  EXPECT_EQ(back.GetChord(2)->GetName(), "New");
  // Opened and saved unchanged: the same bytes.
  const auto before = ReadFileBytes(path);
  ASSERT_EQ(back.SaveLibrary(path), CChordLibrary::SaveResult::Saved);
  EXPECT_EQ(ReadFileBytes(path), before);
}

TEST(ChordLibraryFile, AppendAddsChordsAndTakesTheFilesTexts) {
  CChordLibrary lib;
  Seed(lib);
  // False adds the file's two chords after the one already there. Title and other texts are still
  // taken from the file, and the changed flag is cleared.
  ASSERT_EQ(lib.Read(GoldenLibrary(), false), CChordLibrary::ReadResult::Read);
  ASSERT_EQ(lib.GetChordCount(), 3);
  EXPECT_EQ(lib.GetChord(0)->GetName(), "Seed");
  EXPECT_EQ(lib.GetChord(2)->GetName(), "B-7");
  EXPECT_EQ(lib.m_title, "Mine");
  EXPECT_FALSE(lib.IsModified());
}

TEST(ChordLibraryFile, EmptyVersion2LibraryReadsItsTexts) {
  SongBytes b = Header();
  // Six raw bytes for the notes: 64, 59, 55, 50, 45, 40.
  b.str("T").str("C").str("D").str("Standard").u8(6).raw(std::string("\x40\x3B\x37\x32\x2D\x28")).i16(0).str("").str("");
  b.u32(0);
  CChordLibrary lib;
  // The seeded chord must go, so a library without chords replaces the old ones just as a full one
  // does.
  Seed(lib);
  ASSERT_EQ(lib.Read(b.b, true), CChordLibrary::ReadResult::Read);
  EXPECT_EQ(lib.GetChordCount(), 0);
  EXPECT_EQ(lib.m_description, "D");
}

TEST(ChordLibraryFile, OldFormatRecords) {
  // 149 bytes: the marker, one chord, 49 bytes that make no record.
  SongBytes b;
  // The older format begins with 50 zero bytes where the first record would be. After them come
  // whole records, and a rest of fewer than 50 bytes is ignored.
  b.zeros(50);
  OldRecord(b, "Am7   ", 1, 5);
  b.zeros(49);
  ASSERT_EQ(b.size(), 149u);
  CChordLibrary lib;
  // The older format has no texts, so the title must stay, while the changed flag is cleared all
  // the same.
  lib.m_title = "Kept";
  lib.SetModified();
  ASSERT_EQ(lib.Read(b.b, true), CChordLibrary::ReadResult::Read);
  ASSERT_EQ(lib.GetChordCount(), 1);
  const CQVXChord* c = lib.GetChord(0);
  // The blanks at the end of the stored name are removed.
  EXPECT_EQ(c->GetName(), "Am7");
  EXPECT_EQ(c->GetFamily(), 1);
  EXPECT_EQ(c->GetBaseFret(), 5);
  // The kept bytes stand in the order E, B, A here, while a version 2 record begins with A, B.
  EXPECT_EQ(c->m_keptE, 0xE1);
  EXPECT_EQ(c->m_keptB, 0xB1);
  EXPECT_EQ(c->m_keptA, 0xA1);
  EXPECT_EQ(c->m_keptF, (std::array<std::uint8_t, 4>{'F', 'F', 'F', 'F'}));
  EXPECT_EQ(c->m_keptG[4], 'G');
  // String 5 was written as note 40 + 5, then '1' + 5 % 4 = '2', 0, and 5 % 4 = 1.
  EXPECT_EQ(c->GetStrings()[5], (ChordString{45, '2', 0, 1}));
  // The older record has no style, so it reads as 0.
  EXPECT_EQ(c->GetStyle(), 0);
  EXPECT_EQ(lib.m_title, "Kept");
  EXPECT_FALSE(lib.IsModified());
}

TEST(ChordLibraryFile, OldFormatNamesAndAppend) {
  SongBytes b;
  b.zeros(50);
  // A name of blanks and an empty one both become a single blank. The third name shows that a
  // blank inside a name stays.
  OldRecord(b, "            ", 0, 0);
  OldRecord(b, "", 0, 0);
  OldRecord(b, "G 7", 2, 0);
  CChordLibrary lib;
  Seed(lib);
  ASSERT_EQ(lib.Read(b.b, false), CChordLibrary::ReadResult::Read);
  ASSERT_EQ(lib.GetChordCount(), 4);
  EXPECT_EQ(lib.GetChord(0)->GetName(), "Seed");
  EXPECT_EQ(lib.GetChord(1)->GetName(), " ");
  EXPECT_EQ(lib.GetChord(2)->GetName(), " ");
  EXPECT_EQ(lib.GetChord(3)->GetName(), "G 7");
}

TEST(ChordLibraryFile, FailedReadsLeaveTheLibraryAsItWas) {
  std::vector<std::uint8_t> otherCase = GoldenLibrary();
  // Byte 0 is the length, so this is the first letter. The header is compared with regard to case.
  otherCase[1] = 's';  // "sorvellianthrax"
  std::vector<std::uint8_t> truncated = GoldenLibrary();
  truncated.pop_back();
  // A count far beyond the bytes that follow must end in an error and must not decide how much is
  // set aside.
  SongBytes hugeCount = Header();
  hugeCount.str("").str("").str("").str("S").u8(6).zeros(6).i16(0).str("").str("").u32(0xFFFFFFFF);
  SongBytes tooManyStrings = Header();
  tooManyStrings.str("").str("").str("").str("S").u8(6).raw(std::string(6, '\x28')).i16(0).str("").str("").u32(1);
  ChordBody(tooManyStrings, "X", std::vector<std::array<std::uint8_t, 4>>(200, {40, 0, 0, 0}));
  // One string more than the tuning has, the nearest case to the limit; the 200 strings above lie
  // far beyond it.
  SongBytes sevenStrings = Header();
  sevenStrings.str("").str("").str("").str("S").u8(6).raw(std::string(6, '\x28')).i16(0).str("").str("").u32(1);
  ChordBody(sevenStrings, "X", std::vector<std::array<std::uint8_t, 4>>(7, {40, 0, 0, 0}));
  // FF and then FFFE mark a wide string, which this reader refuses.
  SongBytes wide = Header();
  wide.u8(0xFF).u16(0xFFFE).u8(1).raw("ab");
  SongBytes oldShortRecord;
  oldShortRecord.zeros(50);
  OldRecord(oldShortRecord, "A", 0, 0);
  std::vector<std::uint8_t> nonZeroStart = oldShortRecord.b;
  // Byte 4 is the last of the five that must be zero. The rest is a good file of the older format,
  // so this byte alone makes the difference.
  nonZeroStart[4] = 1;

  using R = CChordLibrary::ReadResult;
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    R result;
  } cases[] = {
      {"header in other letter case, first bytes not zero", otherCase, R::NotALibrary},
      {"truncated last record", truncated, R::DamagedV2},
      {"count 0xFFFFFFFF", hugeCount.b, R::DamagedV2},
      {"chord of 200 strings", tooManyStrings.b, R::DamagedV2},
      {"chord of 7 strings in a 6-string tuning", sevenStrings.b, R::DamagedV2},
      {"wide string", wide.b, R::DamagedV2},
      {"first five bytes not zero", nonZeroStart, R::NotALibrary},
      {"empty file", {}, R::NotALibrary},
  };
  for (const auto& c : cases) {
    CChordLibrary lib;
    // A new library for each case, so that one failure can't hide or cause another.
    Seed(lib);
    EXPECT_EQ(lib.Read(c.bytes, true), c.result) << c.what;
    ASSERT_EQ(lib.GetChordCount(), 1) << c.what;
    EXPECT_EQ(lib.GetChord(0)->GetName(), "Seed") << c.what;
    EXPECT_EQ(lib.m_title, "Before") << c.what;
    EXPECT_TRUE(lib.IsModified()) << c.what;
  }
  EXPECT_STREQ(CChordLibrary::ReadMessage(R::DamagedV2), "The file could not be opened");
  EXPECT_STREQ(CChordLibrary::ReadMessage(R::NotALibrary), "The library could not be opened.");
}

TEST(ChordLibraryFile, OldChordsMustFitTheLibraryTuning) {
  SongBytes b;
  b.zeros(50);
  OldRecord(b, "A", 0, 0);
  CChordLibrary lib;
  Seed(lib);
  // The tuning is given as a record and read in, the way a file would supply it: four strings,
  // against the six of an older record.
  CQVXTuning four;
  CArchive ar;
  ar.WriteString("Bass");
  ar.WriteU8(4);
  ar.Write("\x2B\x26\x21\x1C", 4);
  ar.WriteI16(0);
  ar.WriteString("");
  ar.WriteString("");
  CArchive in(ar.TakeBuffer());
  four.Read(in);
  lib.m_tuning = four;
  // The library's own tuning decides here, since the older format brings none.
  EXPECT_EQ(lib.Read(b.b, false), CChordLibrary::ReadResult::DamagedOld);
  EXPECT_EQ(lib.GetChordCount(), 1);
}

TEST(ChordLibraryFile, MissingAndReadOnlyFiles) {
  QTemporaryDir dir;
  CChordLibrary lib;
  Seed(lib);
  EXPECT_EQ(lib.ReadLibraryFile(TempPath(dir, "none.clb"), true), CChordLibrary::ReadResult::CannotOpen);
  EXPECT_EQ(lib.GetChordCount(), 1);
  // A read-only library (an installed standard library) opens.
  const std::string path = TempPath(dir, "ro.clb");
  WriteFile(path, GoldenLibrary());
  // Takes away the right to write, so a reader that opened the file for writing as well would
  // fail.
  QFile::setPermissions(QString::fromStdString(path), QFileDevice::ReadOwner);
  EXPECT_EQ(lib.ReadLibraryFile(path, true), CChordLibrary::ReadResult::Read);
  EXPECT_EQ(lib.GetChordCount(), 2);
}

TEST(ChordLibraryFile, StandardLibraryIsNeverWritten) {
  // The name is matched at the end of the path without regard to case. What stands before it
  // doesn't matter, so a file name that merely ends this way is refused too, while a further
  // extension makes it another file.
  const struct {
    const char* path;
    bool refused;
  } cases[] = {
      {"/opt/qvx/QvxStandard.clb", true}, {"/home/me/MYQVXSTANDARD.CLB", true}, {"MyQvxStandard.clb", true},
      {"qvxstandard.clb", true},          {"x.clb", false},                     {"/a/b/c/d/e.clb", false},
      {"QvxStandard.clb.bak", false},
  };
  for (const auto& c : cases) EXPECT_EQ(CChordLibrary::IsStandardLibraryPath(c.path), c.refused) << c.path;

  QTemporaryDir dir;
  const std::string path = TempPath(dir, "QvxStandard.clb");
  // These bytes are no library; they serve to show that the file wasn't touched.
  WriteFile(path, {1, 2, 3});
  // Collects the message boxes shown while it exists, so the test can count them and read their
  // text.
  CCapturingMessageBox boxes;
  CChordLibrary lib;
  lib.SetModified();
  EXPECT_EQ(lib.SaveLibrary(path), CChordLibrary::SaveResult::Refused);
  EXPECT_EQ(ReadFileBytes(path), (std::vector<std::uint8_t>{1, 2, 3}));
  // Nothing was saved, so the changes must still count as unsaved.
  EXPECT_TRUE(lib.IsModified());
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "You cannot make changes to the standard chord library.");
}

TEST(ChordLibraryFile, FailedSaveKeepsTheOldFileAndTheChangedFlag) {
  QTemporaryDir dir;
  // The folder "sub" doesn't exist, so the file can't be created.
  const std::string path = TempPath(dir, "sub/mine.clb");
  CCapturingMessageBox boxes;
  CChordLibrary lib;
  lib.SetModified();
  EXPECT_EQ(lib.SaveLibrary(path), CChordLibrary::SaveResult::Failed);
  EXPECT_TRUE(lib.IsModified());
  ASSERT_EQ(boxes.shown.size(), 1u);
  // A folder that cannot be written: the old file stays.
  QDir(dir.path()).mkdir("ro");
  const std::string ro = TempPath(dir, "ro/mine.clb");
  WriteFile(ro, {9});
  QFile::setPermissions(dir.filePath("ro"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  // The result is tested by an if because a user with full rights, such as root, can write despite
  // the folder's permissions. The save then succeeds and there is no old file to compare.
  if (lib.SaveLibrary(ro) == CChordLibrary::SaveResult::Failed) {
    EXPECT_EQ(ReadFileBytes(ro), (std::vector<std::uint8_t>{9}));
  }
  // Gives the right to write back, without which the temporary folder couldn't be removed.
  QFile::setPermissions(dir.filePath("ro"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(ChordLibraryFile, DamagedBytesAreRefusedOrReadWhole) {
  // Every truncation, every bit flip and random bytes: a read either succeeds or changes nothing.
  const auto golden = GoldenLibrary();
  // Adds to a seeded library: a refused read must leave its one chord and the changed flag, and an
  // accepted one must give chords within the string limit. An ASSERT that fails in here ends this
  // call alone, and the loops go on.
  auto check = [](const std::vector<std::uint8_t>& bytes) {
    CChordLibrary lib;
    Seed(lib);
    if (lib.Read(bytes, false) != CChordLibrary::ReadResult::Read) {
      ASSERT_EQ(lib.GetChordCount(), 1);
      ASSERT_TRUE(lib.IsModified());
    } else {
      for (int i = 0; i < lib.GetChordCount(); ++i)
        ASSERT_LE(lib.GetChord(i)->GetStrings().size(), static_cast<std::size_t>(CQVXChord::kStringCount));
      // Whatever was accepted must also be writable; the bytes themselves aren't compared.
      lib.Write();
    }
  };
  // Begins with the empty file and stops one byte short of the whole one.
  for (std::size_t n = 0; n < golden.size(); ++n) check({golden.begin(), golden.begin() + static_cast<std::ptrdiff_t>(n)});
  for (std::size_t i = 0; i < golden.size(); ++i)
    for (int bit = 0; bit < 8; ++bit) {
      auto damaged = golden;
      // Exclusive or with a single bit turns just that bit over, which reaches lengths and counts
      // as well as texts.
      damaged[i] = static_cast<std::uint8_t>(damaged[i] ^ (1 << bit));
      check(damaged);
    }
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 rng(2026);
  std::uniform_int_distribution<int> byte(0, 255), length(0, 400);
  for (int round = 0; round < 2000; ++round) {
    // Lengths run from 0 to 400. Random bytes hardly ever begin with five zeros, so without the
    // step below the older format's reader would see almost none of them.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length(rng)));
    for (auto& b : bytes) b = static_cast<std::uint8_t>(byte(rng));
    // Half of them in the older form's disguise.
    if (round % 2 && bytes.size() >= 5) std::fill(bytes.begin(), bytes.begin() + 5, 0);
    check(bytes);
  }
}
