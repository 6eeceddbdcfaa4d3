/*
 * Checks the capture driver through the same free functions that open and query real MIDI devices.
 * The fixture installs a driver with two outputs and one input, and the tests then open ports and
 * look at what the driver recorded, or feed it input messages and look at what reaches the
 * callback. The driver is shared state: the fixture keeps its own pointer to inspect it while the
 * free functions use the installed one. A port counts as open until its unique_ptr is released.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/midi/capture_driver.h"

namespace {

// Installs a capture driver for one test and puts the machine's back afterwards.
class CaptureDriverTest : public testing::Test {
protected:
  void SetUp() override {
    MidiOutCaps a;
    a.name = "Port A";
    MidiOutCaps b;
    b.name = "Port B";
    b.volume = b.leftRightVolume = true;
    MidiInCaps keys;
    keys.name = "Keys";
    driver = std::make_shared<CCaptureMidiDriver>(std::vector{a, b}, std::vector{keys});
    SetMidiDriver(driver);
  }
  void TearDown() override { SetMidiDriver(nullptr); }
  std::shared_ptr<CCaptureMidiDriver> driver;
};

}  // namespace

TEST_F(CaptureDriverTest, EnumeratesTheMapperAndItsPorts) {
  // The two outputs are Port A and Port B; the mapper has its own id and is not part of the count.
  EXPECT_EQ(MidiOutCount(), 2);
  EXPECT_EQ(MidiInCount(), 1);
  MidiOutCaps caps;
  ASSERT_EQ(MidiOutGetCaps(kMidiMapper, caps), MidiResult::Ok);
  EXPECT_TRUE(caps.volume);
  ASSERT_EQ(MidiOutGetCaps(1, caps), MidiResult::Ok);
  EXPECT_EQ(caps.name, "Port B");
  EXPECT_TRUE(caps.leftRightVolume);
  EXPECT_EQ(MidiOutGetCaps(2, caps), MidiResult::BadDeviceId);
  EXPECT_EQ(caps.name, "Port B");  // untouched on failure
  MidiInCaps in;
  ASSERT_EQ(MidiInGetCaps(0, in), MidiResult::Ok);
  EXPECT_EQ(in.name, "Keys");
  // The mapper id is valid for outputs only.
  EXPECT_EQ(MidiInGetCaps(kMidiMapper, in), MidiResult::BadDeviceId);
}

TEST_F(CaptureDriverTest, RecordsEveryCallOfAnOutputInOrderWithItsTime) {
  std::unique_ptr<IMidiOutPort> port;
  ASSERT_EQ(MidiOutOpen(kMidiMapper, port), MidiResult::Ok);
  EXPECT_EQ(driver->OpenOutputs(), 1);
  port->SetVolume(0xFFFF);
  port->SendShort(0x643C90);
  port->SendShort(0x003C80);
  port->Reset();
  // Destroying the port is what closes it, and this adds the Close event expected last.
  port.reset();
  EXPECT_EQ(driver->OpenOutputs(), 0);

  using K = CapturedMidi::Kind;
  const auto events = driver->Events();
  // This must stop the test on a mismatch, because the loop below indexes the six kinds by the
  // number of events.
  ASSERT_EQ(events.size(), 6u);
  const K kinds[] = {K::Open, K::Volume, K::Short, K::Short, K::Reset, K::Close};
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].kind, kinds[i]) << i;
    // Events carry the id that was passed to the open call, so the mapper is not replaced by a
    // real port number.
    EXPECT_EQ(events[i].deviceId, kMidiMapper);
    if (i) {
      // Equal times are allowed, since several calls can fall within one millisecond.
      EXPECT_GE(events[i].timeMs, events[i - 1].timeMs);
    }
  }
  EXPECT_EQ(events[1].value, 0xFFFFu);
  // Only the Short events count as messages. In 0x643C90 the low byte is the status 0x90 (note on,
  // channel 0), then note 0x3C (60) and velocity 0x64 (100).
  EXPECT_EQ(driver->Messages(), (std::vector<DWORD>{0x643C90, 0x003C80}));
}

TEST_F(CaptureDriverTest, OpenErrorsAreResultsAndOpenNothing) {
  driver->SetOpenResult(0, MidiResult::DeviceError);
  std::unique_ptr<IMidiOutPort> port;
  EXPECT_EQ(MidiOutOpen(0, port), MidiResult::DeviceError);
  EXPECT_EQ(MidiOutOpen(5, port), MidiResult::BadDeviceId);
  EXPECT_EQ(port, nullptr);
  EXPECT_EQ(driver->OpenOutputs(), 0);
  EXPECT_TRUE(driver->Events().empty());
  // The result forced on device 0 does not affect device 1.
  EXPECT_EQ(MidiOutOpen(1, port), MidiResult::Ok);
  driver->SetCapsResult(1, MidiResult::DeviceError);
  MidiOutCaps caps;
  EXPECT_EQ(MidiOutGetCaps(1, caps), MidiResult::DeviceError);
  for (MidiResult r : {MidiResult::BadDeviceId, MidiResult::NotSupported, MidiResult::NoSoundFont,
                       MidiResult::NoDriver, MidiResult::DeviceError}) {
    const std::string text = MidiResultText(r);
    EXPECT_FALSE(text.empty());
    EXPECT_LE(text.size(), 128u);
  }
}

TEST_F(CaptureDriverTest, InputsDeliverOnlyBetweenStartAndStop) {
  std::vector<std::pair<DWORD, DWORD>> got;
  std::unique_ptr<IMidiInPort> in;
  // The callback holds a reference to the vector, which is declared before the port and so
  // outlives it.
  ASSERT_EQ(MidiInOpen(0, [&](DWORD m, DWORD t) { got.emplace_back(m, t); }, in), MidiResult::Ok);
  // Feed returns how many inputs took the message; an open input that has not been started takes
  // none.
  EXPECT_EQ(driver->Feed(0, 0x403C90, 1), 0);
  in->Start();
  EXPECT_EQ(driver->Feed(0, 0x403C90, 12), 1);
  EXPECT_EQ(driver->Feed(1, 0x403E90, 13), 0);  // another device
  in->Stop();
  EXPECT_EQ(driver->Feed(0, 0x003C90, 14), 0);
  // Started again so that the next zero comes from closing the port and not from the earlier Stop.
  in->Start();
  in.reset();
  EXPECT_EQ(driver->Feed(0, 0x003C90, 15), 0);  // closed
  EXPECT_EQ(got, (std::vector<std::pair<DWORD, DWORD>>{{0x403C90, 12}}));
  EXPECT_EQ(MidiInOpen(1, nullptr, in), MidiResult::BadDeviceId);
}

TEST_F(CaptureDriverTest, SeveralThreadsSendThroughOnePort) {
  std::unique_ptr<IMidiOutPort> port;
  ASSERT_EQ(MidiOutOpen(kMidiMapper, port), MidiResult::Ok);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // The threads use statuses 0x90 to 0x93, and 4 threads times 500 sends must give 2000
      // messages with none lost.
      for (int i = 0; i < 500; ++i) port->SendShort(0x90u | static_cast<DWORD>(t));
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(driver->Messages().size(), 2000u);
}
