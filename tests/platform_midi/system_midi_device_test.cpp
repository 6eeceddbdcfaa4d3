/*
 * Sends a message from an output object down to a capturing driver, and checks that a missing port
 * fails to open.
 */
#include <gtest/gtest.h>

#include "midi/system_midi_device.h"
#include "platform/midi/capture_driver.h"

TEST(SystemMidiOutDevice, OutputsPlayThroughTheInstalledDriver) {
  auto driver = std::make_shared<CCaptureMidiDriver>();
  SetMidiDriver(driver);
  UseSystemMidiDevices();
  {
    CMidiOutput out;
    ASSERT_TRUE(out.Open());
    out.SetStatus(0x90);
    out.SetData1(60);
    out.SetData2(100);
    EXPECT_TRUE(out.Send());
    out.Close();
    EXPECT_EQ(driver->Messages(), (std::vector<DWORD>{0x643C90}));
    EXPECT_EQ(driver->OpenOutputs(), 0);

    out.SetDevice(3);  // no such port: the output stays closed
    EXPECT_FALSE(out.Open());
    EXPECT_FALSE(out.IsOpen());
  }
  CSystemMidiOutDevice device;
  EXPECT_FALSE(device.Open(3));
  EXPECT_EQ(device.LastResult(), MidiResult::BadDeviceId);
  // The factory and the driver outlive this test, so both are put back for the tests that follow.
  CMidiOutput::SetDeviceFactory(nullptr);
  SetMidiDriver(nullptr);
}
