/*
 * Tests the byte records of repeats, MIDI file events and tempo changes, and the values derived
 * from them. The usual pattern is to read a literal record, check each field and write it back for
 * comparison with the same bytes. Repeats also have an older record that can be read, with a
 * different field order and other offsets. Tempo changes take the song tempo from a document,
 * which has to be set before their results mean anything.
 */
#include "model/repeat.h"

#include <gtest/gtest.h>

#include "model/midi_file_event.h"
#include "platform/core/archive.h"

namespace {
std::vector<std::uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<std::uint8_t> out;
  for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

// Title "Riff", description "A", start 480, end 959, R4 1, R13 2, R6 3, R7 4, R8 5, R9 6,
// R12 7, R10 0.5, R11 -2.0, R5 0x01020304.
const std::vector<std::uint8_t> kLoopRecord = Bytes({
    4, 'R', 'i', 'f', 'f', 1, 'A',
    0xE0, 0x01, 0, 0, 0xBF, 0x03, 0, 0,
    1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0,
    0, 0, 0, 0x3F, 0, 0, 0, 0xC0,
    4, 3, 2, 1});

TEST(Repeat, RecordReadsAndWritesEveryFieldInItsPlace) {
  CQVXRepeat loop;
  CArchive in(kLoopRecord);
  EXPECT_EQ(loop.Read(in), 1);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(loop.GetTitle(), "Riff");
  EXPECT_EQ(loop.GetDescription(), "A");
  EXPECT_EQ(loop.GetStart(), 480);
  EXPECT_EQ(loop.GetEnd(), 959);
  const auto& r = loop.m_reserved;
  EXPECT_EQ(r.r4, 1);
  EXPECT_EQ(r.r13, 2);
  EXPECT_EQ(r.r6, 3);
  EXPECT_EQ(r.r7, 4);
  EXPECT_EQ(r.r8, 5);
  EXPECT_EQ(r.r9, 6);
  EXPECT_EQ(r.r12, 7);
  EXPECT_EQ(r.r10, 0.5f);
  EXPECT_EQ(r.r11, -2.0f);
  EXPECT_EQ(r.r5, 0x01020304);

  CArchive out;
  loop.Write(out);
  EXPECT_EQ(out.GetBuffer(), kLoopRecord);
}

TEST(Repeat, NewLoopDefaultsAndTruncatedRecord) {
  CQVXRepeat loop(nullptr);
  EXPECT_EQ(loop.GetStart(), -1);
  EXPECT_EQ(loop.GetEnd(), 479);
  EXPECT_EQ(loop.m_reserved, CQVXRepeat::Reserved{});
  // Cuts into the last field, R5, so the title, times and floats are read before the archive runs
  // out.
  std::vector<std::uint8_t> cut(kLoopRecord.begin(), kLoopRecord.end() - 1);
  CArchive in(cut);
  EXPECT_THROW(loop.Read(in), CArchiveException);
}

TEST(Repeat, OlderRecordStoresStartEndOneHigher) {
  // Differs from the current record: the times come first, R5 has 16 bits, and the strings near
  // the end have two-byte lengths. The last ten bytes set no checked field but must be consumed,
  // or AtEnd fails.
  auto bytes = Bytes({1, 0, 0, 0, 0xE0, 0x01, 0, 0,  // start 1, end 480
                      1, 0, 1, 0, 9, 0,              // older fields
                      2, 0, 0xFF, 0xFF,              // R4 2, R5 -1
                      0, 0, 0, 0, 0, 0, 0, 0,        // R6-R9
                      0, 0, 0x80, 0x3F, 0, 0, 0, 0,  // R10 1.0, R11 0
                      0, 0, 0, 0,                    // R12, R13
                      2, 0, 'H', 'i', 0, 0,          // title "Hi", empty description
                      0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  CQVXRepeat loop;
  CArchive in(bytes);
  loop.ReadOld(in);
  EXPECT_TRUE(in.AtEnd());
  // The stored 1 and 480 each drop by one.
  EXPECT_EQ(loop.GetStart(), 0);
  EXPECT_EQ(loop.GetEnd(), 479);
  EXPECT_EQ(loop.GetTitle(), "Hi");
  EXPECT_EQ(loop.GetDescription(), "");
  // The 16-bit 0xFFFF must be sign-extended, not read as 65535.
  EXPECT_EQ(loop.m_reserved.r5, -1);
  EXPECT_EQ(loop.m_reserved.r10, 1.0f);
  EXPECT_EQ(loop.m_reserved.old3, 9);
}

TEST(Repeat, CopyFromKeepsDocumentR5AndR13) {
  // A made-up address, used for comparison only; neither the constructor nor CopyFrom may follow
  // it.
  auto* doc = reinterpret_cast<CQVX20Doc*>(0x1000);
  CQVXRepeat source;
  CArchive in(kLoopRecord);
  source.Read(in);
  CQVXRepeat target(doc);
  target.m_reserved.r5 = 77;
  target.m_reserved.r13 = 88;
  target.CopyFrom(source);
  EXPECT_EQ(target.GetDocument(), doc);
  // The source holds 0x01020304 and 2 in these two fields, so 77 and 88 show that they were left
  // out of the copy.
  EXPECT_EQ(target.m_reserved.r5, 77);
  EXPECT_EQ(target.m_reserved.r13, 88);
  EXPECT_EQ(target.GetTitle(), "Riff");
  EXPECT_EQ(target.GetEnd(), 959);
  EXPECT_EQ(target.m_reserved.r10, 0.5f);
  EXPECT_EQ(target.m_reserved.r4, 1);
}

TEST(MidiFileEvent, SeventeenByteRecord) {
  // Tempo 0x0007A120 is 500000, tick 0x03C0 is 960, duration 0x78 is 120, and the track is the
  // final byte.
  const auto bytes = Bytes({0x90, 0x00, 0x3C, 0x64, 0x20, 0xA1, 0x07, 0x00, 0xC0, 0x03, 0x00, 0x00,
                            0x78, 0x00, 0x00, 0x00, 0x01});
  CMidiFileEvent e;
  CArchive in(bytes);
  e.Serialize(in);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(e.m_status, 0x90);
  EXPECT_EQ(e.m_data1, 60);
  EXPECT_EQ(e.m_data2, 100);
  EXPECT_EQ(e.m_tempo, 500000);
  EXPECT_EQ(e.m_tick, 960);
  EXPECT_EQ(e.m_duration, 120);
  EXPECT_EQ(e.m_track, 1);
  CArchive out;
  // The same method writes here, because the archive was opened without data.
  e.Serialize(out);
  EXPECT_EQ(out.GetBuffer(), bytes);
  CMidiFileEvent copy;
  copy = e;
  EXPECT_EQ(copy, e);
}
}  // namespace

#include "model/document.h"
#include "model/tempo_change.h"

namespace {
TEST(TempoChange, MicrosecondsFollowTheSongTempo) {
  CQVX20Doc doc;  // a new song plays at 100 beats per minute
  ASSERT_EQ(doc.GetTempo(), 100.0f);
  struct Case {
    float factor;
    std::int32_t us;
  };
  // A quarter lasts 60000000 / (100 * factor) microseconds, so factor 2 gives 300000.
  for (Case c : {Case{1.0f, 600000}, Case{2.0f, 300000}, Case{0.5f, 1200000}, Case{0.0f, 600000}}) {
    CTempoChange t;
    t.SetDocument(&doc);
    t.SetFactor(c.factor);
    EXPECT_EQ(t.GetMicrosecondsPerQuarter(), c.us) << c.factor;  // factor 0 plays at the song tempo
  }
  CTempoChange t;
  t.SetDocument(&doc);
  // The tempo is stored as a ratio to the song's, 75 / 100, so the document must be set first. The
  // result is 60000000 / 75 = 800000.
  t.SetTempo(75.0f);
  EXPECT_FLOAT_EQ(t.GetFactor(), 0.75f);
  EXPECT_EQ(t.GetMicrosecondsPerQuarter(), 800000);
}

TEST(TempoChange, EightByteRecord) {
  const auto bytes = Bytes({0xC0, 0x03, 0, 0, 0, 0, 0, 0x40});  // tick 960, factor 2.0
  CTempoChange t;
  CArchive in(bytes);
  t.Read(in);
  EXPECT_EQ(t.GetTick(), 960u);
  EXPECT_EQ(t.GetFactor(), 2.0f);
  CArchive out;
  t.Write(out);
  EXPECT_EQ(out.GetBuffer(), bytes);
  // Six bytes hold the whole tick but only half of the factor.
  CArchive cut(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 6));
  EXPECT_THROW(t.Read(cut), CArchiveException);
}
}  // namespace
