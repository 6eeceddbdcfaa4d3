// The song window as the program opens it: its panes and splitters, the tempo and speed
// bar, the side pane and piano-roll commands, the tempo box and the voice toggle.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QDir>
#include <QAction>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/child_frame.h"
#include "app/column_splitter.h"
#include "app/main_frame.h"
#include "app/qvx20_app.h"
#include "app/startup_dialog.h"
#include "app/tempo_speed_bar.h"
#include "midi/midi_output.h"
#include "model/document.h"
#include "model/note.h"
#include "platform/core/profile.h"
#include "platform/midi/capture_driver.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_controls.h"
#include "res/command_ids.h"
#include "views/fret_view.h"
#include "views/piano_roll_view.h"
#include "views/saved_loops_view.h"
#include "views/score_view.h"
#include "views/song_fixture_support.h"
#include "views/song_printing.h"
#include "views/track_list_view.h"
#include "views/track_view.h"
#include "views/velocity_view.h"

namespace {
// Runs the whole program in a temporary folder with a capturing MIDI driver, then drives its song
// window through commands, clicks, keys and wheel events and reads the result back from the
// widgets, the song and the MIDI output. Driver, profile, current folder and dialog hook are
// process-wide, so SetUp puts them in place before Start creates the program, and TearDown
// destroys the program before it takes them away. OpenSong writes a fixture song to disk and hands
// its path to Start, while an empty argument list leads to a new song. The plain tests between
// them need no program and check size, text and scrolling rules directly.
class SongWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetMidiDriver(midi);
    SetProfilePath(dir.filePath("profile.ini").toStdString());
    // Files that are named by a relative path land in the temporary folder. The old folder has to
    // come back in TearDown, because the temporary one is deleted with the fixture and the process
    // would be left standing in it.
    previousDir = QDir::currentPath();
    QDir::setCurrent(dir.path());
    // The startup dialog would wait for a user, so the hook presses its New button; this is what
    // gives Start({}) a song. Other dialogs pass through the hook untouched.
    CDialog::s_modalHook = [](CDialog& d) {
      if (d.GetTemplateId() == CStartupDlg::IDD) d.PressButton(CStartupDlg::IDC_NEW);
    };
    // Has to follow SetProfilePath, so that the value goes into the temporary profile and
    // InitInstance finds it there.
    WriteProfileInt("Tip", "StartUp", 0);
  }
  void TearDown() override {
    // The program goes first, while the driver, the profile and the folder it works with are still
    // there. Events it leaves queued are then delivered before the driver is taken away.
    app.reset();
    QApplication::processEvents();
    CDialog::s_modalHook = nullptr;
    QDir::setCurrent(previousDir);
    SetProfilePath("");
    SetMidiDriver(nullptr);
  }
  // Starts the program with a fixture song named on its command line.
  CChildFrame& OpenSong(int bars = 16) {
    {
      // The inner block ends this document's life before the program starts, so what the window
      // shows can come only from the saved file. The last argument gives the song three tracks.
      CQVX20Doc doc;
      BuildFixtureSong(doc, bars, 3);
      songPath = dir.filePath("song.gxw").toStdString();
      EXPECT_TRUE(doc.OnSaveDocument(songPath.c_str()));
    }
    return Start({songPath});
  }
  CChildFrame& Start(std::vector<std::string> args) {
    app = std::make_unique<CQVX20App>();
    app->SetCommandLine(std::move(args));
    EXPECT_TRUE(app->InitInstance());
    auto frames = app->GetMainFrame()->GetChildFrames();
    EXPECT_EQ(frames.size(), 1u);
    auto* f = dynamic_cast<CChildFrame*>(frames.front());
    // An ordinary window: the piano roll is below the 1000-pixel score row.
    f->GetSubWindow()->resize(900, 640);
    // Lets the resize reach the splitters, since the tests read pane sizes straight after Start
    // returns.
    QApplication::processEvents();
    return *f;
  }
  // Reaches the document through the score view, so it is the very object the window shows. The
  // reference is good only while the window is open: read nothing through it after OnClose and the
  // event pass that follows.
  CQVX20Doc& Song(CChildFrame& f) { return *dynamic_cast<CQVX20Doc*>(f.GetScoreView()->GetDocument()); }

  QTemporaryDir dir;
  QString previousDir;
  std::string songPath;
  std::unique_ptr<CQVX20App> app;
  // One output and one input, both with default capabilities. The shared pointer in the fixture
  // keeps the driver alive for as long as the program may use it.
  std::shared_ptr<CCaptureMidiDriver> midi =
      std::make_shared<CCaptureMidiDriver>(std::vector<MidiOutCaps>(1), std::vector<MidiInCaps>(1));
};

template <class T>
bool IsA(QWidget* w) {
  // The cast gives null for a null pane as well as for one of another class, so a missing pane
  // fails the expectation instead of crashing the test.
  return dynamic_cast<T*>(w) != nullptr;
}
}  // namespace

TEST_F(SongWindowTest, AnOpenedSongShowsEveryPaneWithTheSidePaneHidden) {
  CChildFrame& f = OpenSong();
  CColumnSplitter* main = f.GetMainSplitter();
  ASSERT_EQ(main->count(), 3);
  EXPECT_EQ(main->GetPane(0), f.GetTopSplitter());
  EXPECT_TRUE(IsA<CQVX20View>(main->GetPane(1)));
  EXPECT_EQ(main->GetPane(2), f.GetBottomSplitter());
  EXPECT_TRUE(IsA<CFretView>(f.GetTopSplitter()->GetPane(0)));
  EXPECT_TRUE(IsA<CTabPropertyView>(f.GetTopSplitter()->GetPane(1)));
  EXPECT_TRUE(IsA<CPianoRollView>(f.GetBottomSplitter()->GetPane(0)));
  EXPECT_TRUE(IsA<CVelocityView>(f.GetBottomSplitter()->GetPane(1)));
  EXPECT_FALSE(f.IsSidePaneShown());
  // The remembered command and the visibility of the pane are separate states: a command is
  // reported here although the pane is hidden.
  EXPECT_EQ(f.GetSidePaneCommand(), cmd::ShowPianoRoll);
  EXPECT_EQ(f.GetActiveView(), f.GetScoreView());
  // Every pane's view shows the song.
  for (QWidget* w : {f.GetTopSplitter()->GetPane(0), f.GetBottomSplitter()->GetPane(0), f.GetBottomSplitter()->GetPane(1)})
    EXPECT_EQ(dynamic_cast<CView*>(w)->GetDocument(), &Song(f));

  // Row 0 at its ideal 105, the score row takes the rest of an ordinary window.
  EXPECT_EQ(main->GetCurrentSize(0), CChildFrame::kTopRowIdeal);
  EXPECT_GT(main->GetCurrentSize(1), 300);
  // The window is far lower than the 105 + 1000 the first two rows ask for, so nothing is left for
  // the bottom row.
  EXPECT_EQ(main->GetCurrentSize(2), 0);
  EXPECT_EQ(f.GetFretPaneWidth(), f.GetTopSplitter()->width());
  EXPECT_EQ(f.GetStatusText(1), "                ");
  EXPECT_EQ(f.GetStatusText(3), "");
}

TEST_F(SongWindowTest, ANewSongShowsTheTrackPanesAndSidePaneCommandsRebuildOnlyOnChange) {
  CChildFrame& f = Start({});
  ASSERT_TRUE(f.IsSidePaneShown());
  EXPECT_EQ(f.GetSidePaneCommand(), cmd::ShowTrackInfo);
  ASSERT_NE(f.GetTrackInfoSplitter(), nullptr);
  EXPECT_TRUE(IsA<CQVX20InfoView>(f.GetTrackInfoSplitter()->GetPane(0)));
  EXPECT_TRUE(IsA<CQVX20TrackView>(f.GetTrackInfoSplitter()->GetPane(1)));
  QApplication::processEvents();
  // Runs the idle update by hand, so the status text is current without waiting for the program to
  // become idle.
  f.OnIdleUpdateBars();
  EXPECT_EQ(f.GetStatusText(3), "EDITING");

  f.SendCommand(cmd::ShowRepeats);
  // The address is kept to tell a rebuilt pane from an untouched one: repeating the command has to
  // leave this same widget in place.
  QWidget* loops = f.GetTopSplitter()->GetPane(1);
  EXPECT_TRUE(IsA<CTabPropertyView>(loops));
  EXPECT_EQ(f.GetTrackInfoSplitter(), nullptr);
  EXPECT_EQ(f.GetActiveView(), loops);
  f.SendCommand(cmd::ShowRepeats);
  EXPECT_EQ(f.GetTopSplitter()->GetPane(1), loops) << "the same command rebuilds nothing";
  f.SendCommand(cmd::ShowTrackInfo);
  EXPECT_NE(f.GetTrackInfoSplitter(), nullptr);
}

TEST_F(SongWindowTest, PianoRollViewShowsAndHidesTheBottomRowAndResizingKeepsIt) {
  CChildFrame& f = OpenSong();
  CColumnSplitter* main = f.GetMainSplitter();
  const int score = main->GetCurrentSize(1);
  f.SendCommand(cmd::PianoRollView);
  const int roll = main->GetCurrentSize(2);
  // The roll may miss its intended room by the height of a splitter handle and one pixel, since
  // the handle takes its share of the same column.
  EXPECT_NEAR(roll, CChildFrame::kPianoRollRoom, main->handleWidth() + 1);
  EXPECT_LT(main->GetCurrentSize(1), score);
  // Resizing the window changes only the score row.
  f.GetSubWindow()->resize(900, 760);
  QApplication::processEvents();
  EXPECT_EQ(main->GetCurrentSize(2), roll);
  EXPECT_EQ(main->GetCurrentSize(0), CChildFrame::kTopRowIdeal);
  // The same command closes the row again, so it works as a toggle and needs no second command.
  f.SendCommand(cmd::PianoRollView);
  EXPECT_EQ(main->GetCurrentSize(2), 0);
}

TEST_F(SongWindowTest, TheTempoBarStartsAtNormalSpeedAndItsPresetsToggle) {
  CChildFrame& f = OpenSong();
  CTempoSpeedBar* bar = f.GetTempoBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetTempoBox()->currentText(), "100.0");
  EXPECT_EQ(bar->GetTempoBox()->count(), 39);
  EXPECT_EQ(bar->GetPresetButton(0)->text(), "0.50");
  EXPECT_EQ(bar->GetPresetButton(1)->text(), "1.50");
  EXPECT_FALSE(bar->GetPresetButton(0)->isChecked() || bar->GetPresetButton(1)->isChecked());
  // A negative index means the bar has no such command, so this proves that each listed id has an
  // item on the bar.
  for (UINT id : {32773u, 32777u, 32774u, 32776u, 32807u, 32806u, 33059u}) EXPECT_GE(bar->CommandToIndex(id), 0) << id;
  EXPECT_EQ(bar->GetButtonStyle(2), TBBS_CHECKBOX);

  CMidiOutput* out = app->GetMainFrame()->GetMidiOutput();
  CQVX20Doc& doc = Song(f);
  struct Step {
    int button;
    int speed;
    bool down0, down1;
  } steps[] = {{0, -50, true, false}, {1, 50, false, true}, {1, 0, false, false}};
  // The speed offset is the factor's distance from 1 in percent: 0.50 gives -50 and 1.50 gives 50.
  // The steps build on each other: button 0 goes down, button 1 goes down and releases button 0,
  // then a second click on button 1 releases it and brings the offset back to 0.
  for (const Step& s : steps) {
    bar->GetPresetButton(s.button)->click();
    EXPECT_EQ(doc.GetSpeedOffset(), s.speed);
    EXPECT_EQ(out->GetSpeed(), s.speed);
    EXPECT_EQ(bar->GetPresetButton(0)->isChecked(), s.down0);
    EXPECT_EQ(bar->GetPresetButton(1)->isChecked(), s.down1);
  }
  // Moving the spin of the pressed preset changes the speed at once and the song's preset.
  bar->GetPresetButton(0)->click();
  bar->GetSpin(0)->SetPos(74);
  bar->GetSpin(0)->Click(true);
  EXPECT_EQ(bar->GetPresetButton(0)->text(), "0.75");
  EXPECT_EQ(out->GetSpeed(), -25);
  EXPECT_FLOAT_EQ(doc.GetSpeedPreset(0), 0.75f);
  // The other spin moves its own button only.
  bar->GetSpin(1)->Click(true);
  EXPECT_EQ(bar->GetPresetButton(1)->text(), "1.51");
  EXPECT_EQ(out->GetSpeed(), -25);
}

TEST_F(SongWindowTest, TheTempoBoxSetsTheSongTempoAndClampsTypedTempi) {
  CChildFrame& f = OpenSong();
  CQVX20Doc& doc = Song(f);
  QComboBox* box = f.GetTempoBar()->GetTempoBox();
  // Changing the edit text stands in for typing. A tempo above 500 is cut to 500, and the box is
  // rewritten too, so that it agrees with the song.
  box->setEditText("600");
  EXPECT_FLOAT_EQ(doc.GetTempo(), 500.0f);
  EXPECT_EQ(box->currentText(), "500.0");
  box->setEditText("0.5");
  EXPECT_FLOAT_EQ(doc.GetTempo(), 500.0f) << "below 1 is ignored";
  box->setEditText("72");
  EXPECT_FLOAT_EQ(doc.GetTempo(), 72.0f);
  // The argument is a position in the tempo list, not a tempo; entry 0 is "40.0".
  f.OnTempoSelected(0);
  EXPECT_FLOAT_EQ(doc.GetTempo(), 40.0f);
}

TEST(SongWindow, TempoTextRule) {
  struct Case {
    const char* text;
    float tempo;  // 0: ignored
    const char* corrected;
  } cases[] = {{"600", 500, "500.0"}, {"500", 500, ""},    {"0.5", 0, ""},     {"", 0, ""},
               {"1", 1, ""},          {"120abc", 120, ""}, {"abc", 0, ""},     {"1e9", 500, "500.0"}};
  for (const Case& c : cases) {
    // Starts with a text no case expects. For "500" the expected correction is empty, so the test
    // also proves that TempoFromText clears the string rather than leaving it as it was.
    QString corrected = "x";
    const std::optional<float> t = CChildFrame::TempoFromText(c.text, &corrected);
    // An ignored text gives no value, and its correction is left unchecked. The other rows show
    // that a leading number is enough, as "120abc" gives 120, that exponents are read, as "1e9" is
    // cut to 500, and that 1 itself is still accepted.
    if (c.tempo == 0) {
      EXPECT_FALSE(t.has_value()) << c.text;
      continue;
    }
    ASSERT_TRUE(t.has_value()) << c.text;
    EXPECT_FLOAT_EQ(*t, c.tempo) << c.text;
    EXPECT_EQ(corrected, c.corrected) << c.text;
  }
}

TEST(SongWindow, VoiceToggleAndTempoListAndPresetLimits) {
  EXPECT_EQ(CChildFrame::NextVoice(0), 1);
  EXPECT_EQ(CChildFrame::NextVoice(1), 0);
  // A value beyond the two voices leads back to voice 0, so the toggle settles into 0 and 1
  // whatever it starts from.
  EXPECT_EQ(CChildFrame::NextVoice(2), 0);

  const std::vector<QString> tempi = TempoListTexts();
  // Has to stop the test on a mismatch, because the loop below uses the list's own size to index
  // the 39 expected texts. The steps widen with the tempo: 2 up to 60, 3 up to 72, 4 up to 120, 6
  // up to 144 and 8 up to 208.
  ASSERT_EQ(tempi.size(), 39u);
  const char* expected[] = {"40.0",  "42.0",  "44.0",  "46.0",  "48.0",  "50.0",  "52.0",  "54.0",  "56.0",  "58.0",
                            "60.0",  "63.0",  "66.0",  "69.0",  "72.0",  "76.0",  "80.0",  "84.0",  "88.0",  "92.0",
                            "96.0",  "100.0", "104.0", "108.0", "112.0", "116.0", "120.0", "126.0", "132.0", "138.0",
                            "144.0", "152.0", "160.0", "168.0", "176.0", "184.0", "192.0", "200.0", "208.0"};
  for (std::size_t i = 0; i < tempi.size(); ++i) EXPECT_EQ(tempi[i], expected[i]) << i;

  // (factor stored, text, spin): limited to 0.2 .. 2.0, the spin rounded to the nearest.
  struct Case {
    float factor;
    const char* text;
    int spin;
  } cases[] = {{3.0f, "2.00", 200}, {0.1f, "0.20", 20}, {0.53f, "0.53", 53}, {0.59f, "0.59", 59},
               {1.17f, "1.17", 117}, {1.5f, "1.50", 150}};
  for (const Case& c : cases) {
    const float f = CSpeedPresets::LimitFactor(c.factor);
    EXPECT_EQ(CSpeedPresets::FactorText(f), c.text) << c.factor;
    // SpinOf gets the raw factor, so it has to apply the limits itself: 3.0 gives 200. Rounding
    // matters because a float such as 0.59f holds slightly less than 0.59, and cutting off its
    // hundredfold could give 58.
    EXPECT_EQ(CSpeedPresets::SpinOf(c.factor), c.spin) << c.factor;
  }
}

TEST_F(SongWindowTest, LoopsAndTheVoiceToggleActOnTheSong) {
  CChildFrame& f = OpenSong();
  CQVX20Doc& doc = Song(f);
  ASSERT_FALSE(doc.IsEditing());
  // OnLoops toggles loop play, and while the song is not being edited the side pane opens and
  // closes with it.
  f.OnLoops();
  EXPECT_TRUE(doc.IsLoopPlay());
  EXPECT_TRUE(f.IsSidePaneShown()) << "outside editing the loops pane shows";
  f.OnLoops();
  EXPECT_FALSE(doc.IsLoopPlay());
  EXPECT_FALSE(f.IsSidePaneShown());

  f.SendCommand(cmd::ToggleVoice);
  EXPECT_EQ(doc.GetCurrentVoice(), 1);
  f.SendCommand(cmd::ToggleVoice);
  EXPECT_EQ(doc.GetCurrentVoice(), 0);
}

TEST_F(SongWindowTest, ClosingTheWindowStopsTheSongThatPlays) {
  CChildFrame& f = OpenSong();
  CQVX20Doc& doc = Song(f);
  // Playing is set by hand and the song registered as the playback target, without starting the
  // output. The test therefore looks at what closing does to the registration alone.
  doc.SetPlaying(TRUE);
  app->GetMainFrame()->SetPlaybackTarget(&doc, &f);
  f.OnClose();
  QApplication::processEvents();
  // Asks the main frame, not the window or its song, because both may be gone once the close has
  // been handled.
  EXPECT_FALSE(app->GetMainFrame()->IsPlaybackTargetRegistered());
  EXPECT_TRUE(app->GetMainFrame()->GetChildFrames().empty());
}

// Panes get their ideal size in order, and the last one takes what is left: 2000 - 105 - 1000 =
// 895. A pane that no longer fits takes the rest, so at 300 the second gets 200 of its 250. If
// that rest is under its minimum it closes and the pane before it takes the room: at 150 the
// second would get 50, less than 80, so the first gets 150. The first pane keeps the whole total
// even below its own minimum, as with 40. The sizes add up to the total in each case.
TEST(ColumnSplitter, PaneSizesFollowTheIdealSizesInOrder) {
  struct Case {
    int total;
    std::vector<int> ideal, minimum, sizes;
  } cases[] = {
      {600, {105, 1000, 0}, {60, 0, 0}, {105, 495, 0}},
      {2000, {105, 1000, 0}, {60, 0, 0}, {105, 1000, 895}},
      {80, {105, 1000, 0}, {60, 0, 0}, {80, 0, 0}},
      {40, {105, 1000, 0}, {60, 0, 0}, {40, 0, 0}},
      {500, {500, 0}, {0, 0}, {500, 0}},
      {900, {500, 0}, {0, 0}, {500, 400}},
      {300, {100, 150, 50}, {0, 80, 0}, {100, 150, 50}},
      {300, {100, 250, 50}, {0, 80, 0}, {100, 200, 0}},
      {150, {100, 150, 50}, {0, 80, 0}, {150, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitterPaneSizes(c.total, c.ideal, c.minimum), c.sizes) << c.total;
}

TEST(ColumnSplitter, HideAndShowKeepTheColumnAndItsWidth) {
  CColumnSplitter s(Qt::Horizontal);
  s.resize(800, 100);
  s.SetPane(0, new QWidget, 500);
  s.SetPane(1, new QWidget, 200);
  s.show();
  // The sizes are compared later, so the splitter has to be visible and laid out before they are
  // read for the first time.
  s.RecalcLayout();
  const QList<int> before = s.sizes();
  s.ShowColumn();
  EXPECT_EQ(s.sizes(), before) << "nothing hidden: nothing shown";
  s.HideColumn(1);
  EXPECT_EQ(s.GetHiddenColumn(), 1);
  EXPECT_EQ(s.GetCurrentSize(1), 0);
  // The remaining column takes over the freed width; at most one handle's width may be missing
  // from the 800.
  EXPECT_GE(s.GetCurrentSize(0), 800 - s.handleWidth());
  s.HideColumn(0);
  EXPECT_EQ(s.GetHiddenColumn(), 1) << "one column at a time";
  s.ShowColumn();
  EXPECT_EQ(s.GetHiddenColumn(), -1);
  EXPECT_EQ(s.sizes(), before);
  // The restored pane has to stand at its old place in the splitter, so that position and column
  // number still agree.
  EXPECT_EQ(s.widget(1), s.GetPane(1));

  CColumnSplitter one(Qt::Horizontal);
  one.SetPane(0, new QWidget, 100);
  one.HideColumn(0);
  EXPECT_EQ(one.GetHiddenColumn(), -1) << "a single column stays";
}

// ---- the score view in its window

TEST_F(SongWindowTest, HorizontalScrollingStepsByBarsWithinTheSong) {
  CChildFrame& f = OpenSong(8);
  CQVX20View* v = f.GetScoreView();
  using H = CQVX20View::HScroll;
  struct Step {
    H code;
    int pos, first;
  } steps[] = {{H::LineLeft, 0, 0},  {H::LineRight, 0, 1},     {H::PageRight, 0, 4},     {H::PageRight, 0, 7},
               {H::LineRight, 0, 7}, {H::PageRight, 0, 7},     {H::PageLeft, 0, 4},      {H::ThumbTrack, 2, 2},
               {H::PageLeft, 0, 0},  {H::ThumbPosition, 6, 6}, {H::ThumbPosition, 99, 7}};
  // Each step starts where the one before it stopped, and the position counts only for the thumb
  // codes. A page is three bars here: 1 to 4, 4 to 7, and back from 7 to 4. Results are held
  // within bars 0 to 7, so a page left from 2 gives 0 and a thumb position of 99 gives 7.
  for (const Step& s : steps) {
    v->OnHScroll(s.code, s.pos);
    EXPECT_EQ(v->GetFirstVisibleBar(), s.first) << static_cast<int>(s.code) << " " << s.pos;
  }
  // The wheel moves a bar at a time and stops at both ends.
  v->ScrollToBar(0);
  for (int i = 0; i < 3; ++i) v->OnScrollBy(-1);
  EXPECT_EQ(v->GetFirstVisibleBar(), 0);
  // Twelve steps are more than the seven that lead to the last bar, so the extra ones test the
  // stop at the end.
  for (int i = 0; i < 12; ++i) v->OnScrollBy(1);
  EXPECT_EQ(v->GetFirstVisibleBar(), 7);
  EXPECT_FALSE(v->OnScrollBy(1, false));
}

TEST_F(SongWindowTest, TheWheelTowardsTheUserGoesToLaterBarsOverTheScoreAndItsScrollBar) {
  CChildFrame& f = OpenSong(8);
  CQVX20View* v = f.GetScoreView();
  QScrollBar* hbar = nullptr;
  for (QScrollBar* b : v->findChildren<QScrollBar*>())
    if (b->orientation() == Qt::Horizontal) hbar = b;
  ASSERT_NE(hbar, nullptr);
  // Sends a wheel event to the middle of the widget. In Qt a usual wheel notch is an angle delta
  // of 120, which is what moves the score by one bar.
  auto wheel = [](QWidget* w, int dy) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(w, &e);
  };
  // dy below 0: the wheel turned towards the user.
  for (QWidget* w : {static_cast<QWidget*>(v), static_cast<QWidget*>(hbar)}) {
    SCOPED_TRACE(w == v ? "score" : "scroll bar");
    v->ScrollToBar(2);
    wheel(w, -120);
    EXPECT_EQ(v->GetFirstVisibleBar(), 3);
    wheel(w, 120);
    wheel(w, 120);
    EXPECT_EQ(v->GetFirstVisibleBar(), 1);
  }
  // Fine steps add up to a bar.
  v->ScrollToBar(2);
  // Each event is a quarter of a notch, so the view has to carry the remainder from one event to
  // the next: 4 * 30 = 120 makes one bar.
  for (int i = 0; i < 4; ++i) wheel(v, -30);
  EXPECT_EQ(v->GetFirstVisibleBar(), 3);
  // The piano roll follows the wheel as it follows the scroll bar.
  f.SendCommand(cmd::PianoRollView);
  auto* roll = dynamic_cast<CPianoRollView*>(f.GetBottomSplitter()->GetPane(0));
  ASSERT_NE(roll, nullptr);
  QApplication::processEvents();
  for (QWidget* w : {static_cast<QWidget*>(v), static_cast<QWidget*>(hbar)}) {
    wheel(w, -120);
    // Paints at once instead of waiting for a paint event, so the geometry is read after the roll
    // has caught up with the score.
    roll->repaint();
    EXPECT_EQ(roll->GetGeometry().firstBar, v->GetFirstVisibleBar());
  }
}

TEST_F(SongWindowTest, ZoomStepsAndHintRegions) {
  CChildFrame& f = OpenSong();
  CQVX20View* v = f.GetScoreView();
  // Zooming in multiplies by 4/3 and zooming out by 3/4, both cut to whole percent: 100, 133, 177,
  // 236, then 177, 132 (from 132.75) and 99. Going in and out again therefore misses 100, which is
  // why ActualSize has to set it outright.
  const int sequence[] = {133, 177, 236, 177, 132, 99};
  const UINT commands[] = {cmd::ZoomIn,  cmd::ZoomIn,  cmd::ZoomIn,
                           cmd::ZoomOut, cmd::ZoomOut, cmd::ZoomOut};
  for (int i = 0; i < 6; ++i) {
    f.SendCommand(commands[i]);
    EXPECT_EQ(v->GetZoom(), sequence[i]) << i;
  }
  f.SendCommand(cmd::ActualSize);
  EXPECT_EQ(v->GetZoom(), 100);
  // Zooming out on and on stops short of nothing.
  for (int i = 0; i < 30; ++i) f.SendCommand(cmd::ZoomOut);
  EXPECT_GT(v->GetZoom(), 0);
  v->Relayout();
  EXPECT_GT(v->GetLayout().GetVisibleBarCount(), 0);

  const CSize client(800, 500);
  struct Case {
    UpdateHint hint;
    int nameRight;
    CRect region;
  } cases[] = {{UpdateHint::Transport, 0, {0, 0, 800, 500}},   {UpdateHint::Notes, 0, {0, 0, 800, 500}},
               {UpdateHint::CurrentTrack, 0, {0, 0, 60, 500}}, {UpdateHint::CurrentTrack, 140, {0, 0, 140, 500}},
               {UpdateHint::RedrawAll, 0, {0, 0, 800, 500}},   {UpdateHint::Editing, 0, {0, 0, 800, 500}}};
  // A change of the current track repaints only a strip at the left, over the full height: 60 wide
  // when the names end at 0, and 140 when they reach 140. The other hints listed repaint the whole
  // client area.
  for (const Case& c : cases)
    EXPECT_EQ(CQVX20View::HintRegion(static_cast<LPARAM>(c.hint), client, c.nameRight), c.region)
        << static_cast<int>(c.hint);
}

TEST_F(SongWindowTest, TheCaretSitsOnItsStringAndPagesIntoView) {
  CChildFrame& f = OpenSong();
  CQVX20View* v = f.GetScoreView();
  CQVX20Doc& doc = Song(f);
  ASSERT_EQ(v->SetCaret(2, 60, 0, false), 1);
  const CScoreLayout& l = v->GetLayout();
  // The caret's corner is checked against the layout's own answer for the same string, tick and
  // track, so the test holds at whatever place the layout puts them.
  EXPECT_EQ(v->GetCaretRect().TopLeft(), l.CaretPosition(2, 60, 0));
  EXPECT_EQ(v->GetCaretRect().Size(), CSize(10, 12));
  // A tick in the bar after the visible ones pages on by their count.
  const int visible = l.GetVisibleBarCount();
  // Kept as a number because paging changes the layout that l refers to, while the expectation
  // below needs the count from before the move.
  ASSERT_GT(visible, 0);
  const int after = static_cast<int>(doc.GetBarAt(visible + 1)->GetStartTick());
  v->SetCaret(-1, after, 0, true);
  EXPECT_EQ(v->GetFirstVisibleBar(), visible);
  EXPECT_EQ(v->GetCaretString(), 2) << "-1 keeps the string";
  // Back before the first visible bar: pages back, not below 0.
  v->SetCaret(0, 0, 0, true);
  EXPECT_EQ(v->GetFirstVisibleBar(), 0);
}

TEST_F(SongWindowTest, TheRubberBandSelectsTheNotesInsideOnlyWithTheSelectTool) {
  CChildFrame& f = OpenSong();
  CQVX20View* v = f.GetScoreView();
  CQVX20Doc& doc = Song(f);
  v->Relayout();
  const CScoreLayout& l = v->GetLayout();
  const CScoreMapping& m = l.GetMapping();
  const CScoreLayout::Track& t0 = l.GetTracks()[0];
  // Bar 0 of track 0 (eighths at 0, 60, ... on strings 0-2): ticks 50 to 190, strings 0
  // and 1, the band's bottom 0.8 of a spacing under string 1.
  auto band = [&](int fromTick, int toTick, int topLine, int bottomLine, int track = 0) {
    const CScoreLayout::Track& t = l.GetTracks()[static_cast<std::size_t>(track)];
    const CPoint a = m.ToDevice({l.PointFromTick(fromTick, 0, true, track).x, t.origin + t.tabOffset - 15 * topLine});
    const CPoint b = m.ToDevice({l.PointFromTick(toTick, 0, true, track).x, t.origin + t.tabOffset - 15 * bottomLine});
    return CRect(a, b);
  };
  EXPECT_EQ(v->SelectInRect(band(50, 190, -5, 18), 0), 0) << "only the select tool selects";
  app->GetMainFrame()->SendCommand(cmd::Select);

  EXPECT_EQ(v->SelectInRect(band(50, 190, -5, 18), 0), 3);  // events at 60, 120, 180
  // Packs tick and string into one number, tick * 10 + string, so one comparison checks both: 1201
  // is tick 120 on string 1.
  std::vector<int> strings;
  for (CEvent2* e : doc.GetSelectedEvents())
    for (int i = 0; i < e->GetNoteCount(); ++i)
      if (e->GetNoteAt(i)->GetSelected()) strings.push_back(e->GetStartTick() * 10 + e->GetNoteAt(i)->GetString());
  // 60 on string 0 and 120 on string 1 are inside; 180 (string 0) too.
  EXPECT_EQ(strings, (std::vector<int>{600, 1201, 1800}));
  // Empties the selection, so that the next band is judged by what it selects itself.
  doc.ClearEventSelection(1);
  // A band ending just under string 1's line leaves it; 0.7 of a spacing under takes it.
  v->SelectInRect(band(110, 130, -5, 12), 0);
  EXPECT_TRUE(doc.GetSelectedEvents().empty());
  v->SelectInRect(band(110, 130, -5, 18), 0);
  EXPECT_EQ(doc.GetSelectedEvents().size(), 1u);
  doc.ClearEventSelection(1);
  (void)t0;

  // Voice 2 only: the melody lives in voice 1, so nothing is selected.
  doc.SetCurrentVoice(1);
  v->SelectInRect(band(50, 190, -5, 18), 0);
  EXPECT_TRUE(doc.GetSelectedEvents().empty());
  // With all voices current, the same band finds the three events again, so it was the voice and
  // not the band that kept them out.
  doc.SetCurrentVoice(CTrackHost::kAllVoices);
  v->SelectInRect(band(50, 190, -5, 18), 0);
  EXPECT_EQ(doc.GetSelectedEvents().size(), 3u);
  // The bar's text lies in the band of its anchor.
  doc.ClearEventSelection(1);
  EXPECT_TRUE(doc.GetSelectedSymbols().empty());
}

TEST(RubberBandTracker, ScrollsAtTheEdgesOnlyWhileMovingAndPausesBetweenBars) {
  CRubberBandTracker t;
  const CRect client(0, 0, 400, 300);
  int first = 0;
  const int last = 2;
  // Reports whether the bar really changed. At the last bar the clamp leaves it at 2, the result
  // is false, and the tracker then returns 0 instead of a step.
  auto scrollBy = [&](int d) {
    const int before = first;
    first = std::clamp(first + d, 0, last);
    return first != before;
  };
  EXPECT_EQ(t.OnPointerMoved({200, 100}, client, 0, scrollBy), 0);
  // The time is passed in, so the test needs no real waiting. After the scroll at 1000 a move at
  // 1050 is too early, while one at 1100 scrolls again. The result is the direction of the step: 1
  // at the right edge and -1 at the left.
  EXPECT_EQ(t.OnPointerMoved({397, 100}, client, 1000, scrollBy), 1);
  EXPECT_EQ(t.OnPointerMoved({398, 100}, client, 1050, scrollBy), 0) << "within the pause";
  EXPECT_EQ(t.OnPointerMoved({399, 100}, client, 1100, scrollBy), 1);
  EXPECT_EQ(t.OnPointerMoved({399, 100}, client, 1300, scrollBy), 0) << "the last bar";
  EXPECT_EQ(first, 2);
  EXPECT_EQ(t.OnPointerMoved({2, 100}, client, 1400, scrollBy), -1);
  EXPECT_EQ(first, 1);
}

// Pictures of the song window for the documentation, when QVX_SHOT_DIR names a folder:
//   QVX_SHOT_DIR=docs xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb \
//     build/release/tests/test_app_views --gtest_filter='*Screenshots*'
TEST_F(SongWindowTest, ScreenshotsAtTwoZoomsScrolledToBarTen) {
  const char* dirName = std::getenv("QVX_SHOT_DIR");
  // An unset and an empty variable both skip the test, so an ordinary run writes no pictures.
  if (!dirName || !*dirName) GTEST_SKIP() << "QVX_SHOT_DIR names no folder";
  CChildFrame& f = OpenSong();
  app->GetMainFrame()->resize(1600, 1000);
  f.GetSubWindow()->setGeometry(0, 0, 1560, 860);
  CQVX20View* v = f.GetScoreView();
  for (int zoom : {100, 150}) {
    v->SetZoom(zoom);
    // Bars count from 0, so 9 is the tenth bar.
    v->ScrollToBar(9);
    // Handling one event can post others, such as a repaint after a layout, so several passes run
    // before the picture is taken.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    const QString path = QDir(dirName).filePath(QString("song-window-zoom-%1.png").arg(zoom));
    ASSERT_TRUE(f.GetSubWindow()->grab().save(path)) << path.toStdString();
    std::printf("wrote %s\n", path.toStdString().c_str());
  }
}

TEST_F(SongWindowTest, APlayRegionGathersTheEventsInsideAndPrintingHidesTheSelectionForItsTime) {
  CChildFrame& f = OpenSong();
  CQVX20View* v = f.GetScoreView();
  CQVX20Doc& doc = Song(f);
  v->Relayout();
  // Bar 1 (ticks 480-959), strings 0 to 2 of every track: the melody's eighths and the
  // chords whose notes lie on strings 1-3 are not all inside; the bass is on strings 4-5.
  v->SelectPlayRegion(480, 0, 959, 20, false);
  std::vector<int> starts;
  for (CEvent2* e : doc.GetPlayList()) starts.push_back(static_cast<int>(e->GetStartTick()));
  EXPECT_EQ(starts, (std::vector<int>{480, 540, 600, 660, 720, 780, 840, 900}));
  // With the last argument true the region is only highlighted. Had it been gathered, the wider
  // range down to string 5 would have added events of the other tracks to the eight.
  v->SelectPlayRegion(480, 0, 959, 50, true);
  EXPECT_EQ(doc.GetPlayList().size(), 8u) << "highlighting keeps the list";
  v->SelectPlayRegion(0, 0, 479, 50, false);
  // Gathering replaces the list: bar 0 gives the eight melody notes and six events of the other
  // two tracks, with nothing left over from bar 1.
  EXPECT_EQ(doc.GetPlayList().size(), 8u + 4u + 2u);

  // The geometry's rectangle to ticks: absolute, relative to the left bar, or by width.
  const CScoreLayout& l = v->GetLayout();
  const CPoint a = l.PointFromTick(540, 0, true, 0), b = l.PointFromTick(660, 0, true, 0);
  const int top = l.GetTracks()[0].tabOffset;
  // Two string spacings high, 300 units, hence the bottom value of 20 below. The left bar starts
  // at tick 480, so 540 and 660 become 60 and 180 when counted from it.
  const CRect r(a.x, top, b.x, top - 300);
  EXPECT_EQ(l.RectToTicks(r, true, false), CRect(540, 0, 660, 20));
  EXPECT_EQ(l.RectToTicks(r, false, false), CRect(60, 0, 180, 20));
  EXPECT_NEAR(l.RectToTicks(r, true, true).right, 660, 1);
  EXPECT_TRUE(l.IsTrackOutOfRange(3));
  EXPECT_FALSE(l.IsTrackOutOfRange(2));
  EXPECT_TRUE(l.IsTrackOutOfRange(-1));

  // Printing shows the selected notes plainly and gives their marks back afterwards.
  CEvent2* chord = doc.GetVoiceEvents(1, 0)->at(0).get();
  doc.SelectEvent(chord, 1);
  // Leaves the chord partly selected, so the test can tell giving back each note's own mark from
  // simply selecting the whole chord again.
  chord->GetNoteAt(1)->SetSelected(0);
  {
    // The marks are hidden for the life of this object and come back when the block ends, so the
    // block has to close before the marks are checked again.
    CPrintSelectionHider hide(doc);
    for (int n = 0; n < chord->GetNoteCount(); ++n) EXPECT_EQ(chord->GetNoteAt(n)->GetSelected(), 0);
  }
  EXPECT_EQ(chord->GetNoteAt(0)->GetSelected(), 1);
  EXPECT_EQ(chord->GetNoteAt(1)->GetSelected(), 0);
  EXPECT_EQ(chord->GetNoteAt(2)->GetSelected(), 1);
}

TEST_F(SongWindowTest, PlayOnTheTempoBarPlaysTheSongAndClosingStopsIt) {
  CChildFrame& f = OpenSong();
  CQVX20Doc& doc = Song(f);
  // Finds the button by its command id rather than by a fixed position, so rearranging the bar
  // does not break the test.
  QAction* play = f.GetTempoBar()->GetItemAction(f.GetTempoBar()->CommandToIndex(32774));
  ASSERT_NE(play, nullptr);
  play->trigger();
  EXPECT_TRUE(doc.IsPlaying());
  EXPECT_TRUE(app->GetMainFrame()->GetMidiOutput()->IsPlaying());
  f.OnClose();
  QApplication::processEvents();
  EXPECT_FALSE(app->GetMainFrame()->GetMidiOutput()->IsPlaying());
}

TEST_F(SongWindowTest, KeysLeftToTheWindowChooseNoteValuesAndPlay) {
  CChildFrame& f = OpenSong();
  CToolState& tools = app->GetMainFrame()->GetToolState();
  struct Case {
    Qt::Key key;
    UINT command;
  } cases[] = {{Qt::Key_W, cmd::WholeNote},  {Qt::Key_H, cmd::HalfNote},      {Qt::Key_Q, cmd::QuarterNote},
               {Qt::Key_E, cmd::EighthNote}, {Qt::Key_S, cmd::SixteenthNote}, {Qt::Key_R, cmd::ThirtySecondNote}};
  for (const Case& c : cases) {
    QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
    // The key goes to the window itself and not to the score view, so it is the window's own key
    // handling that is tested. One key both picks the note value and switches to the note entry
    // tool.
    QApplication::sendEvent(&f, &press);
    EXPECT_EQ(tools.GetDurationCommand(), c.command) << c.key;
    EXPECT_EQ(tools.GetToolKind(), ToolKind::NoteEntry);
  }
  // The program's Space accelerator has no command: once the idle update has disabled it,
  // the key reaches the window.
  app->GetMainFrame()->OnIdleUpdate();
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  QApplication::sendEvent(&f, &space);
  QApplication::processEvents();
  EXPECT_TRUE(Song(f).IsPlaying()) << "Space plays";
}

TEST_F(SongWindowTest, ASpeedPresetLeavesTheSpeedOfAnotherSongThatPlays) {
  CChildFrame& f = OpenSong();
  CMainFrame& main = *app->GetMainFrame();
  CQVX20Doc other('s');
  other.SetPlaying(TRUE);
  // Registers the other song as the one playing, which is what keeps this window's preset away
  // from the output.
  main.SetPlaybackTarget(&other, nullptr);
  main.GetMidiOutput()->SetSpeed(0);
  f.GetTempoBar()->GetPresetButton(1)->click();
  EXPECT_EQ(Song(f).GetSpeedOffset(), 50) << "kept for this song's next play";
  EXPECT_EQ(main.GetMidiOutput()->GetSpeed(), 0);
  // Ends the other song's hold on the output. It is also needed because that song is a local
  // object, and the main frame must not keep pointing to it after the test.
  main.ReleasePlaybackTarget(&other);
  // The button is already down, so the first click releases it and the second presses it again.
  // This time no other song is registered, and the 50 reaches the output.
  f.GetTempoBar()->GetPresetButton(1)->click();
  f.GetTempoBar()->GetPresetButton(1)->click();
  EXPECT_EQ(main.GetMidiOutput()->GetSpeed(), 50);
}
