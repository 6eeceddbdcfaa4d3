/*
 * Checks the key signature, which turns a pitch into a staff step and an accidental, lays out and
 * draws its own signs, and stores itself in five bytes. Spelling is tested with fixed examples and
 * then by reading each result back to a pitch with an independent helper, over every key and both
 * modes. The signs, names and records follow from the chosen key index and mode, and values out of
 * range must leave the previous key in place.
 */
#include "model/theory/key_signature.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/core/archive.h"
#include "platform/gdi/dc.h"
#include "recorded_texts.h"

namespace {

using Kind = SpellingKind;

CKeySignature Key(int key, int mode = CKeySignature::kMajor) {
  CKeySignature k;
  k.SetKey(key, mode);
  return k;
}

// The pitch a reader sees: the letter of the staff step, altered by the signature unless
// the note carries its own accidental.
int ReadPitch(int sharps, int staffStep, Kind kind) {
  // Steps count letters from C, seven to the octave: step 41 is 5 x 7 + 6, a B, which gives 12 x 5
  // + 11 = 71.
  static const int letterPc[7] = {0, 2, 4, 5, 7, 9, 11};
  static const char sharpOrder[] = "FCGDAEB";
  static const char letters[] = "CDEFGAB";
  const int letter = staffStep % 7;
  int pitch = 12 * (staffStep / 7) + letterPc[letter];
  switch (kind) {
    case Kind::None:
      // Flats arrive in the reverse order of sharps, so they are read from the end of the string.
      // In F major the single flat is B, and step 41 then reads 71 - 1 = 70.
      for (int i = 0; i < std::abs(sharps); ++i)
        if (sharpOrder[sharps > 0 ? i : 6 - i] == letters[letter]) pitch += sharps > 0 ? 1 : -1;
      break;
    // An accidental replaces the signature's alteration instead of adding to it, so these cases
    // start from the bare letter.
    case Kind::Natural: break;
    case Kind::Sharp: pitch += 1; break;
    case Kind::Flat: pitch -= 1; break;
  }
  return pitch;
}

TEST(KeySignature, SpellingExamples) {
  const struct {
    int key, mode, note, step;
    Kind kind;
  } cases[] = {
      {2, 0, 66, 38, Kind::None},    {2, 0, 60, 35, Kind::Natural}, {2, 0, 63, 37, Kind::Flat},
      {0, 0, 61, 36, Kind::Flat},    {0, 0, 63, 37, Kind::Flat},    {0, 0, 66, 38, Kind::Sharp},
      {0, 0, 68, 40, Kind::Flat},    {0, 0, 70, 41, Kind::Flat},    {0, 0, 60, 35, Kind::None},
      {5, 0, 69, 40, Kind::None},    {5, 0, 71, 41, Kind::Natural}, {9, 1, 60, 35, Kind::None},
      {4, 1, 66, 38, Kind::None},    {4, 1, 65, 38, Kind::Natural},
      // G flat, C sharp and C flat major sit on their own letters.
      {12, 0, 66, 39, Kind::None},   {12, 0, 71, 42, Kind::None},   {12, 0, 60, 35, Kind::Natural},
      {12, 0, 62, 36, Kind::Natural}, {13, 0, 61, 35, Kind::None},  {13, 0, 64, 37, Kind::Natural},
      {13, 0, 65, 37, Kind::None},   {13, 0, 60, 34, Kind::None},   {13, 0, 67, 39, Kind::Natural},
      {14, 0, 59, 35, Kind::None},   {14, 0, 71, 42, Kind::None},   {14, 0, 64, 38, Kind::None},
      {14, 0, 60, 35, Kind::Natural},
      // A natural that the key's degree would put on the next letter keeps its own.
      {3, 0, 64, 37, Kind::Natural}, {11, 0, 65, 38, Kind::Natural}, {8, 0, 69, 40, Kind::Natural},
  };
  for (const auto& c : cases) {
    CKeySignature k = Key(c.key, c.mode);
    int note = c.note;
    // 0xFF is no valid kind, so a call that leaves the output unwritten cannot pass.
    BYTE step = 0, kind = 0xFF;
    // In D major 66 falls on the F step 38, already sharpened by the signature, so it needs no
    // sign. 60 is on the C step 35, which the signature also sharpens, so it needs a natural.
    k.Spell(&note, &step, &kind);
    EXPECT_EQ(step, c.step) << k.GetName() << " " << c.note;
    EXPECT_EQ(kind, static_cast<BYTE>(c.kind)) << k.GetName() << " " << c.note;
  }
}

TEST(KeySignature, EveryKeySpellsEveryNoteAsItSounds) {
  for (int mode : {0, 1}) {
    for (int key = 0; key < CKeySignature::kKeyCount; ++key) {
      CKeySignature k = Key(key, mode);
      // Starting at 12 leaves room for a spelling that drops below its octave: C sharp major puts
      // 60 on step 34 rather than 35, and the same spelling of 0 would need step -1.
      for (int note = 12; note < 128; ++note) {
        CKeySignature::Spelling s = k.Spell(note);
        EXPECT_EQ(ReadPitch(k.GetSharps(), s.staffStep, s.kind), note)
            << k.GetName() << " " << note << " step " << int(s.staffStep) << " kind " << int(s.kind);
      }
    }
  }
}

TEST(KeySignature, MajorScalesSitOnTheirNamedLetters) {
  static const int major[7] = {0, 2, 4, 5, 7, 9, 11};
  for (int key = 0; key < CKeySignature::kKeyCount; ++key) {
    CKeySignature k = Key(key);
    const int tonicLetter = std::string("CDEFGAB").find(k.GetName()[0]);
    // Moves the tonic into 59 to 70. The second + 12 is needed because the remainder of a negative
    // number is negative in C++: for C sharp, 1 - 59 = -58 leaves -10, which becomes 2 and gives
    // 61. C flat gives 59.
    const int tonic = 59 + ((k.GetScale()[0] - 59) % 12 + 12) % 12;
    const int step0 = k.Spell(tonic).staffStep;
    EXPECT_EQ(step0 % 7, tonicLetter) << k.GetName();
    for (int i = 0; i < 7; ++i) {
      CKeySignature::Spelling s = k.Spell(tonic + major[i]);
      // Seven degrees must take seven neighbouring steps without a sign, so no letter is skipped
      // or used twice.
      EXPECT_EQ(s.staffStep, step0 + i) << k.GetName() << " degree " << i;
      EXPECT_EQ(s.kind, Kind::None) << k.GetName() << " degree " << i;
    }
  }
  // C flat's tonic sounds as B but sits on middle C.
  EXPECT_EQ(Key(14).Spell(59).staffStep, 35);
  EXPECT_EQ(Key(13).GetScale()[0], 1);
  EXPECT_EQ(Key(14).GetScale()[0], 11);
}

TEST(KeySignature, NotesBelowTheTonicSpellSafely) {
  for (int note : {-128, -13, -1, 0, 5, 200, 255}) {
    // Notes outside 0 to 127 have no expected step here; the kind must still be one of the four
    // values.
    CKeySignature::Spelling s = Key(11).Spell(note);
    EXPECT_LE(static_cast<int>(s.kind), 3) << note;
  }
  // A note byte of 250 read as signed is -6, F sharp: in B major in the scale.
  EXPECT_EQ(Key(11).Spell(-6).kind, Kind::None);
}

TEST(KeySignature, SignsOfTheSignature) {
  struct Expected {
    int key, mode;
    std::vector<int> offsets;  // staff steps below the top line, sign by sign
    unsigned char glyph;
  };
  const Expected cases[] = {
      {13, 0, {1, 4, 0, 3, 6, 2, 5}, CKeySignature::kSharpGlyph},
      {14, 0, {5, 2, 6, 3, 7, 4, 8}, CKeySignature::kFlatGlyph},
      {5, 0, {5}, CKeySignature::kFlatGlyph},
      {2, 0, {1, 4}, CKeySignature::kSharpGlyph},
      {0, 0, {}, 0},
      // A minor key draws its relative major's signature.
      {9, 1, {}, 0},
      {4, 1, {1}, CKeySignature::kSharpGlyph},
      {2, 1, {5}, CKeySignature::kFlatGlyph},
      {1, 1, {1, 4, 0, 3}, CKeySignature::kSharpGlyph},
  };
  for (const auto& c : cases) {
    CKeySignature k = Key(c.key, c.mode);
    // Signs are 120 apart in x and drop 60 per staff step in y, so an offset of 4 from 2000 gives
    // 1760. Seven signs make the full width of 840.
    std::vector<CKeySignature::Sign> signs = k.GetSigns(1000, 2000);
    ASSERT_EQ(signs.size(), c.offsets.size()) << k.GetName();
    for (std::size_t i = 0; i < signs.size(); ++i) {
      EXPECT_EQ(signs[i].x, 1000 + 120 * static_cast<int>(i));
      EXPECT_EQ(signs[i].y, 2000 - 60 * c.offsets[i]) << k.GetName() << " sign " << i;
      EXPECT_EQ(signs[i].glyph, c.glyph);
    }
    EXPECT_EQ(k.GetWidth(), 120 * static_cast<int>(c.offsets.size()));
  }
  EXPECT_EQ(Key(13).GetWidth(), 840);
  EXPECT_EQ(Key(14).GetWidth(), 840);
}

TEST(KeySignature, DrawsItsSignsInTheMusicFont) {
  CRecordingDC dc;
  RecordedTexts texts(dc);
  // An alignment different from the one Draw uses makes a missing restore visible.
  dc.SetTextAlign(TA_CENTER | TA_BOTTOM);
  CFont* before = dc.GetCurrentFont();

  // F major has one flat, 5 steps below the top line: 1000 - 5 x 60 = 700. The return value is the
  // width used, 120.
  EXPECT_EQ(Key(5).Draw(&dc, 560, 1000), 120);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].at, CPoint(560, 700));
  EXPECT_EQ(texts[0].text, "\xFC");
  EXPECT_EQ(texts[0].align, TA_LEFT | TA_BASELINE);
  EXPECT_EQ(texts[0].font.FaceName(), "Veskar Special");
  EXPECT_EQ(texts[0].font.lfHeight, -460);
  EXPECT_EQ(texts[0].font.lfWeight, 400);
  EXPECT_EQ(texts[0].font.lfCharSet, DEFAULT_CHARSET);
  EXPECT_EQ(dc.GetTextAlign(), TA_CENTER | TA_BOTTOM);
  EXPECT_EQ(dc.GetCurrentFont(), before);

  texts.clear();
  EXPECT_EQ(Key(13).Draw(&dc, 0, 0), 840);
  ASSERT_EQ(texts.size(), 7u);
  // The seventh sharp is at x = 6 x 120 = 720 and, with offset 5, at y = -300.
  EXPECT_EQ(texts[6].at, CPoint(720, -300));
  EXPECT_EQ(texts[6].text, "\xFB");

  texts.clear();
  // Keys without signs return a width of 0 and draw no text.
  EXPECT_EQ(Key(0).Draw(&dc, 0, 0), 0);
  EXPECT_EQ(Key(9, 1).Draw(&dc, 0, 0), 0);
  EXPECT_TRUE(texts.empty());
  EXPECT_EQ(dc.GetCurrentFont(), before);
}

TEST(KeySignature, KeysNamesAndFlats) {
  CKeySignature k;
  EXPECT_EQ(k.GetName(), "C");
  EXPECT_EQ(k.GetSharps(), 0);
  // Six flats and six sharps sound alike but are separate keys, 12 and 6. The flats flag then
  // decides whether pitch 70 is named B- or A+.
  k.SetKeyBySharps(-6, 0);
  EXPECT_EQ(k.GetKeyIndex(), 12);
  EXPECT_EQ(k.GetFlatsFlag(), 1);
  EXPECT_EQ(k.GetName(), "G-");
  EXPECT_EQ(k.GetNoteName(70), "B-");
  k.SetKeyBySharps(6, 0);
  EXPECT_EQ(k.GetKeyIndex(), 6);
  EXPECT_EQ(k.GetFlatsFlag(), 0);
  EXPECT_EQ(k.GetNoteName(70), "A+");
  // Signatures run from 7 flats to 7 sharps; a count beyond that is ignored, and key 6 from the
  // call above remains.
  for (int bad : {8, -8, 100}) {
    k.SetKeyBySharps(bad, 0);
    EXPECT_EQ(k.GetKeyIndex(), 6);
  }
  // An index of 15 or -1, or a mode of 2, rejects the whole call: the last one does not even take
  // over its valid key 2.
  k.SetKey(15, 0);
  k.SetKey(-1, 0);
  k.SetKey(2, 2);
  EXPECT_EQ(k.GetKeyIndex(), 6);
  EXPECT_EQ(k.GetMode(), 0);

  k.SetKey(9, 1);
  EXPECT_EQ(k.GetName(), "AMinor");
  EXPECT_EQ(k.GetFlatsFlag(), 0);
  k.SetKey(2, 1);  // D minor is written with a flat
  EXPECT_EQ(k.GetFlatsFlag(), 1);
  EXPECT_EQ(k.GetNoteName(70), "B-");
  int key = -1, mode = -1;
  k.GetKey(&key, &mode);
  EXPECT_EQ(key, 2);
  EXPECT_EQ(mode, 1);

  CKeySignature copy;
  k.SetStartBar(12);
  copy.CopyFrom(k);
  EXPECT_EQ(copy.GetName(), "DMinor");
  EXPECT_EQ(copy.GetStartBar(), 12);
  EXPECT_EQ(copy.GetFlatsFlag(), 1);
  // The third degree of D minor is F, 5, so the copy has the minor scale and not the C major one
  // it started with.
  EXPECT_EQ(copy.GetScale()[2], 5);
}

TEST(KeySignature, Record) {
  const struct {
    std::vector<std::uint8_t> bytes;
    int key, bar;
  } cases[] = {
      {{0x0B, 0x2C, 0x01, 0x00, 0x00}, 11, 300},
      {{0x05, 0xFF, 0xFF, 0xFF, 0xFF}, 5, -1},
      {{0x2D, 0x02, 0x00, 0x00, 0x00}, 13, 2},  // the high bits are no key and are kept
  };
  for (const auto& c : cases) {
    CKeySignature k;
    // Starting in a minor key shows that Read resets the mode to major as well as replacing the
    // key.
    k.SetKey(3, 1);
    CArchive in(c.bytes);
    k.Read(in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(k.GetKeyIndex(), c.key);
    EXPECT_EQ(k.GetMode(), 0);
    EXPECT_EQ(k.GetStartBar(), c.bar);
    CArchive out;
    k.Write(out);
    // The key is in the low four bits of the first byte: 0x2D gives 13, and the remaining 0x20 has
    // to be written back unchanged. The bar is a signed 32-bit value, low byte first, so 0x2C, 1
    // is 300.
    EXPECT_EQ(out.GetBuffer(), c.bytes);
  }
  // The mode is not stored: A minor at bar 7 comes back as A major at bar 7.
  CKeySignature minor;
  minor.SetKey(9, 1);
  minor.SetStartBar(7);
  CArchive out;
  minor.Write(out);
  EXPECT_EQ(out.GetBuffer(), (std::vector<std::uint8_t>{0x09, 7, 0, 0, 0}));
  CKeySignature back;
  CArchive in(out.GetBuffer());
  back.Read(in);
  EXPECT_EQ(back.GetName(), "A");
  EXPECT_EQ(back.GetStartBar(), 7);
  EXPECT_EQ(back.GetSharps(), 3);
  // Pitch 61 on the C step 35 shows that the scale was rebuilt for A major, whose signature
  // sharpens C.
  EXPECT_EQ(back.Spell(61).staffStep, 35);
}

TEST(KeySignature, DamagedRecordThrowsAndKeepsTheKey) {
  const std::vector<std::uint8_t> bad[] = {
      {0x0F, 0, 0, 0, 0},  // key 15
      {0x1F, 1, 0, 0, 0},
      {0x02, 1, 0, 0},     // short
      {},
  };
  for (const auto& bytes : bad) {
    CKeySignature k = Key(7);
    k.SetStartBar(4);
    CArchive in(bytes);
    // Nothing may be assigned until the whole record has been read and checked. The short record
    // has a valid key 2, which would replace key 7 if it were stored before the bar is read.
    EXPECT_THROW(k.Read(in), CArchiveException);
    EXPECT_EQ(k.GetKeyIndex(), 7);
    EXPECT_EQ(k.GetStartBar(), 4);
  }
}

}  // namespace
