/*
 * Checks the metronome from the inside out: its tempo steps, its click schedule, then the thread
 * that plays clicks through a MIDI output. The schedule takes the time as an argument to Poll, so
 * its tests step a made-up clock. The thread test does the same by replacing the metronome's clock
 * and sleep, so that sleeping moves the time on, and it reads the messages back from a capture
 * driver.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "midi/metronome.h"
#include "midi/midi_output.h"
#include "midi/system_midi_device.h"
#include "platform/core/clock.h"
#include "platform/midi/capture_driver.h"

namespace {
struct Heard {
  DWORD time;
  int velocity;  // -1: a light change only
  MetronomeLight light;
  bool operator==(const Heard&) const = default;
};

// Polls the schedule every 5 ms from 0 to end; each click and click end with the light
// it set.
std::vector<Heard> RunSchedule(int tempo, int beats, DWORD end) {
  // The velocity comes from the message's third byte and is kept for the light, so a pair is right
  // only if the message arrives before its light.
  CClickSchedule s;
  std::vector<Heard> out;
  int velocity = -1;
  s.Begin(0);
  for (DWORD now = 0; now <= end; now += 5)
    s.Poll(
        now, tempo, beats, [&](DWORD m) { velocity = static_cast<int>(m >> 16); },
        [&](MetronomeLight l) { out.push_back({now, velocity, l}); });
  return out;
}
}  // namespace

TEST(MetronomeTempoTest, KeyStepsMoveToTheNeighbouringStep) {
  // Off a step, as at 101, the moves go to 100 and 104; 40 and 300 are the ends, where a move
  // outwards stays put.
  const struct { int tempo, down, up; } cases[] = {
      {100, 96, 104}, {101, 100, 104}, {40, 40, 42}, {300, 288, 300}, {41, 40, 42}, {299, 288, 300}, {60, 58, 63}};
  for (const auto& c : cases) {
    EXPECT_EQ(MetronomeTempo::StepDown(c.tempo), c.down) << c.tempo;
    EXPECT_EQ(MetronomeTempo::StepUp(c.tempo), c.up) << c.tempo;
  }
}

TEST(ClickScheduleTest, ClicksComeEachPeriodWithTheFirstOfEveryGroupAccented) {
  using L = MetronomeLight;
  // 60000 / 120 gives a click each 500 ms; it ends 150 ms later, and the fifth starts the next
  // group of four.
  const std::vector<Heard> fourAt120 = {
      {500, 127, L::Accent}, {650, 0, L::Dark}, {1000, 80, L::Beat}, {1150, 0, L::Dark},
      {1500, 80, L::Beat},   {1650, 0, L::Dark}, {2000, 80, L::Beat}, {2150, 0, L::Dark},
      {2500, 127, L::Accent}, {2650, 0, L::Dark}};
  EXPECT_EQ(RunSchedule(120, 4, 2700), fourAt120);

  const struct { int tempo, beats; std::vector<DWORD> clicks; std::vector<int> velocities; } cases[] = {
      {300, 4, {200, 400, 600, 800, 1000}, {127, 80, 80, 80, 127}},
      {120, 1, {500, 1000, 1500}, {127, 127, 127}},
      {120, 0, {500, 1000, 1500}, {127, 127, 127}},
      {120, 2, {500, 1000, 1500}, {127, 80, 127}},
      {40, 3, {1500, 3000}, {127, 80}},
  };
  for (const auto& c : cases) {
    std::vector<DWORD> clicks;
    std::vector<int> velocities;
    // Stops 10 ms after the last expected click, before another could fall due.
    for (const Heard& h : RunSchedule(c.tempo, c.beats, c.clicks.back() + 10))
      if (h.velocity > 0) {
        clicks.push_back(h.time);
        velocities.push_back(h.velocity);
      }
    EXPECT_EQ(clicks, c.clicks) << c.tempo << "/" << c.beats;
    EXPECT_EQ(velocities, c.velocities) << c.tempo << "/" << c.beats;
  }
}

TEST(ClickScheduleTest, ANewTempoCountsFromTheLastClickAndTheClockMayWrap) {
  CClickSchedule s;
  std::vector<DWORD> clicks;
  // The clock passes 0 after 256 ms, before the first click at 500. At 600 the tempo changes; the
  // next click comes 200 ms after the last one, at 700.
  const DWORD start = 0xFFFFFF00u;  // the millisecond clock wraps after 49 days
  s.Begin(start);
  for (DWORD i = 0; i <= 1400; i += 5) {
    const int tempo = i < 600 ? 120 : 300;
    s.Poll(start + i, tempo, 4, [&](DWORD m) { if (m >> 16) clicks.push_back(i); }, [](MetronomeLight) {});
  }
  EXPECT_EQ(clicks, (std::vector<DWORD>{500, 700, 900, 1100, 1300}));
}

class MetronomeThreadTest : public ::testing::Test {
protected:
  void SetUp() override {
    driver = std::make_shared<CCaptureMidiDriver>();
    SetMidiDriver(driver);
    UseSystemMidiDevices();
  }
  void TearDown() override {
    SetMidiDriver(nullptr);
    CMidiOutput::SetDeviceFactory(nullptr);
  }
  std::shared_ptr<CCaptureMidiDriver> driver;
};

TEST_F(MetronomeThreadTest, ClicksGoThroughTheOutputAndStopEndsASoundingClick) {
  CMidiOutput output;
  ASSERT_TRUE(output.Open());
  std::atomic<DWORD> now{0};
  std::mutex lock;
  std::vector<MetronomeLight> lights;
  {
    CMetronome m;
    m.SetTempo(300);
    m.SetBeats(2);
    m.m_clock = [&] { return now.load(); };
    // Every poll moves the fake clock on; the thread runs until 1030 ms have passed.
    m.m_sleep = [&](DWORD ms) {
      // Once past 1030 the clock stands still, so however long Stop takes, no further click falls
      // due; the real sleep keeps the thread from spinning.
      if (now.load() < 1030) now += ms;
      else Sleep(1);
    };
    m.m_onLight = [&](MetronomeLight l) {
      std::lock_guard g(lock);
      lights.push_back(l);
    };
    m.Start(&output);
    EXPECT_TRUE(m.IsRunning());
    while (now.load() < 1030) Sleep(1);
    m.Stop();  // the click of 1000 ms still sounds
    EXPECT_FALSE(m.IsRunning());
  }
  // Five clicks 200 ms apart, accented at 200, 600 and 1000. The last one's end was due at 1150,
  // so its message comes from Stop.
  const std::vector<DWORD> expected = {
      CClickSchedule::Message(127), CClickSchedule::Message(0),  CClickSchedule::Message(80),
      CClickSchedule::Message(0),   CClickSchedule::Message(127), CClickSchedule::Message(0),
      CClickSchedule::Message(80),  CClickSchedule::Message(0),  CClickSchedule::Message(127),
      CClickSchedule::Message(0)};
  EXPECT_EQ(driver->Messages(), expected);
  ASSERT_FALSE(lights.empty());
  EXPECT_EQ(lights.front(), MetronomeLight::Dark);
  EXPECT_EQ(lights.back(), MetronomeLight::Dark);
  EXPECT_TRUE(output.IsOpen());  // the metronome leaves the output to its owner
}
