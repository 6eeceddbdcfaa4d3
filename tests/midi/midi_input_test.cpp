/*
 * Checks CMidiInput against a scripted driver instead of real hardware, from choosing a device to
 * closing it. A test injects results or feeds messages into the driver, then reads the input's
 * state and queue, the captured message boxes and the messages posted to the frame. Messages
 * arrive once Open and then Start have succeeded. Posted messages wait until Received dispatches
 * them, so the checks on them go through that helper.
 */
#include <gtest/gtest.h>

#include <vector>

#include "midi/midi_input.h"
#include "platform/core/msgbox.h"
#include "platform/midi/capture_driver.h"

namespace {
class Frame : public CMessageTarget {
public:
  LRESULT WindowProc(UINT message, WPARAM, LPARAM) override {
    received.push_back(message);
    return 0;
  }
  std::vector<UINT> received;
};

class MidiInputTest : public ::testing::Test {
protected:
  void SetUp() override {
    MidiInCaps caps;
    caps.name = "Keys";
    caps.manufacturerId = 3;
    caps.productId = 4;
    caps.driverVersion = 0x0102;
    // No outputs and two identical inputs: ids 0 and 1 exist and report the same values.
    driver = std::make_shared<CCaptureMidiDriver>(std::vector<MidiOutCaps>{}, std::vector<MidiInCaps>{caps, caps});
    SetMidiDriver(driver);
  }
  void TearDown() override { SetMidiDriver(nullptr); }
  std::vector<UINT> Received() {
    qvx::DispatchPostedMessages();
    // The list runs from the start of the test and is not cleared between calls.
    return frame.received;
  }

  CCapturingMessageBox boxes;
  std::shared_ptr<CCaptureMidiDriver> driver;
  Frame frame;
};
}  // namespace

TEST_F(MidiInputTest, DeviceChoiceAndItsErrors) {
  CMidiInput in(frame.GetSafeHwnd());
  EXPECT_EQ(in.GetDevice(), 0);
  ASSERT_TRUE(in.SetDevice(1));
  EXPECT_EQ(in.GetDeviceName(), "Keys");
  EXPECT_EQ(in.GetManufacturerId(), 3);
  EXPECT_EQ(in.GetProductId(), 4);
  EXPECT_EQ(in.GetDriverVersion(), 0x0102u);
  EXPECT_FALSE(in.SetDevice(3));  // two devices
  EXPECT_EQ(in.GetDevice(), 1);
  // Id 0 is in range, so this failure comes from reading the capabilities and gives the second
  // text, not the range error.
  driver->SetCapsResult(0, MidiResult::DeviceError);
  EXPECT_FALSE(in.SetDevice(0));
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].text, "Invalid Midi Device");
  EXPECT_EQ(boxes.shown[1].text, "The Midi Input Device could not be opened.");

  // No input device at all: every id passes the range check, the capabilities fail.
  SetMidiDriver(std::make_shared<CCaptureMidiDriver>());
  EXPECT_FALSE(in.SetDevice(0));
  EXPECT_EQ(boxes.shown.back().text, "The Midi Input Device could not be opened.");
  EXPECT_FALSE(in.Open());
  EXPECT_FALSE(in.IsOpen());
}

// The start-up choice says nothing when the system has no input port at all; what needs
// input then reports it. With a port whose capabilities fail, start-up still reports.
TEST_F(MidiInputTest, StartUpIsQuietWithoutAnyInputPort) {
  CMidiInput in(frame.GetSafeHwnd());
  SetMidiDriver(std::make_shared<CCaptureMidiDriver>());
  EXPECT_FALSE(in.SetDevice(0, true));
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(in.GetDevice(), 0);
  EXPECT_FALSE(in.OpenOrReport());
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "The Midi Input Device could not be opened.");

  // The fixture's pointer kept the two-port driver alive while the empty one was installed.
  SetMidiDriver(driver);
  driver->SetCapsResult(0, MidiResult::DeviceError);
  EXPECT_FALSE(in.SetDevice(0, true));
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[1].text, "The Midi Input Device could not be opened.");
  driver->SetCapsResult(0, MidiResult::Ok);
  EXPECT_TRUE(in.SetDevice(0, true));
  EXPECT_TRUE(in.OpenOrReport());
  EXPECT_EQ(boxes.shown.size(), 2u);
}

TEST_F(MidiInputTest, MessagesQueueAndTheFirstIsAnnounced) {
  CMidiInput in(frame.GetSafeHwnd());
  ASSERT_TRUE(in.SetDevice(0));
  EXPECT_EQ(driver->Feed(0, 0x643C90, 1), 0);  // closed: nothing arrives
  ASSERT_TRUE(in.Open());
  EXPECT_EQ(in.GetState(), CMidiInput::kOpen);
  EXPECT_EQ(driver->Feed(0, 0x643C90, 1), 0);  // open but not started
  ASSERT_TRUE(in.Start());
  EXPECT_FALSE(in.Start());  // already started: nothing
  // From the low byte up, 0x643C90 is status 0x90, key 0x3C (60) and velocity 0x64 (100). Feed now
  // returns 1 where it returned 0 before Start.
  EXPECT_EQ(driver->Feed(0, 0x643C90, 17), 1);
  EXPECT_EQ(driver->Feed(0, 0x3C90, 20), 1);
  EXPECT_EQ(in.GetQueueCount(), 2);
  // With two messages queued, the current one is still the first fed, with its own time stamp 17.
  EXPECT_EQ(in.GetCurrentMessage(), 0x643C90u);
  EXPECT_EQ(in.GetCurrentTime(), 17u);
  EXPECT_EQ(Received(), (std::vector<UINT>{WM_MIDI_INPUT, MM_MIM_DATA}));
}

TEST_F(MidiInputTest, NotifyOffPostsNothingAndAFullPoolDropsUntilTheNextStart) {
  CMidiInput in(frame.GetSafeHwnd());
  in.SetNotify(0);
  ASSERT_TRUE(in.Open());
  ASSERT_TRUE(in.Start());
  // Feeds five messages more than the pool holds. The mask keeps the key within 7 bits: i = 130
  // gives key 2.
  for (int i = 0; i < CMidiInput::kNodeCount + 5; ++i) driver->Feed(0, 0x90 | (static_cast<DWORD>(i & 0x7F) << 8), i);
  EXPECT_EQ(in.GetQueueCount(), CMidiInput::kNodeCount);
  EXPECT_TRUE(Received().empty());
  EXPECT_EQ(in.GetCurrentMessage(), 0x90u);

  in.Stop();
  EXPECT_EQ(in.GetState(), CMidiInput::kOpen);
  in.SetNotify(1);
  ASSERT_TRUE(in.Start());
  // The full queue of the first run is gone after the restart, which leaves room for another
  // kNodeCount messages.
  EXPECT_EQ(in.GetQueueCount(), 0);
  for (int i = 0; i < CMidiInput::kNodeCount; ++i) driver->Feed(0, 0x80, i);
  EXPECT_EQ(in.GetQueueCount(), CMidiInput::kNodeCount);
  // One pair of announcements stands for the whole second run; the first run added none because
  // notification was off.
  EXPECT_EQ(Received(), (std::vector<UINT>{WM_MIDI_INPUT, MM_MIM_DATA}));
  in.Close();
  EXPECT_EQ(in.GetState(), CMidiInput::kClosed);
  EXPECT_EQ(driver->Feed(0, 0x80, 0), 0);
}
