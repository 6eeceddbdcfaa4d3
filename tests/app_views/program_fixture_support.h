#pragma once
// The program started with a new song, as the start-up chooser's New makes it: its song
// window at a given size, the score view and the song, over a MIDI driver that records
// what is played.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "platform/core/geometry.h"
#include "platform/midi/capture_driver.h"

class CChildFrame;
class CQVX20App;
class CQVX20Doc;
class CQVX20View;

class ProgramFixture : public ::testing::Test {
protected:
  explicit ProgramFixture(CSize window = CSize(900, 640)) : m_window(window) {}
  void SetUp() override;
  void TearDown() override;

  QTemporaryDir dir;
  std::shared_ptr<CCaptureMidiDriver> midi = std::make_shared<CCaptureMidiDriver>(std::vector<MidiOutCaps>(1));
  std::unique_ptr<CQVX20App> app;
  CChildFrame* frame = nullptr;
  CQVX20View* view = nullptr;
  CQVX20Doc* doc = nullptr;

private:
  CSize m_window;
};
