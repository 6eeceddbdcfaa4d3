/*
 * Drives the interactive fretboard control through its properties, methods, menu commands and
 * mouse events, and looks at three results: the marks on the board, the events it fires and the
 * MIDI messages it plays. Playback runs on its own thread against a fake clock, so long scales end
 * without real waiting. The thread posts position messages to the control, so a test waits for the
 * playback to end and then dispatches them before it looks at the log. Marks are read as pairs of
 * string and fret, both from 0, while lists and DrawNote count strings from 1.
 */
#include "controls/interactive_fretboard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMouseEvent>

#include "controls/fretboard_quiz.h"
#include "controls/interactive_fretboard_page.h"
#include "controls/scale_fretboard.h"
#include "controls/midi_output.h"
#include "controls/tools_module.h"
#include "controls_support.h"
#include "platform/core/msgbox.h"

using namespace qvxtools;
using qvxtest::FakeClock;
using qvxtest::StampingDriver;

namespace {

// Turns each event into one line of text, with the arguments in their described form, such as
// FretUp(I2:0,I2:3,I2:67), so that names, types, values and order are compared together.
struct EventLog : IEventSink {
  void OnEvent(DISPID, const std::string& name, const std::vector<CVariant>& args) override {
    std::string s = name + "(";
    for (std::size_t i = 0; i < args.size(); ++i) s += (i ? "," : "") + args[i].Describe();
    events.push_back(s + ")");
  }
  std::vector<std::string> events;
};

// Logs the playback messages it gets before handling them.
class LoggingBoard : public CQVXTool8Ctrl {
public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    log.push_back({message, wParam});
    return CQVXTool8Ctrl::WindowProc(message, wParam, lParam);
  }
  std::vector<std::pair<UINT, WPARAM>> log;
};

using Cells = std::vector<std::pair<int, int>>;

// Walks string by string and fret by fret, so the pairs come out sorted; expected lists must be in
// that order too. The value of a mark, 1 or 2, is lost here.
Cells Marked(const CQVXTool8Ctrl& c) {
  Cells cells;
  for (int s = 0; s < 6; ++s)
    for (int f = 0; f < 25; ++f)
      if (c.Mark(s, f)) cells.push_back({s, f});
  return cells;
}

struct BoardFixture : ::testing::Test {
  void SetUp() override {
    clock = std::make_shared<FakeClock>();
    driver = StampingDriver::Install(clock);
    ModuleOutput().SetClock(clock);
    ModuleOutput().SetDevice(-1);
    ctl = new LoggingBoard();
    ctl->SetEventSink(&log);
    ctl->Load({});
  }
  void TearDown() override {
    // Playback posts to the control, so it is stopped and the output closed before the control is
    // released.
    ModuleOutput().Stop();
    ModuleOutput().Close();
    ctl->Release();
  }
  void Create(int w = 175, int h = 100) { ASSERT_TRUE(ctl->CreateControlWindow(nullptr, CRect(0, 0, w, h))); }
  void Mouse(QEvent::Type type, int x, int y, Qt::KeyboardModifiers mods = {}) {
    QWidget* w = ctl->GetWindow();
    QPointF at(x, y);
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, mods);
    QApplication::sendEvent(w, &e);
  }
  // A click at the middle of a cell at Size 2 (1440 units = 75 pixels).
  void ClickCell(int string, int fret, Qt::KeyboardModifiers mods = {}, bool release = true) {
    // With Fret above 0 the board has one more column at the left for the fret before it, so each
    // cell moves right by one. For Fret 0, string 1, fret 3 this gives x = 560 * 3 * 75 / 1440 =
    // 87 and y = 420 * 75 / 1440 = 21.
    int k = ctl->m_Fret > 0 ? 1 : 0;
    int x = 560 * (fret - ctl->m_Fret + k) * 75 / 1440;
    int y = (140 + 280 * string) * 75 / 1440;
    Mouse(QEvent::MouseButtonPress, x, y, mods);
    if (release) Mouse(QEvent::MouseButtonRelease, x, y, mods);
  }
  void Put(const char* name, CVariant v) { EXPECT_EQ(ctl->PutProperty(name, v), S_OK) << name; }
  CVariant Get(const char* name) {
    CVariant v;
    ctl->GetProperty(name, v);
    return v;
  }
  // The notes the output sounded (note-ons with velocity), each with its time in ms.
  std::vector<std::pair<DWORD, DWORD>> NoteOns(BYTE status = 0x90) const {
    std::vector<std::pair<DWORD, DWORD>> ons;
    // The velocity test is needed because a note-on with velocity 0 ends a note. Status 0x90 picks
    // the notes; 0x99, channel 10, picks the metronome's clicks.
    for (const auto& m : driver->Stamped())
      if ((m.message & 0xFF) == status && ((m.message >> 16) & 0xFF) != 0) ons.push_back({m.timeMs, (m.message >> 8) & 0xFF});
    return ons;
  }
  void PlayToTheEnd() {
    // First the thread must end, then the messages it posted are handled; the other way round some
    // could still arrive later.
    ModuleOutput().WaitForPlaybackEnd();
    qvx::DispatchPostedMessages();
  }

  std::shared_ptr<FakeClock> clock;
  std::shared_ptr<StampingDriver> driver;
  LoggingBoard* ctl = nullptr;
  EventLog log;
};
}  // namespace

TEST_F(BoardFixture, MarksListsTable) {
  struct Case {
    const char* list;
    Cells marks;
  } cases[] = {
      {"10,13,25", {{0, 0}, {0, 3}, {1, 5}}},
      {"112,35", {{0, 12}, {2, 5}}},
      {"", {}},
      {",,", {}},
      {"1", {}},                 // no fret
      {"3,24", {{1, 4}}},        // the one-character token is skipped
      {"199,1Z9,125", {}},       // frets past 24 would lie outside the marks
      {"124,79,01", {{0, 24}, {0, 1}, {5, 9}}},  // strings taken within 1-6
  };
  for (const Case& c : cases) {
    // A token's first character is the string and the rest the fret: 112 is string 1, fret 12. In
    // the last row string 7 is taken as 6 and string 0 as 1, so 79 and 01 mark {5, 9} and {0, 1}.
    ctl->SetMarks(c.list);
    Cells got = Marked(*ctl);
    Cells want = c.marks;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << c.list;
  }
  ctl->SetMarks("10,13,25");
  EXPECT_EQ(ctl->MarksList(), "10,13,25");
}

TEST_F(BoardFixture, DefaultsAndLimits) {
  EXPECT_EQ(Get("Fret"), CVariant::I2(0));
  EXPECT_EQ(Get("FretCount"), CVariant::I2(5));
  EXPECT_EQ(Get("Size"), CVariant::I2(2));
  EXPECT_EQ(Get("Loops"), CVariant::I2(2));
  EXPECT_EQ(Get("ShowNotes"), CVariant::Bool(true));
  EXPECT_EQ(Get("Metronome"), CVariant::Bool(true));
  EXPECT_EQ(Get("Tempo"), CVariant::R4(120));
  EXPECT_EQ(Get("PlaybackRhythm"), CVariant::Str("e"));
  struct Case {
    const char* name;
    CVariant value;
    CVariant read;
  } cases[] = {
      {"Fret", CVariant::I2(20), CVariant::I2(19)},
      {"FretCount", CVariant::I2(10), CVariant::I2(5)},  // with Fret 19
      {"Fret", CVariant::I2(-3), CVariant::I2(0)},
      {"FretCount", CVariant::I2(30), CVariant::I2(24)},
      {"Fret", CVariant::I2(12), CVariant::I2(12)},
      {"FretCount", CVariant::I2(20), CVariant::I2(12)},
      {"Tempo", CVariant::R4(10), CVariant::R4(20)},
      {"Tempo", CVariant::R4(600), CVariant::R4(500)},
      {"Loops", CVariant::I2(200), CVariant::I2(100)},
      {"Loops", CVariant::I2(-5), CVariant::I2(-1)},
      {"Size", CVariant::I2(7), CVariant::I2(4)},
      {"PlaybackRhythm", CVariant::Str(""), CVariant::Str("q")},
      {"ScaleType", CVariant::I2(40), CVariant::I2(33)},
      {"ScaleType", CVariant::I2(-3), CVariant::I2(0)},
  };
  // The rows run in order on one control, and that matters: FretCount is cut to what is left up to
  // 24, so it ends as 24 - 19 = 5 after Fret 19, as 24 after Fret 0 and as 12 after Fret 12.
  for (const Case& c : cases) {
    Put(c.name, c.value);
    EXPECT_EQ(Get(c.name), c.read) << c.name << " " << c.value.Describe();
  }
}

TEST_F(BoardFixture, StoredValuesGetThePutsLimitsWhateverTheirOrder) {
  // Fret 22 becomes 19, which leaves room for a FretCount of 5. In the list of notes, 199 names
  // fret 99 and is dropped.
  ctl->Load({{"Fret", "22"}, {"FretCount", "24"}, {"ScaleNum", "40"}, {"Rhythm", ""}, {"Initial Notes", "112,35,199"},
             {"RootNote", "C"}, {"Tempo", "-1"}, {"Size", "9"}});
  EXPECT_EQ(Get("Fret"), CVariant::I2(19));
  EXPECT_EQ(Get("FretCount"), CVariant::I2(5));
  EXPECT_EQ(Get("ScaleType"), CVariant::I2(33));
  EXPECT_EQ(Get("PlaybackRhythm"), CVariant::Str("q"));
  EXPECT_EQ(Get("Tempo"), CVariant::R4(20));
  EXPECT_EQ(Get("Size"), CVariant::I2(4));
  EXPECT_EQ(Marked(*ctl), (Cells{{0, 12}, {2, 5}}));
  // Pages may write the names in any case, so in any order: custom steps still win.
  auto* other = new CQVXTool8Ctrl();
  other->Load({{"scalesteps", "1, -3, 5"}, {"ScaleNum", "1"}, {"rootnote", "A"}});
  EXPECT_EQ(other->GetScale().GetName(), "User Defined");
  EXPECT_EQ(other->GetScale().GetRoot(), "A");
  EXPECT_TRUE(other->GetScale().ContainsPitch(60));   // C, the minor third
  // ScaleNum 1 is the major scale and would hold C sharp over A; that 61 is missing shows the
  // steps won.
  EXPECT_FALSE(other->GetScale().ContainsPitch(61));  // C sharp
  other->Release();
}

TEST_F(BoardFixture, ClicksMapToCellsAtEachSizeAndFret) {
  Create(400, 200);
  struct Case {
    int size, fret, x, y;
    int string, cell;
  } cases[] = {
      {2, 0, 5, 5, 0, 0},   {2, 0, 30, 10, 0, 1}, {2, 0, 45, 20, 1, 2},  {2, 0, 45, 95, 5, 2},
      {2, 5, 5, 5, 0, 4},   // left of the first fret line: Fret - 1
      {2, 5, 30, 5, 0, 5},  {0, 0, 10, 10, 1, 1}, {0, 5, 10, 5, 0, 5},
  };
  // At Size 2 a column is 560 units wide and centred on its number: fret 1 spans 280 to 840, so x
  // 30 (576 units) is fret 1 and x 45 (864) is fret 2. A row is 280 units, and y 95, below the
  // last one, is still string 5.
  for (const Case& c : cases) {
    Put("Size", CVariant::I2(static_cast<short>(c.size)));
    Put("Fret", CVariant::I2(static_cast<short>(c.fret)));
    int string = -1, fret = -1;
    EXPECT_TRUE(ctl->CellAt(CPoint(c.x, c.y), string, fret));
    EXPECT_EQ(std::make_pair(string, fret), std::make_pair(c.string, c.cell)) << c.size << " " << c.fret << " " << c.x;
  }
  // Right of fret 24 (Fret 19 on a wide control at the largest size): no cell, nothing happens.
  ctl->GetWindow()->resize(2000, 200);
  Put("Size", CVariant::I2(4));
  Put("Fret", CVariant::I2(19));
  int string = 0, fret = 0;
  EXPECT_FALSE(ctl->CellAt(CPoint(1900, 20), string, fret));
  Mouse(QEvent::MouseButtonPress, 1900, 20);
  Mouse(QEvent::MouseButtonRelease, 1900, 20);
  EXPECT_TRUE(Marked(*ctl).empty());
  EXPECT_TRUE(log.events.empty());
}

TEST_F(BoardFixture, ClicksToggleMarksAndChordModeKeepsOnePerString) {
  Create();
  Put("Play", CVariant::Bool(false));
  ClickCell(0, 3);
  EXPECT_EQ(Marked(*ctl), (Cells{{0, 3}}));
  // The third argument is the MIDI note: the open top string is 64, and fret 3 gives 67.
  EXPECT_EQ(log.events, (std::vector<std::string>{"FretUp(I2:0,I2:3,I2:67)"}));
  ClickCell(0, 3);
  EXPECT_TRUE(Marked(*ctl).empty());
  Put("ChordMode", CVariant::Bool(true));
  ClickCell(0, 3);
  ClickCell(0, 5);
  ClickCell(1, 2);
  EXPECT_EQ(Marked(*ctl), (Cells{{0, 5}, {1, 2}}));
  ClickCell(0, 5);
  EXPECT_EQ(Marked(*ctl), (Cells{{1, 2}}));
  // Preset marks survive Clear; marks of clicks go.
  Put("InitialNotes", CVariant::Str("112,35"));
  Put("Fret", CVariant::I2(0));
  ClickCell(3, 1);
  ctl->Clear();
  EXPECT_EQ(Marked(*ctl), (Cells{{0, 12}, {2, 5}}));
}

TEST_F(BoardFixture, DesignModeCtrlClicksRewriteTheInitialNotes) {
  Create();
  ctl->SetUserMode(false);
  Put("Play", CVariant::Bool(false));
  ClickCell(1, 3);  // no Ctrl: nothing but the release
  EXPECT_TRUE(Marked(*ctl).empty());
  EXPECT_EQ(log.events, (std::vector<std::string>{"FretUp(I2:1,I2:3,I2:62)"}));
  ClickCell(1, 3, Qt::ControlModifier);
  EXPECT_EQ(Get("InitialNotes"), CVariant::Str("23"));
  EXPECT_EQ(ctl->MenuItems(), (std::vector<CString>{"P&roperties"}));
}

TEST_F(BoardFixture, AutoCheckJudgesEachNewMark) {
  Create();
  Put("Play", CVariant::Bool(false));
  Put("RootNote", CVariant::Str("A"));
  Put("ScaleType", CVariant::I2(1));  // the module table's "Major"
  Put("AutoCheck", CVariant::Bool(true));
  ClickCell(0, 2);  // F sharp
  ClickCell(0, 1, {}, false);  // F, held
  // A mark holds 1 for a plain note and 2 for the red of a wrong one. The wrong mark lives only
  // until the button comes up.
  EXPECT_EQ(ctl->Mark(0, 1), 2);  // red while the button is down
  Mouse(QEvent::MouseButtonRelease, 560 * 1 * 75 / 1440, 140 * 75 / 1440);
  EXPECT_EQ(ctl->Mark(0, 1), 0);
  EXPECT_EQ(ctl->Mark(0, 2), 1);
  // The verdict fires at the press and FretUp at the release, so each click gives its pair in this
  // order.
  EXPECT_EQ(log.events, (std::vector<std::string>{"CorrectAns(I2:0,I2:2)", "FretUp(I2:0,I2:2,I2:66)",
                                                  "IncorrectAns(I2:0,I2:1)", "FretUp(I2:0,I2:1,I2:65)"}));
  log.events.clear();
  Put("StringLimits", CVariant::Str("6"));
  ClickCell(0, 4);  // G sharp: in the scale, but not on string 6
  EXPECT_EQ(log.events.front(), "IncorrectAns(I2:0,I2:4)");
}

TEST_F(BoardFixture, ScalesChecksAndDrawNote) {
  Create();
  Put("RootNote", CVariant::Str("C"));
  Put("ScaleType", CVariant::I2(1));
  Put("Fret", CVariant::I2(5));
  // On the top string DrawScale marks only the frets in view: Fret 5 with the default count of 5
  // shows 5 to 9. These are the notes 69 to 73, of which 69, 71 and 72 belong to C major.
  ctl->DrawScale();
  // Frets 5 to 9 of C major on the top string: A, B, C.
  Cells top;
  for (auto c : Marked(*ctl))
    if (c.first == 0) top.push_back(c);
  EXPECT_EQ(top, (Cells{{0, 5}, {0, 7}, {0, 8}}));
  ctl->SetMarks("10,11,12");  // E, F, F sharp
  CVariant r;
  // CheckNotes returns how many marks are outside the scale, here only F sharp. With 0 it leaves
  // their colour alone; with 2 it turns them red.
  EXPECT_EQ(ctl->CallMethod("CheckNotes", {CVariant::I4(0)}, &r), S_OK);
  EXPECT_EQ(r, CVariant::I2(1));
  EXPECT_EQ(ctl->Mark(0, 2), 1);  // counting only
  ctl->CallMethod("CheckNotes", {CVariant::I4(2)}, &r);
  EXPECT_EQ(ctl->Mark(0, 2), 2);
  // A colour without red would erase the mark: it is marked red instead.
  ctl->SetMarks("12");
  ctl->CallMethod("CheckNotes", {CVariant::I4(0x00FF00)}, &r);
  EXPECT_EQ(r, CVariant::I2(1));
  EXPECT_EQ(ctl->Mark(0, 2), 2);
  // DrawNote counts strings from 1; frets off the board are ignored.
  ctl->SetMarks("");
  ctl->CallMethod("DrawNote", {CVariant::I2(1), CVariant::I2(3), CVariant::Str(""), CVariant::I4(1)});
  EXPECT_EQ(Marked(*ctl), (Cells{{0, 3}}));
  // String 0 is taken as 1, so the last argument 0 erases the mark just drawn; string 9 is taken
  // as 6, so the last call marks {5, 3}.
  ctl->CallMethod("DrawNote", {CVariant::I2(0), CVariant::I2(3), CVariant::Str(""), CVariant::I4(0)});
  EXPECT_TRUE(Marked(*ctl).empty());
  ctl->CallMethod("DrawNote", {CVariant::I2(1), CVariant::I2(40), CVariant::Str(""), CVariant::I4(1)});
  ctl->CallMethod("DrawNote", {CVariant::I2(1), CVariant::I2(-1), CVariant::Str(""), CVariant::I4(1)});
  ctl->CallMethod("DrawNote", {CVariant::I2(9), CVariant::I2(3), CVariant::Str(""), CVariant::I4(1)});
  EXPECT_EQ(Marked(*ctl), (Cells{{5, 3}}));
  ctl->GetWindow()->grab();  // paints every mark
}

TEST_F(BoardFixture, PlayScaleQueuesCountInClicksAndNotesUpAndDown) {
  Create();
  // Strings 6 and 5 open at 40 and 45, so these are the notes 43, 45, 47 and 48. The scale goes up
  // and comes down again, sounding the top note twice.
  ctl->SetMarks("63,65,52,53");  // the two lowest strings
  Put("PlaybackRhythm", CVariant::Str("q"));
  ctl->CallMethod("PlayScale", {CVariant::I2(0)});
  EXPECT_TRUE(ctl->IsPlaying());
  PlayToTheEnd();
  EXPECT_FALSE(ctl->IsPlaying());
  // Tempo 120: 120 ticks = 500 ms; the count-in bar first.
  auto ons = NoteOns();
  std::vector<std::pair<DWORD, DWORD>> want = {{2000, 43}, {2500, 45}, {3000, 47}, {3500, 48},
                                               {4000, 48}, {4500, 47}, {5000, 45}, {5500, 43}};
  ASSERT_EQ(ons.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    // Times count from the first note, so the moment the playback started does not matter; 1 ms is
    // left for rounding.
    EXPECT_NEAR(static_cast<double>(ons[i].first - ons[0].first), want[i].first - 2000.0, 1.0) << i;
    EXPECT_EQ(ons[i].second, want[i].second) << i;
  }
  // One click each 120 ticks: the count-in bar takes 480 and eight quarters 960, so ticks 0 to
  // 1440 give 1440 / 120 + 1 = 13.
  EXPECT_EQ(NoteOns(0x99).size(), 13u);  // 0 to 1440
  EXPECT_NEAR(static_cast<double>(ons[0].first - NoteOns(0x99)[0].first), 2000.0, 1.0);
  // Every note record has a position: the notes lit red, then black, each.
  int positions = 0;
  for (auto [message, w] : ctl->log) positions += message == WM_PLAYBACK_POS;
  EXPECT_EQ(positions, 16);
}

TEST_F(BoardFixture, RepeatsRhythmAndAChordAtTheOpenTopString) {
  Create();
  ctl->SetMarks("10,63");
  Put("Metronome", CVariant::Bool(false));
  Put("PlaybackRhythm", CVariant::Str("qe"));
  struct Case {
    int mode;
    std::size_t notes;
  } cases[] = {{0, 4}, {1, 4}, {3, 12}, {-1, 4}, {-2, 2}, {32767, 400}};
  // Two marks played up and down make 4 notes a pass. Mode 3 plays three passes, -2 goes one way
  // only for 2 notes, and 32767 is held at 100 passes, which gives 400.
  for (const Case& c : cases) {
    driver->Clear();
    ctl->log.clear();
    ctl->CallMethod("PlayScale", {CVariant::I2(static_cast<short>(c.mode))});
    PlayToTheEnd();
    EXPECT_EQ(NoteOns().size(), c.notes) << c.mode;
    if (c.mode == 0) {
      auto ons = NoteOns();
      EXPECT_EQ(ons[0].first, NoteOns()[0].first);
      EXPECT_NEAR(static_cast<double>(ons[1].first - ons[0].first), 500.0, 1.0);  // q
      EXPECT_NEAR(static_cast<double>(ons[2].first - ons[1].first), 250.0, 1.0);  // e
      // The open top string's end has its position too (its info word is never 0).
      std::vector<WPARAM> topOpen;
      // The word packs lit or not in bit 0, the string in bits 1 to 4 and the fret in the 8 bits
      // above. The open top string has zeros in both, and as the highest note of the pass it
      // sounds twice: on, off, on, off.
      for (auto [message, w] : ctl->log)
        if (message == WM_PLAYBACK_POS && ((w >> 1) & 0xF) == 0 && ((w >> 5) & 0xFF) == 0) topOpen.push_back(w & 1);
      EXPECT_EQ(topOpen, (std::vector<WPARAM>{1, 0, 1, 0}));
    }
  }
  // A chord: all at once, no clicks, no positions, nothing of the last scale left.
  driver->Clear();
  ctl->log.clear();
  Put("Metronome", CVariant::Bool(true));
  ctl->SetMarks("10,63,52");
  // 480 ticks are four quarters, so at tempo 120 the last note ends 2000 ms after the start, as
  // checked below.
  ctl->CallMethod("PlayChord", {CVariant::I2(480)});
  PlayToTheEnd();
  auto ons = NoteOns();
  ASSERT_EQ(ons.size(), 3u);
  EXPECT_EQ(ons[0].first, ons[2].first);
  EXPECT_TRUE(NoteOns(0x99).empty());
  for (auto [message, w] : ctl->log) EXPECT_NE(message, static_cast<UINT>(WM_PLAYBACK_POS));
  auto stamped = driver->Stamped();
  EXPECT_NEAR(static_cast<double>(stamped.back().timeMs - ons[0].first), 2000.0, 1.0);
  // A length of 0 or less still ends each note after it starts.
  driver->Clear();
  ctl->CallMethod("PlayChord", {CVariant::I2(-5)});
  PlayToTheEnd();
  stamped = driver->Stamped();
  ASSERT_EQ(stamped.size(), 6u);
  EXPECT_EQ((stamped.back().message >> 16) & 0xFF, 0u);
}

TEST_F(BoardFixture, PlayWhilePlayingStopsAndNothingToPlayIsNotPlaying) {
  Create();
  Put("Metronome", CVariant::Bool(false));
  ctl->CallMethod("PlayScale", {CVariant::I2(0)});
  EXPECT_FALSE(ctl->IsPlaying());  // no marks, no clicks: nothing started
  EXPECT_EQ(ctl->MenuItems(), (std::vector<CString>{"Play", "", "Clear", "", "P&roperties"}));
  ctl->SetMarks("10,12");
  // With the moving clock the scale could be over before the test gets to stop it.
  ModuleOutput().SetClock(std::make_shared<FakeClock>(true));  // time stands still
  ctl->OnCommand(CQVXTool8Ctrl::ID_PLAY_STOP);
  EXPECT_TRUE(ctl->IsPlaying());
  EXPECT_EQ(ctl->MenuItems(), (std::vector<CString>{"Stop"}));
  // The same command stops what it started, and the thread has ended when it returns.
  ctl->OnCommand(CQVXTool8Ctrl::ID_PLAY_STOP);
  EXPECT_FALSE(ctl->IsPlaying());
  EXPECT_FALSE(ModuleOutput().IsThreadRunning());
  ModuleOutput().SetClock(clock);
  Put("RootNote", CVariant::Str("G"));
  EXPECT_EQ(ctl->MenuItems(), (std::vector<CString>{"Play", "", "Draw Scale", "Clear", "", "P&roperties"}));
}

TEST_F(BoardFixture, PropertyPageChecksAndWritesBackOnlyWhatChanged) {
  CCapturingMessageBox boxes;
  Create();
  ctl->SetSteps("1, 2, -3", "Mine");
  Put("ScaleSteps", CVariant::Str("1, 2, -3"));
  ASSERT_EQ(Get("ScaleType"), CVariant::I2(-1));
  CQVXTool8PropPage page(*ctl);
  EXPECT_EQ(page.m_scale->currentIndex(), -1);  // a scale by steps selects no item
  // Untouched, Apply changes nothing: the steps stay, ScaleType stays -1.
  EXPECT_TRUE(page.Apply());
  EXPECT_EQ(Get("ScaleType"), CVariant::I2(-1));
  EXPECT_EQ(ctl->GetScale().GetName(), "User Defined");
  struct Case {
    const char* tempo;
    const char* rhythm;
    int fret;
    bool accepted;
    const char* message;
  } cases[] = {
      {"600", "q", 0, false, "Please enter a number between 20 and 500."},
      {"abc", "q", 0, false, "Please enter a number."},
      {"500", "qqqqqqqqq", 0, false, "Please enter no more than 8 characters."},
      {"500", "qqqqqqqq", 21, false, "Please enter an integer between 0 and 20."},
      {"500", "qqqqqqqq", 20, true, ""},
  };
  // Each refused row breaks one rule and must show exactly one message. Eight characters of rhythm
  // still pass; the page takes fret 20, which the control then cuts to 19.
  for (const Case& c : cases) {
    boxes.shown.clear();
    page.m_tempo->setText(c.tempo);
    page.m_rhythm->setText(c.rhythm);
    page.m_fret->setValue(c.fret);
    EXPECT_EQ(page.Apply(), c.accepted) << c.tempo << " " << c.rhythm << " " << c.fret;
    if (!c.accepted) {
      ASSERT_EQ(boxes.shown.size(), 1u);
      EXPECT_EQ(boxes.shown[0].text, c.message);
    }
  }
  EXPECT_EQ(Get("Tempo"), CVariant::R4(500));
  EXPECT_EQ(Get("PlaybackRhythm"), CVariant::Str("qqqqqqqq"));
  EXPECT_EQ(Get("Fret"), CVariant::I2(19));
  EXPECT_EQ(page.m_fret->value(), 19);  // read again after applying
  Put("ScaleType", CVariant::I2(20));
  CQVXTool8PropPage above(*ctl);
  // 20 is a valid ScaleType with no item on the page, so nothing is selected; choosing item 2 then
  // makes it 2.
  EXPECT_EQ(above.m_scale->currentIndex(), -1);
  above.m_scale->setCurrentIndex(2);
  EXPECT_TRUE(above.Apply());
  EXPECT_EQ(Get("ScaleType"), CVariant::I2(2));
}

TEST(FretboardAboutBoxes, CaptionAndText) {
  struct Case {
    COleControl* control;
    const char* caption;
    const char* text;
  } cases[] = {
      {new CQVXTool1Ctrl(), "About QVXTool1 Control", "QVX Fretboard Module, Version 2.0"},
      {new CQVXTool2Ctrl(), "About QVXTool2 Control", "QVX Fretboard Control, Version 2.0"},
      {new CQVXTool8Ctrl(), "About QVXTool8 Control", "QVXTool8 Control, Version 1.0"},
  };
  for (const Case& c : cases) {
    // The box has no parent, so the pointer owns it; the control needs no window of its own for
    // this.
    std::unique_ptr<QDialog> box(c.control->CreateAboutBox(nullptr));
    EXPECT_EQ(box->windowTitle(), c.caption);
    EXPECT_NE(box->findChild<QLabel*>(), nullptr);
    EXPECT_EQ(box->findChild<QLabel*>()->text(), c.text);
    c.control->Release();
  }
}
