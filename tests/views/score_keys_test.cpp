#include <gtest/gtest.h>

#include <vector>

#include "model/document.h"
#include "model/note.h"
#include "model/song_services.h"
#include "model/tab_track.h"
#include "platform/core/msgbox.h"
#include "views/score_keys.h"

#include <Qt>

namespace {
class Host : public IScoreKeyHost {
public:
  CQVX20Doc* GetSong() override { return doc; }
  int GetToolKind() const override { return kind; }
  int GetDragMode() const override { return drag; }
  int GetFirstVisibleBar() const override { return first; }
  void SetFirstVisibleBar(int bar) override { first = bar; }
  int GetCaretString() const override { return string; }
  int GetCaretTrack() const override { return track; }
  void SetCaretPosition(int s, int t) override { string = s, track = t; }
  void SetCaret(int s, int, int t) override { string = s, track = t, ++carets; }
  void InvalidateAll() override {}
  void NudgeSelection(int dx, int dy) override { nudges.push_back({dx, dy}); }
  void SendFrameCommand(UINT id) override { commands.push_back(id); }
  void MarkKey(int key) override { marks.push_back(key); }
  int GetNoteDuration() const override { return length; }
  void PlayNote(int note, int velocity) override { played.push_back({note, velocity}); }

  CQVX20Doc* doc = nullptr;
  int kind = 0, drag = 0, first = 0, string = 0, track = 0, carets = 0, length = 120;
  std::vector<std::pair<int, int>> nudges, played;
  std::vector<UINT> commands;
  std::vector<int> marks;
};

class Quarter : public CSongServices {
public:
  int GetNoteDuration() const override { return 120; }
};

CScoreKeys::Key K(int key, bool shift = false, bool control = false, bool repeat = false) {
  CScoreKeys::Key k;
  k.key = key, k.shift = shift, k.control = control, k.autoRepeat = repeat;
  return k;
}

class ScoreKeysTest : public ::testing::Test {
protected:
  void SetUp() override {
    previous = SetSongServices(&services);
    doc.OnNewDocument();
    doc.AppendMeasure(-1);
    doc.OnTrackAdd();
    doc.SetCurrentTrack(0);
    host.doc = &doc;
  }
  void TearDown() override { SetSongServices(previous); }
  // A quarter at tick on a string of track 0.
  void Put(int tick, int string, int fret) {
    doc.SetInsertTick(tick);
    doc.InsertNoteAt(string, fret, 0, CQVX20Doc::kInsertNote, nullptr);
  }
  Quarter services;
  CSongServices* previous = nullptr;
  CCapturingMessageBox boxes;
  CQVX20Doc doc;
  Host host;
  CScoreKeys keys{host};
};
}  // namespace

TEST_F(ScoreKeysTest, EachToolKindTakesItsKeys) {
  // Note entry: note values and switches go to the main frame.
  for (int key : {Qt::Key_W, Qt::Key_H, Qt::Key_Q, Qt::Key_E, Qt::Key_S, Qt::Key_R, Qt::Key_T, Qt::Key_Period})
    EXPECT_TRUE(keys.KeyDown(K(key)));
  EXPECT_EQ(host.commands, (std::vector<UINT>{32798, 32799, 32800, 32801, 32802, 32803, 32804, 32805}));
  EXPECT_FALSE(keys.KeyDown(K(Qt::Key_F5)));  // left to the framework
  // With Ctrl the arrows nudge the selection.
  keys.KeyDown(K(Qt::Key_Left, false, true));
  // The select tool gives every key to the nudge.
  host.kind = 1;
  EXPECT_TRUE(keys.KeyDown(K(Qt::Key_Up)));
  EXPECT_TRUE(keys.KeyDown(K(Qt::Key_Q)));
  EXPECT_EQ(host.nudges, (std::vector<std::pair<int, int>>{{-2, 0}, {0, -1}, {0, 0}}));
  // Marks take their keys from the main frame's table.
  host.kind = 7;
  keys.KeyDown(K(Qt::Key_P));
  EXPECT_EQ(host.marks, (std::vector<int>{Qt::Key_P}));
  // Other tools leave keys alone.
  host.kind = 2;
  EXPECT_FALSE(keys.KeyDown(K(Qt::Key_1)));
  EXPECT_EQ(host.commands.size(), 8u);
}

TEST_F(ScoreKeysTest, AHeldFretKeySoundsOneNoteUntilItIsReleased) {
  host.string = 2;
  EXPECT_TRUE(keys.KeyDown(K(Qt::Key_1)));
  // Auto-repeat neither enters the note again (1 would become 11) nor sounds it again.
  keys.KeyDown(K(Qt::Key_1, false, false, true));
  keys.KeyUp(K(Qt::Key_1, false, false, true));
  keys.KeyDown(K(Qt::Key_1, false, false, true));
  keys.KeyUp(K(Qt::Key_1));
  const int g = doc.GetOpenStringNote(2);
  EXPECT_EQ(host.played, (std::vector<std::pair<int, int>>{{g + 1, 127}, {g + 1, 0}}));
  auto* t = dynamic_cast<CTabTrack*>(doc.GetTrack(0));
  EXPECT_EQ(t->GetVoice(0)->front()->FindNoteOnString(2)->GetMidiNote(), g + 1);

  // A second fret key while the first is down ends the first note; nothing is left sounding.
  host.played.clear();
  doc.SetInsertTick(120);
  keys.KeyDown(K(Qt::Key_3));
  host.string = 3;
  keys.KeyDown(K(Qt::Key_5));
  keys.KeyUp(K(Qt::Key_3));
  keys.KeyUp(K(Qt::Key_5));
  const int d = doc.GetOpenStringNote(3);
  EXPECT_EQ(host.played, (std::vector<std::pair<int, int>>{{g + 3, 127}, {g + 3, 0}, {d + 5, 127}, {d + 5, 0}}));
  EXPECT_EQ(keys.GetPreviewNote(), 0);
}

TEST_F(ScoreKeysTest, TheCaretWalksStringsTracksAndEvents) {
  // Up from string 0 of track 1 reaches string 5 of track 0; Down at string 5 of the last
  // track stays.
  host.track = 1;
  keys.KeyDown(K(Qt::Key_Up));
  EXPECT_EQ(std::make_pair(host.string, host.track), std::make_pair(5, 0));
  host.track = 1;
  keys.KeyDown(K(Qt::Key_Down));
  EXPECT_EQ(std::make_pair(host.string, host.track), std::make_pair(5, 1));

  // Left with nothing before moves back by the note length and never below 0.
  host.track = 0, host.string = 1;
  doc.SetInsertTick(60);
  keys.KeyDown(K(Qt::Key_Left));
  EXPECT_EQ(doc.GetInsertTick(), 0);

  // Right over a note lands on the next event's start; with none, on the end tick.
  Put(0, 1, 2);
  Put(120, 1, 3);
  doc.SetInsertTick(0);
  host.string = 1;
  keys.KeyDown(K(Qt::Key_Right));
  EXPECT_EQ(doc.GetInsertTick(), 120);
  ASSERT_EQ(doc.GetSelectedEvents().size(), 1u);
  EXPECT_EQ(doc.GetSelectedEvents()[0]->GetStartTick(), 120u);
  // With Shift the earlier selection stays.
  keys.KeyDown(K(Qt::Key_Left, true));
  EXPECT_EQ(doc.GetInsertTick(), 0);
  EXPECT_EQ(doc.GetSelectedEvents().size(), 2u);
  keys.KeyDown(K(Qt::Key_Right));
  keys.KeyDown(K(Qt::Key_Right));
  EXPECT_EQ(doc.GetInsertTick(), 240);  // the second note's end: a rest follows
  EXPECT_TRUE(doc.GetSelectedEvents().empty());
  EXPECT_GE(host.carets, 5);
}

TEST_F(ScoreKeysTest, OutsideEditingNoKeyChangesTheSong) {
  // An opened song: bar 1 holds a note, the song is saved and editing is off.
  Put(0, 0, 3);
  doc.SetInsertTick(0);
  doc.ClearEventSelection(1);
  doc.SetModifiedFlag(false);
  doc.ToggleEditing();
  ASSERT_FALSE(doc.IsEditing());
  auto* t = dynamic_cast<CTabTrack*>(doc.GetTrack(0));
  const int note = t->GetVoice(0)->front()->FindNoteOnString(0)->GetMidiNote();
  const std::size_t events = t->GetVoice(0)->size();
  for (int kind : {0, 1, 7}) {
    host.kind = kind;
    for (int key : {Qt::Key_X, Qt::Key_5, Qt::Key_0, Qt::Key_W, Qt::Key_Period, Qt::Key_Right, Qt::Key_Down,
                    Qt::Key_Left, Qt::Key_Return}) {
      SCOPED_TRACE(testing::Message() << "tool " << kind << " key " << key);
      EXPECT_FALSE(keys.KeyDown(K(key)));
      EXPECT_FALSE(keys.KeyDown(K(key, false, true)));
      keys.KeyUp(K(key));
    }
  }
  EXPECT_EQ(t->GetVoice(0)->size(), events);
  EXPECT_EQ(t->GetVoice(0)->front()->FindNoteOnString(0)->GetMidiNote(), note);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(doc.GetInsertTick(), 0);
  EXPECT_TRUE(host.commands.empty());
  EXPECT_TRUE(host.nudges.empty());
  EXPECT_TRUE(host.marks.empty());
  EXPECT_TRUE(host.played.empty());
  EXPECT_EQ(host.carets, 0);

  // While a loop marker is dragged the arrows still page the view.
  host.drag = CScoreKeys::kLoopDragEnd;
  host.first = 2;
  EXPECT_TRUE(keys.KeyDown(K(Qt::Key_Left)));
  EXPECT_TRUE(keys.KeyDown(K(Qt::Key_5)));
  EXPECT_EQ(host.first, 1);
  EXPECT_FALSE(doc.IsModified());
}
