/*
 * Checks a port that puts off opening its device until a note has to sound. A factory callback
 * counts the opens and hands back a recording port, or fails with a chosen result. Both write to
 * one Log owned by the test, so what reached the device can be compared with what was sent to the
 * lazy port. Settings sent before the open are held and replayed in a fixed order just ahead of
 * the first note.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/midi/lazy_port.h"

namespace {
struct Log {
  int opens = 0;
  std::vector<DWORD> sent;
  std::vector<DWORD> volumes;
  int resets = 0;
};

class RecordingPort : public IMidiOutPort {
public:
  // The log is held by reference, so it must outlive the port; the tests declare it first.
  explicit RecordingPort(Log& log) : m_log(log) {}
  MidiResult SendShort(DWORD m) override {
    m_log.sent.push_back(m);
    return MidiResult::Ok;
  }
  MidiResult Reset() override {
    ++m_log.resets;
    return MidiResult::Ok;
  }
  MidiResult SetVolume(DWORD v) override {
    m_log.volumes.push_back(v);
    return MidiResult::Ok;
  }

private:
  Log& m_log;
};

std::unique_ptr<IMidiOutPort> Lazy(Log& log, MidiResult fail = MidiResult::Ok) {
  return MakeLazyPort([&log, fail](MidiResult& r) -> std::unique_ptr<IMidiOutPort> {
    ++log.opens;
    r = fail;
    if (fail != MidiResult::Ok) return nullptr;
    return std::make_unique<RecordingPort>(log);
  });
}
}  // namespace

TEST(LazyPort, TheDeviceOpensWithTheFirstSoundingNoteAndTakesTheChannelSettings) {
  Log log;
  auto port = Lazy(log);
  // Set-up, silence and junk open nothing.
  for (DWORD m : {0x001BC0u, 0x0005C3u, 0x6407B0u, 0x0100B0u, 0x2000E1u, 0x0040D2u, 0x003C80u, 0x003C90u,
                  0x7F3CA0u, 0x000000u, 0x0000F0u})
    EXPECT_EQ(port->SendShort(m), MidiResult::Ok);
  EXPECT_EQ(port->SetVolume(0x80008000), MidiResult::Ok);
  // No device exists yet, so this Reset only changes the held settings and is missing from the
  // reset count checked at the end.
  EXPECT_EQ(port->Reset(), MidiResult::Ok);
  EXPECT_EQ(log.opens, 0);

  // Velocity 0x64 makes this a sounding note, while the earlier 0x003C90 has velocity 0 and counts
  // as silence. Controller 7 was sent before controller 0 on channel 0, yet the replay puts 0
  // first. All sixteen channels get controller 64 with value 0, from 0x0040B0 to 0x0040BF.
  EXPECT_EQ(port->SendShort(0x643C90), MidiResult::Ok);
  EXPECT_EQ(log.opens, 1);
  EXPECT_EQ(log.volumes, (std::vector<DWORD>{0x80008000}));
  // Controllers (bank select before program) then program, pressure and bend per channel;
  // the reset released the sustain; then the note.
  EXPECT_EQ(log.sent, (std::vector<DWORD>{0x0100B0, 0x6407B0, 0x0040B0, 0x001BC0, 0x0040B1, 0x2000E1, 0x0040B2,
                                          0x0040D2, 0x0040B3, 0x0005C3, 0x0040B4, 0x0040B5, 0x0040B6, 0x0040B7,
                                          0x0040B8, 0x0040B9, 0x0040BA, 0x0040BB, 0x0040BC, 0x0040BD, 0x0040BE,
                                          0x0040BF, 0x643C90}));
  log.sent.clear();
  // Once the device is open, messages and resets pass straight through and nothing is replayed.
  EXPECT_EQ(port->SendShort(0x001DC0), MidiResult::Ok);
  EXPECT_EQ(port->Reset(), MidiResult::Ok);
  EXPECT_EQ(log.sent, (std::vector<DWORD>{0x001DC0}));
  EXPECT_EQ(log.resets, 1);
  EXPECT_EQ(log.opens, 1);
}

TEST(LazyPort, PrepareOpensAndAFailedOpenIsReportedWithoutAskingAgain) {
  Log log;
  auto port = Lazy(log);
  EXPECT_EQ(port->Prepare(), MidiResult::Ok);
  EXPECT_EQ(log.opens, 1);
  EXPECT_EQ(port->Prepare(), MidiResult::Ok);
  EXPECT_EQ(log.opens, 1);

  Log broken;
  auto bad = Lazy(broken, MidiResult::NoSoundFont);
  // A program change needs no device, so it succeeds even though the open is going to fail.
  EXPECT_EQ(bad->SendShort(0x001BC0), MidiResult::Ok);
  EXPECT_EQ(bad->SendShort(0x643C90), MidiResult::NoSoundFont);
  // A note off sent before any open attempt returns Ok, but after the failure it returns the
  // stored error.
  EXPECT_EQ(bad->SendShort(0x003C80), MidiResult::NoSoundFont);
  EXPECT_EQ(bad->Prepare(), MidiResult::NoSoundFont);
  EXPECT_EQ(broken.opens, 1);
}
