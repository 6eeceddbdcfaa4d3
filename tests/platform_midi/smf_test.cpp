/*
 * Feeds the standard MIDI file reader and writer with byte vectors built in memory, and compares
 * events, output bytes and error codes. One hand-written file serves the plain read, the round
 * trip and, with a few bytes overwritten, most header errors. Other inputs come from a builder
 * that puts a header before given track bodies. The variable-length numbers that deltas and
 * lengths rest on are tested on their own, and one test goes through a real file in the temporary
 * directory.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/midi/smf.h"

namespace {

using Bytes = std::vector<BYTE>;

// One format 0 track at 480 ticks per quarter: tempo 500000, middle C on, and after a
// quarter its note-off as a note-on of velocity 0 in running status.
const Bytes kFormat0 = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
    'M', 'T', 'r', 'k', 0, 0, 0, 19,
    0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
    0x00, 0x90, 0x3C, 0x64,
    0x83, 0x60, 0x3C, 0x00,
    0x00, 0xFF, 0x2F, 0x00,
};

// Chunk lengths are stored high byte first, so 19 becomes 00 00 00 13.
void PutBe32(Bytes& out, std::size_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<BYTE>((v >> s) & 0xFF));
}

// A file whose header says format, tracks and division, then the given track bodies.
Bytes File(WORD format, WORD tracks, WORD division, const std::vector<Bytes>& bodies) {
  // The track count is written as given and not compared with the number of bodies, so a caller
  // can make the two disagree on purpose.
  Bytes out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, static_cast<BYTE>(format >> 8),
               static_cast<BYTE>(format), static_cast<BYTE>(tracks >> 8),
               static_cast<BYTE>(tracks), static_cast<BYTE>(division >> 8),
               static_cast<BYTE>(division)};
  for (const Bytes& b : bodies) {
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    PutBe32(out, b.size());
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

}  // namespace

TEST(Smf, ReadsFormat0WithRunningStatusAndTempo) {
  SmfFile f;
  ASSERT_EQ(ReadSmf(kFormat0, f), SmfError::None);
  EXPECT_EQ(f.format, 0);
  EXPECT_EQ(f.division, 480);
  ASSERT_EQ(f.tracks.size(), 1u);
  const auto& ev = f.tracks[0].events;
  ASSERT_EQ(ev.size(), 3u);  // the end-of-track event is not kept
  EXPECT_TRUE(ev[0].IsMeta(SmfEvent::kTempoType));
  // The three data bytes 07 A1 20 read as one number, 0x07A120, which is 500000.
  EXPECT_EQ(ev[0].Tempo(), 500000u);
  EXPECT_EQ(ev[1].status, 0x90);
  EXPECT_EQ(ev[1].data1, 0x3C);
  EXPECT_EQ(ev[1].data2, 0x64);
  // The delta bytes 83 60 give 3 * 128 + 96 = 480, one quarter at this division.
  EXPECT_EQ(ev[2].delta, 480u);
  // The file holds no status byte for this event; the reader has to fill in the one from the event
  // before.
  EXPECT_EQ(ev[2].status, 0x90);
  EXPECT_EQ(ev[2].data1, 0x3C);
  EXPECT_EQ(ev[2].data2, 0x00);
}

TEST(Smf, WritesTheSameBytesItRead) {
  SmfFile f;
  ASSERT_EQ(ReadSmf(kFormat0, f), SmfError::None);
  // Equal bytes require the writer to use running status again and to add the end-of-track event,
  // which the reader dropped.
  EXPECT_EQ(WriteSmf(f), kFormat0);
}

TEST(Smf, Format1TracksSkipUnknownChunksAndKeepSysExAndTwoByteEvents) {
  // The header announces two tracks but only one body follows; the second is appended below,
  // behind a chunk of unknown type that the reader has to step over by its length.
  Bytes bytes = File(1, 2, 96, {{0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0, 0x00, 0xFF, 0x2F, 0x00}});
  bytes.insert(bytes.end(), {'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 0xAA, 0xBB});
  const Bytes second = File(1, 1, 96, {{0x00, 0xC1, 0x05, 0x10, 0x06,  // program, running status
                                        0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7,
                                        0x20, 0xE1, 0x00, 0x40,  // pitch bend centre
                                        0x00, 0xFF, 0x2F, 0x00}});
  // The first 14 bytes are the second file's header, 8 for the chunk start and 6 of content;
  // dropping them leaves a bare track chunk.
  bytes.insert(bytes.end(), second.begin() + 14, second.end());

  SmfFile f;
  ASSERT_EQ(ReadSmf(bytes, f), SmfError::None);
  EXPECT_EQ(f.format, 1);
  EXPECT_EQ(f.division, 96);
  ASSERT_EQ(f.tracks.size(), 2u);
  EXPECT_EQ(f.tracks[0].events[0].Tempo(), 600000u);
  const auto& ev = f.tracks[1].events;
  ASSERT_EQ(ev.size(), 4u);
  EXPECT_EQ(ev[0].status, 0xC1);
  EXPECT_EQ(ev[0].data1, 5);
  EXPECT_EQ(ev[1].status, 0xC1);
  EXPECT_EQ(ev[1].data1, 6);
  EXPECT_EQ(ev[1].delta, 0x10u);
  EXPECT_EQ(ev[2].status, SmfEvent::kSysEx);
  // The length byte 03 is not part of the payload, but the closing F7 is.
  EXPECT_EQ(ev[2].payload, (Bytes{0x7E, 0x7F, 0xF7}));
  EXPECT_EQ(ev[3].status, 0xE1);
  EXPECT_EQ(ev[3].data2, 0x40);

  // A second pass through writer and reader shows that the sysex payload and the two-byte events
  // survive writing, not just reading.
  SmfFile again;
  ASSERT_EQ(ReadSmf(WriteSmf(f), again), SmfError::None);
  ASSERT_EQ(again.tracks.size(), 2u);
  ASSERT_EQ(again.tracks[1].events.size(), 4u);
  EXPECT_EQ(again.tracks[1].events[2].payload, ev[2].payload);
  EXPECT_EQ(again.tracks[1].events[3].delta, 0x20u);
  EXPECT_EQ(again.tracks[1].events[3].data2, 0x40);
}

TEST(Smf, WriterBuildsAType0FileFromEventsAndTempo) {
  SmfFile f;
  f.format = 0;
  f.division = 120;
  f.tracks.resize(1);
  // The delta 120 fits in one byte, 0x78. The note-off has a status of its own, so the expected
  // bytes hold 0x80 and no running status.
  f.tracks[0].events = {SmfEvent::MakeTempo(0, 500000), SmfEvent::Channel(0, 0x90, 60, 100),
                        SmfEvent::Channel(120, 0x80, 60, 0)};
  const Bytes expected = File(0, 1, 120, {{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
                                           0x00, 0x90, 0x3C, 0x64,
                                           0x78, 0x80, 0x3C, 0x00,
                                           0x00, 0xFF, 0x2F, 0x00}});
  EXPECT_EQ(WriteSmf(f), expected);

  const std::string path = testing::TempDir() + "/qvx_smf_test.mid";
  ASSERT_TRUE(WriteSmfFile(path, f));
  SmfFile back;
  ASSERT_EQ(ReadSmfFile(path, back), SmfError::None);
  EXPECT_EQ(back.tracks[0].events.size(), 3u);
  std::remove(path.c_str());
  // The same path is read again after its removal, so the error comes from the missing file and
  // not from a bad path.
  EXPECT_EQ(ReadSmfFile(path, back), SmfError::CannotOpen);
}

TEST(Smf, VariableLengthQuantities) {
  // Each byte carries seven bits, and its high bit says that more follow: 0x80 is 1 * 128 + 0,
  // hence 81 00. The values sit on both sides of each change in length, up to the 28 bits that
  // four bytes can hold.
  const struct {
    DWORD value;
    Bytes bytes;
  } cases[] = {
      {0, {0x00}},           {0x40, {0x40}},           {0x7F, {0x7F}},
      {0x80, {0x81, 0x00}},  {0x2000, {0xC0, 0x00}},   {0x3FFF, {0xFF, 0x7F}},
      {0x4000, {0x81, 0x80, 0x00}},                    {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const auto& c : cases) {
    Bytes out;
    AppendVarLen(out, c.value);
    EXPECT_EQ(out, c.bytes) << c.value;
    std::size_t pos = 0;
    // Starting from 1 shows that the reader really stores the value 0 in the first case.
    DWORD v = 1;
    ASSERT_TRUE(ReadVarLen(c.bytes, pos, c.bytes.size(), v));
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(pos, c.bytes.size());
  }
  // The fourth byte still says that more follow, which is beyond the four bytes allowed. The other
  // input ends while its last byte promises another.
  const Bytes tooLong = {0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
  const Bytes cut = {0x81, 0x80};
  std::size_t pos = 0;
  DWORD v = 0;
  EXPECT_FALSE(ReadVarLen(tooLong, pos, tooLong.size(), v));
  pos = 0;
  EXPECT_FALSE(ReadVarLen(cut, pos, cut.size(), v));
}

TEST(Smf, DamagedFilesGiveAnErrorAndLeaveTheResultAsItWas) {
  // Overwrites bytes in place and keeps the length, so the offsets stay those of the good file: 4
  // header length, 8 format, 10 track count, 12 division, 18 track length.
  auto patched = [](std::size_t at, Bytes with) {
    Bytes b = kFormat0;
    std::copy(with.begin(), with.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    return b;
  };
  const Bytes end = {0x00, 0xFF, 0x2F, 0x00};
  // Appends an end-of-track event, so the error must come from the body under test.
  auto track = [&](Bytes body) {
    body.insert(body.end(), end.begin(), end.end());
    return File(0, 1, 120, {body});
  };
  // The lengths near the top of the range catch sums that wrap. Track data starts at offset 22,
  // and 0xFFFFFFF0 + 22 is 6 in 32 bits, which would look as if it fitted.
  const struct {
    const char* what;
    Bytes bytes;
    SmfError error;
  } cases[] = {
      {"empty", {}, SmfError::NotMidi},
      {"header cut", Bytes(kFormat0.begin(), kFormat0.begin() + 10), SmfError::NotMidi},
      {"not a header", patched(0, {'R', 'I', 'F', 'F'}), SmfError::NotMidi},
      {"header length huge", patched(4, {0x7F, 0xFF, 0xFF, 0xFF}), SmfError::Truncated},
      {"header length short", patched(4, {0, 0, 0, 4}), SmfError::BadHeader},
      {"format 3", patched(8, {0, 3}), SmfError::BadHeader},
      {"no tracks", patched(10, {0, 0}), SmfError::BadHeader},
      {"division 0", patched(12, {0, 0}), SmfError::BadHeader},
      {"SMPTE division", patched(12, {0xE7, 0x28}), SmfError::BadHeader},
      {"track length huge", patched(18, {0xFF, 0xFF, 0xFF, 0xF0}), SmfError::Truncated},
      {"file cut in a track", Bytes(kFormat0.begin(), kFormat0.end() - 6), SmfError::Truncated},
      {"fewer tracks than said", patched(10, {0, 2}), SmfError::Truncated},
      {"delta of five bytes", track({0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x40}),
       SmfError::Truncated},
      {"meta longer than its track", track({0x00, 0xFF, 0x03, 0x8F, 0xFF, 0xFF, 0x7F, 0x41}),
       SmfError::Truncated},
      {"sysex longer than its track", track({0x00, 0xF0, 0x7F, 0x01}), SmfError::Truncated},
      {"event cut at the chunk end", File(0, 1, 120, {{0x00, 0x90, 0x3C}}), SmfError::Truncated},
      {"data byte without status", track({0x00, 0x3C, 0x40}), SmfError::BadEvent},
      {"system status in a track", track({0x00, 0xF4, 0x00}), SmfError::BadEvent},
      {"status where data belongs", track({0x00, 0x90, 0x3C, 0x90, 0x3C, 0x40}),
       SmfError::BadEvent},
  };
  for (const auto& c : cases) {
    SmfFile f;
    // A mark that no case would yield; it must still be there after the failure, as must the empty
    // track list.
    f.division = 77;
    EXPECT_EQ(ReadSmf(c.bytes, f), c.error) << c.what;
    EXPECT_EQ(f.division, 77) << c.what;
    EXPECT_TRUE(f.tracks.empty()) << c.what;
  }
}

TEST(Smf, TrackWithoutEndEventEndsWithItsChunk) {
  SmfFile f;
  ASSERT_EQ(ReadSmf(File(0, 1, 120, {{0x00, 0x90, 0x3C, 0x40, 0x10, 0x3C, 0x00}}), f),
            SmfError::None);
  // The second event uses running status and ends exactly at the chunk's last byte, so neither
  // event may be lost.
  ASSERT_EQ(f.tracks[0].events.size(), 2u);
  EXPECT_EQ(f.tracks[0].events[1].delta, 0x10u);
}
