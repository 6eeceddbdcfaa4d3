/*
 * Exercises the scale spelling quiz: a root and a list of steps become a row of answer boxes,
 * typed keys pass a filter, and a check counts the wrong names, then reports by label, event and,
 * for a right answer, MIDI playback. The fixture gives each test a new control wired to an event
 * log. The MIDI output and driver outlive a single test, so they are set up before it and put back
 * after it. The key filter is tested without a control, and the property page against a live one.
 */
#include "controls/scale_step_quiz.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <memory>

#include "controls/control_pages.h"
#include "controls/interval_edit.h"
#include "controls/label_wnd.h"
#include "controls/tools_module.h"
#include "controls_support.h"
#include "platform/core/msgbox.h"
#include "platform/gdi/recording_dc.h"

using namespace qvxtools;
using qvxtest::FakeClock;
using qvxtest::StampingDriver;

namespace {

// Keeps the event name and just the first argument, as text such as "Answer(Bool:True)", so a test
// can compare the whole sequence of events at once.
struct EventLog : IEventSink {
  void OnEvent(DISPID id, const std::string& name, const std::vector<CVariant>& args) override {
    events.push_back(name + "(" + (args.empty() ? "" : args[0].Describe()) + ")");
  }
  std::vector<std::string> events;
};

// The key b has two meanings: in an empty box it is the note B, after a letter it is a flat. Flats
// are stored as "-" and sharps as "+", whichever sign was typed, and an accidental without a
// letter before it is ignored.
TEST(AnswerBoxTyping, FilterTable) {
  struct Case {
    const char* text;
    char typed;
    const char* result;  // null: ignored
  } cases[] = {
      {"", 'e', "E"}, {"", 'G', "G"}, {"", 'b', "B"}, {"", 'h', nullptr}, {"", '#', nullptr},
      {"", '3', nullptr}, {"", '-', nullptr}, {"E", 'b', "E-"}, {"E", 'B', "E-"}, {"D", '#', "D+"},
      {"D", '+', "D+"}, {"B-", '-', "B--"}, {"E", 'e', nullptr}, {"E", 'x', nullptr}, {"E", ' ', nullptr},
  };
  for (const Case& c : cases) {
    std::optional<CString> r = FilterAnswerChar(c.text, c.typed);
    if (!c.result) {
      EXPECT_FALSE(r) << c.text << " + " << c.typed;
    } else {
      ASSERT_TRUE(r) << c.text << " + " << c.typed;
      EXPECT_EQ(*r, c.result) << c.text << " + " << c.typed;
    }
  }
  EXPECT_EQ(AnswerCaretPosition("E"), 1);
  EXPECT_EQ(AnswerCaretPosition("B--"), 3);
  // The caret stops at 3 even though the text is five characters long.
  EXPECT_EQ(AnswerCaretPosition("B----"), 3);
}

struct QuizFixture : ::testing::Test {
  // The driver stamps messages with the same fake clock the output runs on, so both must be given
  // the one object before anything plays.
  void SetUp() override {
    clock = std::make_shared<FakeClock>();
    driver = StampingDriver::Install(clock);
    ModuleOutput().SetClock(clock);
    ModuleOutput().SetDevice(-1);
    quiz = new CQVXTool9Ctrl();
    quiz->SetEventSink(&log);
  }
  // Kept apart from SetUp so that a test can load properties before the window exists.
  void Create() { ASSERT_TRUE(quiz->CreateControlWindow(nullptr, CRect(0, 0, 175, 60))); }
  void TearDown() override {
    // The control is reference counted, so it is let go with Release and not deleted. The event
    // log is a fixture member and is destroyed after TearDown, so the sink stays valid until the
    // control has gone.
    quiz->Release();
    ModuleOutput().Stop();
    ModuleOutput().SetClock(nullptr);
    SetMidiDriver(nullptr);
  }
  void Type(int box, const char* keys) {
    // Keys go through OnChar and so through the filter: "Bbb" ends as "B--". SetText, used
    // elsewhere, puts text in a box without typing.
    for (const char* k = keys; *k; ++k) quiz->GetBoxes()[box]->OnChar(*k);
  }
  std::vector<CString> Texts() const {
    std::vector<CString> t;
    for (CIntervalEdit* b : quiz->GetBoxes()) t.push_back(b->GetText());
    return t;
  }
  std::shared_ptr<FakeClock> clock;
  std::shared_ptr<StampingDriver> driver;
  EventLog log;
  CQVXTool9Ctrl* quiz = nullptr;
};

TEST_F(QuizFixture, DefaultsShowThreeBoxesWithTheRootAndTheTokens) {
  Create();
  EXPECT_EQ(quiz->GetInitialSize(), CSize(175, 60));
  ASSERT_EQ(quiz->GetBoxes().size(), 3u);
  EXPECT_EQ(Texts(), (std::vector<CString>{"C", "", ""}));
  EXPECT_EQ(quiz->GetBoxes()[2]->geometry(), QRect(80, 0, 41, 26));
  EXPECT_EQ(quiz->GetCheckButton()->geometry(), QRect(120, 0, 15, 26));
  CRecordingDC dc;
  quiz->OnDraw(&dc, CRect(0, 0, 175, 60));
  EXPECT_EQ(dc.Texts(), (std::vector<std::string>{"1", "3", "5"}));
  ASSERT_EQ(dc.Find("TextOut").size(), 3u);
  // Box 2 starts at x 80, so a box takes 40 pixels. The second token at x 60 is at the middle of
  // box 1, and y 30 is below the boxes, which are 26 high.
  EXPECT_EQ(dc.Find("TextOut")[1].points[0], CPoint(60, 30));
  EXPECT_EQ(dc.Find("Polyline").size(), 3u);
}

// Names are compared, not pitches: over C, D# sounds like the flat third but counts as wrong, as
// does an empty box. The step list may have blanks after its commas, --7 means a double flat (Bbb
// over C), and a lower-case root is accepted.
TEST_F(QuizFixture, CheckTable) {
  struct Case {
    const char* root;
    const char* steps;
    std::vector<const char*> typed;  // per box after the first, which shows the root
    short wrong;
  } cases[] = {
      {"C", "1,3,5", {"E", "G"}, 0},
      {"C", "1,-3,5", {"Eb", "G"}, 0},
      {"C", "1,-3,5", {"D#", "G"}, 1},
      {"C", "1,-3,5", {"", "G"}, 1},
      {"C", "1,3,5", {"F", "A"}, 2},
      {"C", "1, -3, -5, --7", {"Eb", "Gb", "Bbb"}, 0},
      {"a", "1,3,5", {"C#", "E"}, 0},
  };
  Create();
  for (const Case& c : cases) {
    // Setting root and steps has to leave the answer boxes empty even when neither changes.
    // Otherwise the "E-" of the second case would still be there in the third and D# could not be
    // entered.
    quiz->SetRootNote(c.root);
    quiz->SetIntSteps(c.steps);
    ASSERT_EQ(quiz->GetBoxes().size(), c.typed.size() + 1) << c.steps;
    for (std::size_t i = 0; i < c.typed.size(); ++i) Type(static_cast<int>(i + 1), c.typed[i]);
    EXPECT_EQ(quiz->Check(), c.wrong) << c.root << " " << c.steps;
  }
  // The answer of box 0 counts like the others, and Check shows nothing.
  quiz->GetBoxes()[0]->SetText("");
  // The last case left three right answers, so blanking box 0 accounts for the single error.
  EXPECT_EQ(quiz->Check(), 1);
  EXPECT_EQ(quiz->GetResultLabel(), nullptr);
  EXPECT_TRUE(log.events.empty());
}

TEST_F(QuizFixture, RightAnswerShowsGreenForHalfASecondAndPlaysTheScale) {
  Create();
  Type(1, "e");
  Type(2, "g");
  quiz->GetCheckButton()->click();
  ASSERT_NE(quiz->GetResultLabel(), nullptr);
  EXPECT_EQ(quiz->GetResultLabel()->GetText(), "Correct");
  EXPECT_EQ(quiz->GetResultLabel()->GetTextColor(), RGB(0, 255, 0));
  EXPECT_EQ(quiz->GetResultLabel()->geometry(), QRect(0, 0, 120, 28));
  EXPECT_EQ(quiz->ResultTimerInterval(), 500);
  EXPECT_EQ(log.events, (std::vector<std::string>{"Answer(Bool:True)"}));
  // The messages can be read once playback is over; before that the list might still be growing.
  ModuleOutput().WaitForPlaybackEnd();
  std::vector<int> starts;
  // A message is packed with the status in the low byte, then the note, then the velocity.
  // 0x643490 would be a note-on (0x90) of note 0x34 = 52 with velocity 0x64. A note-on with
  // velocity 0 means note-off and is left out.
  for (DWORD m : driver->Messages())
    if ((m & 0xFF) == 0x90 && (m >> 16) != 0) starts.push_back(static_cast<int>((m >> 8) & 0x7F));
  // C, E and G: 48, then 4 and 7 semitones above it.
  EXPECT_EQ(starts, (std::vector<int>{48, 52, 55}));
  // Firing the timer by hand ends the display without waiting out the half second.
  quiz->OnTimer(CQVXTool9Ctrl::kResultLabelTimer);
  EXPECT_EQ(quiz->GetResultLabel(), nullptr);
  EXPECT_EQ(quiz->ResultTimerInterval(), -1);
}

TEST_F(QuizFixture, TwoQuickChecksLeaveOneLabelWithTheSecondResult) {
  Create();
  Type(1, "F");
  quiz->GetCheckButton()->click();
  // Box 1 holds a wrong name and box 2 is still empty, which makes 2. Correcting box 1 below
  // leaves the empty one, which makes 1.
  EXPECT_EQ(quiz->GetResultLabel()->GetText(), "2 Incorrect");
  EXPECT_EQ(quiz->GetResultLabel()->GetTextColor(), RGB(255, 0, 0));
  EXPECT_EQ(quiz->GetResultLabel()->GetBackColor(), RGB(0, 0, 0));
  EXPECT_EQ(quiz->ResultTimerInterval(), 1000);
  quiz->GetBoxes()[1]->SetText("E");
  quiz->GetCheckButton()->click();
  int labels = 0;
  // Counts the labels among all descendants of the window, so a first label that was replaced but
  // not yet destroyed would show up as a second one.
  for (QWidget* w : quiz->GetWindow()->findChildren<QWidget*>()) labels += dynamic_cast<CLabelWnd*>(w) != nullptr;
  EXPECT_EQ(labels, 1);
  EXPECT_EQ(quiz->GetResultLabel()->GetText(), "1 Incorrect");
  EXPECT_EQ(log.events, (std::vector<std::string>{"Answer(Bool:False)", "Answer(Bool:False)"}));
}

TEST_F(QuizFixture, KeysTypedIntoABoxAndTabMovesOn) {
  Create();
  QWidget* window = quiz->GetWindow();
  window->show();
  window->activateWindow();
  // Window activation arrives through the event loop, and QApplication::focusWidget needs an
  // active window. The loop gives up after 20 rounds rather than hang.
  for (int i = 0; i < 20 && QApplication::activeWindow() != window; ++i) QApplication::processEvents();
  CIntervalEdit* box = quiz->GetBoxes()[1];
  // As a page delivers them: not accepted until a window takes them.
  auto press = [&](QWidget* w, int key, const QString& text) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    // A QKeyEvent starts out accepted, so without this the check below would pass even if no
    // widget handled the key.
    down.setAccepted(false);
    QApplication::sendEvent(w, &down);
    EXPECT_TRUE(down.isAccepted()) << key;
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &up);
  };
  press(box, Qt::Key_E, "e");
  press(box, Qt::Key_B, "b");
  // The filter drops the x, yet press still requires the key to be accepted, so an ignored
  // character does not travel further up.
  press(box, Qt::Key_X, "x");
  EXPECT_EQ(box->GetText(), "E-");
  EXPECT_EQ(box->cursorPosition(), 2);
  press(box, Qt::Key_Backspace, "\b");
  EXPECT_EQ(box->GetText(), "E");
  // Tab goes to the next box, and from the last to the check button.
  box->setFocus();
  press(box, Qt::Key_Tab, "\t");
  EXPECT_EQ(QApplication::focusWidget(), quiz->GetBoxes()[2]);
  // Space moves the focus on just as Tab does, here from the last box to the button, and must not
  // end up in the text.
  press(quiz->GetBoxes()[2], Qt::Key_Space, " ");
  EXPECT_EQ(QApplication::focusWidget(), quiz->GetCheckButton());
  EXPECT_EQ(quiz->GetBoxes()[2]->GetText(), "");
}

TEST_F(QuizFixture, PropertiesFromThePageAndTheirDefaults) {
  // Values arrive as text here, and both "0" and "False" switch a flag off. The step list is
  // loaded as IntervalSteps but is called IntSteps as a property.
  EXPECT_EQ(quiz->Load({{"IntervalSteps", "1,-3,5"}, {"RootNote", "a"}, {"ShowNotes", "0"}, {"ShowSteps", "False"}}),
            S_OK);
  Create();
  EXPECT_EQ(Texts(), (std::vector<CString>{"", "", ""}));
  // Steps are indexed from 0, so this is the -3 of the list: the minor third over A is C.
  EXPECT_EQ(quiz->GetScale().GetStep(1).name, "C");
  CVariant v;
  quiz->GetProperty("RootNote", v);
  EXPECT_EQ(v, CVariant::Str("A"));
  // An empty string brings the default list back instead of leaving a quiz without steps. The root
  // does the same below.
  quiz->PutProperty("IntSteps", CVariant::Str(""));
  quiz->GetProperty("IntSteps", v);
  EXPECT_EQ(v, CVariant::Str("1,3,5"));
  quiz->PutProperty("RootNote", CVariant::Str(""));
  quiz->GetProperty("RootNote", v);
  EXPECT_EQ(v, CVariant::Str("C"));
  CVariant wrong;
  EXPECT_EQ(quiz->CallMethod("Check", {}, &wrong), S_OK);
  // With ShowNotes off the root box is blank too, so three empty boxes give three errors.
  EXPECT_EQ(wrong, CVariant::I2(3));
  EXPECT_TRUE(quiz->IsModified());
}

TEST_F(QuizFixture, KeyUpCheckOnTheControlWindowComparesItsEmptyText) {
  Create();
  auto keyUp = [&](int key) {
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(quiz->GetWindow(), &up);
  };
  keyUp(Qt::Key_Return);
  // With Interval not yet set, the window's empty text passes as the answer. Once Interval is "3"
  // the same key-up fails, and the first token is drawn in red.
  EXPECT_TRUE(quiz->IsAnswerRight());
  quiz->PutProperty("Interval", CVariant::Str("3"));
  keyUp(Qt::Key_Return);
  EXPECT_FALSE(quiz->IsAnswerRight());
  CRecordingDC dc;
  quiz->OnDraw(&dc, CRect(0, 0, 175, 60));
  EXPECT_EQ(dc.Find("TextOut")[0].state.textColor, RGB(255, 0, 0));
}

// Mended: "Bb" set by a script was upper-cased to "BB" before the flat was read, so the
// steps were spelled over B natural; and the first box kept the old root's name.
TEST_F(QuizFixture, FlatRootFromAScriptSpellsTheStepsOverTheFlat) {
  Create();
  quiz->PutProperty("RootNote", CVariant::Str("Bb"));
  std::vector<CString> names;
  for (int i = 0; i < 3; ++i) names.push_back(quiz->GetScale().GetStep(i).name);
  // Over B natural the third and fifth would be D+ and F+, so the plain D and F prove that the
  // flat took part in the spelling.
  EXPECT_EQ(names, (std::vector<CString>{"B-", "D", "F"}));
  EXPECT_EQ(Texts()[0], "B-");
  Type(1, "D");
  Type(2, "F");
  EXPECT_EQ(quiz->Check(), 0);
}

// Mended: Clear empties the boxes (a "delete selection" emptied nothing).
TEST_F(QuizFixture, ClearEmptiesEveryBoxAndShowsTheRootAgain) {
  Create();
  Type(1, "E");
  Type(2, "G");
  // The X is set past the filter. Clear has to replace it with the root, not merely empty the
  // boxes that take answers.
  quiz->GetBoxes()[0]->SetText("X");
  quiz->CallMethod("Clear", {});
  EXPECT_EQ(Texts(), (std::vector<CString>{"C", "", ""}));
  quiz->SetShowNotes(0);
  quiz->Clear();
  EXPECT_EQ(Texts(), (std::vector<CString>{"", "", ""}));
}

// Mended: every token of IntSteps was a child window of its own, without limit.
TEST_F(QuizFixture, IntStepsKeepsAtMostTwentyFourSteps) {
  Create();
  CString many;
  // Blanks alone separate the tokens here, without commas. Boxes and scale steps must both stop at
  // the limit, or the two would no longer match by index.
  for (int i = 0; i < 5000; ++i) many += "1 ";
  quiz->SetIntSteps(many);
  EXPECT_EQ(quiz->GetBoxes().size(), static_cast<std::size_t>(CQVXTool9Ctrl::kMaxAnswerBoxes));
  EXPECT_EQ(quiz->GetScale().GetStepCount(), CQVXTool9Ctrl::kMaxAnswerBoxes);
}

}  // namespace

namespace {

TEST_F(QuizFixture, PropertyPageShowsAndWritesThePropertiesWithItsChecks) {
  Create();
  // The page works directly on the quiz, so the frame is a local and is gone before TearDown
  // releases the control.
  std::unique_ptr<QDialog> frame(CreatePropertyFrame(9, new CQVXTool9PropPage(*quiz), nullptr));
  auto* page = static_cast<CQVXTool9PropPage*>(static_cast<CPropertyFrame*>(frame.get())->Page(0));
  EXPECT_EQ(page->Caption(), "General");
  EXPECT_EQ(page->m_tempo->text(), "120");
  EXPECT_EQ(page->m_root->text(), "C");
  EXPECT_EQ(page->m_steps->text(), "1,3,5");
  EXPECT_TRUE(page->m_autoCheck->isChecked());
  EXPECT_TRUE(page->m_showNotes->isChecked());
  struct Refused {
    const char* tempo;
    const char* root;
    const char* message;
  } refused[] = {
      {"19.5", "D", "Please enter a number between 20 and 500."},
      {"fast", "D", "Please enter a number."},
      {"200", "Bbb", "Please enter no more than 2 characters."},
  };
  for (const Refused& r : refused) {
    // A new capture for each row makes the count below that row's own. It must exist before Apply,
    // which reports the refusal in a message box.
    CCapturingMessageBox boxes;
    page->m_tempo->setText(r.tempo);
    // Each row breaks one field and leaves the other valid. In the first two rows the root D would
    // be written if Apply stored fields before it had checked them all.
    page->m_root->setText(r.root);
    EXPECT_FALSE(page->Apply()) << r.tempo << " " << r.root;
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, r.message);
    EXPECT_EQ(quiz->GetRootNote(), "C");  // nothing written
  }
  page->m_tempo->setText("90");
  page->m_root->setText("Eb");
  page->m_steps->setText("1,-3,5");
  page->m_showSteps->setChecked(false);
  EXPECT_TRUE(page->Apply());
  CVariant tempo;
  quiz->GetProperty("Tempo", tempo);
  EXPECT_EQ(tempo, CVariant::R4(90.0f));
  EXPECT_EQ(quiz->GetRootNote(), "E-");
  // Apply also refreshes the page, so the typed "Eb" is shown in the control's own spelling.
  EXPECT_EQ(page->m_root->text(), "E-");
  EXPECT_EQ(Texts(), (std::vector<CString>{"E-", "", ""}));
  EXPECT_EQ(quiz->GetScale().GetStep(1).name, "G-");
  EXPECT_FALSE(quiz->GetShowSteps());
}

}  // namespace
