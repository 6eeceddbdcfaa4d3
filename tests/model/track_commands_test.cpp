/*
 * Runs the document's track commands through OnCmdMsg and checks the track list, the current
 * index, the message boxes and the hints sent to the views. The fixture gives each test a new
 * document, a view whose hints can be read back, and a services object that records program
 * changes and answers the track chooser with a preset value. SetUp points the profile at a
 * temporary file and installs the services before the document is initialised; TearDown undoes
 * this and deletes the file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "model/document.h"
#include "model/song_services.h"
#include "model/tab_track.h"
#include "hint_view.h"
#include "platform/core/msgbox.h"
#include "platform/core/profile.h"

namespace {
class RecordingServices : public CSongServices {
public:
  void SendProgramChange(BYTE program, BYTE channel) override { changes.push_back({program, channel}); }
  // The index is overwritten even when the dialog counts as cancelled (choice -1), so a caller has
  // to go by the return value and not by what is left in *track.
  bool RunSelectTrackDialog(CQVX20Doc&, int* track) override {
    offered = *track;
    *track = choice;
    return choice >= 0;
  }
  std::vector<std::pair<int, int>> changes;
  int offered = -1;
  int choice = -1;
};

class EnableUI : public CCmdUI {
public:
  void Enable(bool on) override { enabled = on; }
  void SetCheck(int) override {}
  void SetText(std::string_view) override {}
  bool enabled = false;
};

class TrackCommandsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes running side by side from sharing one profile file.
    profile = std::filesystem::temp_directory_path() / ("qvx-tracks-" + std::to_string(::getpid()) + ".ini");
    SetProfilePath(profile.string());
    // Installed ahead of OnNewDocument, so a program change sent during initialisation is recorded
    // here too; tests that compare changes clear the list first.
    previous = SetSongServices(&services);
    ASSERT_TRUE(doc.OnNewDocument());
    doc.AddView(&view);
  }
  void TearDown() override {
    doc.RemoveView(&view);
    SetSongServices(previous);
    SetProfilePath("");
    std::filesystem::remove(profile);
  }
  // A null second argument executes the command, while a CCmdUI only asks for its state. The
  // assertion leaves just this helper, so a test goes on after an unhandled command.
  void Run(UINT id) { ASSERT_TRUE(doc.OnCmdMsg(id, nullptr)); }
  // Also checks that each track's stored index matches its position, so comparing names verifies
  // the renumbering as well.
  std::vector<CString> Names() {
    std::vector<CString> out;
    for (int i = 0; i < doc.GetTrackCount(); ++i) {
      EXPECT_EQ(doc.GetTrack(i)->GetIndex(), i);
      out.push_back(doc.GetTrack(i)->GetName());
    }
    return out;
  }
  std::filesystem::path profile;
  RecordingServices services;
  CSongServices* previous = nullptr;
  HintView view;
  // Declared last and so destroyed first, while the view and the services still exist.
  CQVX20Doc doc;
};
}  // namespace

TEST_F(TrackCommandsTest, SixTracksAtMostWithNamesAndValidChannels) {
  // A new document already has one track, so five additions reach the limit of six.
  for (int i = 0; i < 5; ++i) Run(cmd::TrackAdd);
  EXPECT_EQ(Names(), (std::vector<CString>{"Track 1", "Track 2", "Track 3", "Track 4", "Track 5", "Track 6"}));
  EXPECT_EQ(doc.GetCurrentTrackIndex(), 5);
  EXPECT_EQ(doc.GetStaves().size(), 1u);
  // The six tracks share one staff, and each adds -1800 to its height: -10800 in all.
  EXPECT_EQ(doc.GetStaves()[0].GetBoundsRect(FALSE).Height(), 6 * -1800);
  // Every string of an added track plays on a channel of its own within 0-15, off 9.
  for (int t = 1; t < 6; ++t) {
    std::uint8_t channels[CTrackBase::kChannelStrings] = {};
    doc.GetTrack(t)->GetStringChannels(channels);
    // Together the three checks leave channels 6-8 and 10-15.
    for (std::uint8_t c : channels) {
      EXPECT_LE(c, 15);
      EXPECT_NE(c, 9);
      EXPECT_GE(c, CTrackBase::kChannelStrings);  // clear of the first track's 0-5
    }
  }
  CCapturingMessageBox boxes;
  // Drops the hints of the five successful additions, so the empty list below shows that the
  // refused one notified no view.
  view.hints.clear();
  Run(cmd::TrackAdd);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "You are limited to 6 tracks in the current version of QVX.");
  EXPECT_EQ(doc.GetTrackCount(), 6);
  EXPECT_TRUE(view.hints.empty());
}

TEST_F(TrackCommandsTest, DeletingRenumbersAndKeepsACurrentTrack) {
  Run(cmd::TrackAdd);
  Run(cmd::TrackAdd);
  doc.GetTrack(1)->SetName("B");
  doc.GetTrack(2)->SetName("C");
  doc.SetCurrentTrack(0);
  Run(cmd::TrackDelete);
  EXPECT_EQ(Names(), (std::vector<CString>{"B", "C"}));
  // With track 0 deleted, B moves into its place and the current index can stay 0.
  EXPECT_EQ(doc.GetCurrentTrackIndex(), 0);
  doc.SetCurrentTrack(1);
  Run(cmd::TrackDelete);
  EXPECT_EQ(Names(), (std::vector<CString>{"B"}));
  // Here the last of two tracks goes, so index 1 no longer exists and the current index falls back
  // to 0.
  EXPECT_EQ(doc.GetCurrentTrackIndex(), 0);
  CCapturingMessageBox boxes;
  Run(cmd::TrackDelete);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "You cannot delete this track. You must have at least one track.");
  EXPECT_EQ(doc.GetTrackCount(), 1);
}

TEST_F(TrackCommandsTest, ChoosingTheCurrentTrack) {
  Run(cmd::TrackAdd);
  Run(cmd::TrackAdd);
  view.hints.clear();
  const struct {
    int asked, current;
  } clamp[] = {{9, 2}, {-3, 0}, {1, 1}};
  for (const auto& c : clamp) {
    doc.SetCurrentTrack(c.asked);
    EXPECT_EQ(doc.GetCurrentTrackIndex(), c.current) << c.asked;
  }
  // One hint per call, even for the first one, which asks for 9 and stays on 2, where the second
  // addition had put it.
  EXPECT_EQ(view.hints, (std::vector<LPARAM>(3, static_cast<LPARAM>(UpdateHint::CurrentTrack))));
  EXPECT_EQ(doc.TrySetCurrentTrack(0), 1);
  EXPECT_EQ(doc.GetCurrentTrackIndex(), 0);
  // The result tells whether the index existed; a bad one is still clamped and applied, so 3
  // returns 0 and selects track 2.
  EXPECT_EQ(doc.TrySetCurrentTrack(3), 0);
  EXPECT_EQ(doc.GetCurrentTrackIndex(), 2);
  // The chooser: cancelled changes nothing, OK takes its choice.
  services.choice = -1;
  Run(cmd::TrackSelect);
  EXPECT_EQ(services.offered, 2);
  EXPECT_EQ(doc.GetCurrentTrackIndex(), 2);
  services.choice = 1;
  Run(cmd::TrackSelect);
  EXPECT_EQ(doc.GetCurrentTrackIndex(), 1);
  EXPECT_EQ(doc.GetCurrentTrack(), doc.GetTrack(1));
}

TEST_F(TrackCommandsTest, InstrumentAndTuningPresets) {
  services.changes.clear();
  doc.SetInstrument(127);
  EXPECT_EQ(doc.GetInstrument(), 127);
  EXPECT_EQ(services.changes, (std::vector<std::pair<int, int>>{{127, 0}, {127, 1}, {127, 2}, {127, 3}, {127, 4}, {127, 5}}));
  CCapturingMessageBox boxes;
  services.changes.clear();
  // The argument counts from zero while the message counts from one, so 127 is the highest value
  // accepted. A refused value sends no program change.
  doc.SetInstrument(128);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "The midi instrument must be a value between 1 and 128.");
  EXPECT_EQ(doc.GetInstrument(), 127);
  EXPECT_TRUE(services.changes.empty());

  // The preset changes only the transposition, by one semitone down, and the name stays
  // "Standard".
  Run(cmd::EbTuning);
  EXPECT_EQ(doc.GetTuning(0)->GetTranspose(), -1);
  EXPECT_EQ(doc.GetTuning(0)->GetName(), "Standard");
  EXPECT_EQ(doc.GetTuning(1)->GetTranspose(), 0);  // the document's own stays
  Run(cmd::StandardTuning);
  EXPECT_EQ(doc.GetTuning(0)->GetTranspose(), 0);
  EXPECT_EQ(doc.GetOpenStringNote(0), 64);
}

TEST_F(TrackCommandsTest, EditingCommandsNeedEditingMode) {
  for (UINT id : {cmd::TrackAdd, cmd::TrackDelete, cmd::AddMeasure}) {
    for (bool editing : {true, false}) {
      // ToggleEditing flips the state, so it is called only when the mode differs from the one
      // wanted.
      if (doc.IsEditing() != editing) doc.ToggleEditing();
      EnableUI ui;
      ASSERT_TRUE(doc.OnCmdMsg(id, &ui));
      EXPECT_EQ(ui.enabled, editing) << id;
    }
  }
  EnableUI ui;
  // The loop ends with editing off, so this shows that the settings command does not depend on it.
  ASSERT_TRUE(doc.OnCmdMsg(cmd::TrackSettings, &ui));
  EXPECT_TRUE(ui.enabled);
}
