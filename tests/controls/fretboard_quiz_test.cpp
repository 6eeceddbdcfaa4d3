/*
 * Checks the fretboard quiz from the outside: its properties and stored values, the choice of
 * questions, both answering modes and the property page. The fixture routes the module's MIDI
 * output through a stamping driver, so a test can tell from the last message which question sounds
 * and whether it went off. Answers come in as button clicks, key events or fretboard messages. The
 * answer then shows for a time that runs on Qt's event loop, so a test must pump events before it
 * expects the next question.
 */
#include "controls/fretboard_quiz.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

#include "controls/midi_output.h"
#include "controls/tools_module.h"
#include "controls_support.h"

using namespace qvxtools;
using qvxtest::FakeClock;
using qvxtest::StampingDriver;

namespace {

// Packed as a MIDI short message: status in the low byte, then the note, then the velocity. On(42)
// is 0x642A90, with velocity 100.
constexpr DWORD On(int note) { return 0x640090u | static_cast<DWORD>(note) << 8; }
// A note-on with velocity 0 counts as a note-off in MIDI, so Off(42) is 0x002A90 with the same
// status byte.
constexpr DWORD Off(int note) { return 0x000090u | static_cast<DWORD>(note) << 8; }

struct NoteQuizFixture : ::testing::Test {
  void SetUp() override {
    clock = std::make_shared<FakeClock>();
    driver = StampingDriver::Install(clock);
    // The output gets the same clock as the driver, and the driver is in place before the device
    // is chosen, so the quiz's notes reach the log.
    ModuleOutput().SetClock(clock);
    ModuleOutput().SetDevice(-1);
    quiz = new CQVXTool1Ctrl();
  }
  void TearDown() override {
    quiz->Release();
    ModuleOutput().Close();
  }
  // An ASSERT inside a helper ends only the helper; the test itself runs on, here and in
  // WaitForNextQuestion.
  void Create() { ASSERT_TRUE(quiz->CreateControlWindow(nullptr, CRect(0, 0, 500, 200))); }
  void Put(const char* name, CVariant v) { EXPECT_EQ(quiz->PutProperty(name, v), S_OK) << name; }
  CVariant Get(const char* name) {
    CVariant v;
    quiz->GetProperty(name, v);
    return v;
  }
  void Press(int string, int fret) {
    quiz->WindowProc(WM_FRETBOARD_PRESS, FretMessage::Pack(string, fret, false, false), MK_LBUTTON);
    quiz->WindowProc(WM_FRETBOARD_RELEASE, FretMessage::Pack(string, fret, false, false), 0);
  }
  DWORD Last() const {
    std::vector<DWORD> m = driver->Messages();
    return m.empty() ? 0 : m.back();
  }
  // Lets the answer's waits run out.
  void WaitForNextQuestion() {
    // At most 100 rounds of 10 ms, so a quiz stuck on its answer fails after about a second
    // instead of hanging. Tests that call this put Speed to 50, which keeps the wait short.
    for (int i = 0; i < 100 && quiz->IsShowingAnswer(); ++i) {
      QEventLoop loop;
      QTimer::singleShot(10, &loop, &QEventLoop::quit);
      loop.exec();
    }
    ASSERT_FALSE(quiz->IsShowingAnswer());
  }

  std::shared_ptr<FakeClock> clock;
  std::shared_ptr<StampingDriver> driver;
  CQVXTool1Ctrl* quiz = nullptr;
};
}  // namespace

TEST_F(NoteQuizFixture, DefaultsPutsAndStoredNames) {
  EXPECT_EQ(Get("Speed"), CVariant::I2(500));
  EXPECT_EQ(Get("Strings"), CVariant::Str("123456"));
  EXPECT_EQ(Get("Notes"), CVariant::Str("C,D,E,F,G,A,B,"));
  EXPECT_EQ(quiz->GetNoteNames().size(), 7u);
  EXPECT_EQ(Get("ShowActionBtns"), CVariant::Bool(true));
  EXPECT_EQ(Get("ShowAccidentalBtns"), CVariant::Bool(false));
  struct Case {
    const char* name;
    CVariant value;
    CVariant read;
  } cases[] = {
      {"Speed", CVariant::I2(10), CVariant::I2(50)},       {"Speed", CVariant::I2(9000), CVariant::I2(5000)},
      {"FretStart", CVariant::I2(24), CVariant::I2(23)},   {"FretStart", CVariant::I2(-2), CVariant::I2(0)},
      {"Mode", CVariant::I2(5), CVariant::I2(1)},          {"Mode", CVariant::I2(-1), CVariant::I2(0)},
      {"QuestionCount", CVariant::I2(-3), CVariant::I2(0)}, {"Strings", CVariant::Str(""), CVariant::Str("123456")},
      {"Notes", CVariant::Str("c, d;e"), CVariant::Str("C, D;E")},
      // "#" and a "b" after a letter are the program's "+" and "-".
      {"Notes", CVariant::Str("Bb, f#;b"), CVariant::Str("B-, F+;B")},
  };
  for (const Case& c : cases) {
    Put(c.name, c.value);
    EXPECT_EQ(Get(c.name), c.read) << c.name << " " << c.value.Describe();
  }
  EXPECT_EQ(quiz->GetNoteNames(), (std::vector<CString>{"B-", "F+", "B"}));
  Put("Notes", CVariant::Str("c, d;e"));
  EXPECT_EQ(quiz->GetNoteNames(), (std::vector<CString>{"C", "D", "E"}));
  // Each digit switches on one string: "1 3" sets entries 0 and 2, and the blank is passed over.
  Put("Strings", CVariant::Str("1 3"));
  EXPECT_EQ(quiz->GetEnabledStrings(), (std::array<bool, 6>{true, false, true, false, false, false}));
  // A digit outside 1 to 6 switches nothing on, so all six entries are false and the quiz has
  // nothing to ask.
  Put("Strings", CVariant::Str("9"));
  EXPECT_EQ(quiz->GetEnabledStrings(), (std::array<bool, 6>{}));
  // Stored values get the same limits: a stored speed of -1 would wait for ever.
  auto* loaded = new CQVXTool1Ctrl();
  // The stored names differ from the property names: Fret fills FretStart, Questions fills
  // QuestionCount. Numbers come as text, and 30 is cut to 23 just like a put.
  loaded->Load({{"Speed", "-1"}, {"Mode", "7"}, {"Fret", "30"}, {"Accidental Buttons", "true"}, {"Questions", "4"}});
  CVariant v;
  loaded->GetProperty("Speed", v);
  EXPECT_EQ(v, CVariant::I2(50));
  loaded->GetProperty("Mode", v);
  EXPECT_EQ(v, CVariant::I2(1));
  loaded->GetProperty("FretStart", v);
  EXPECT_EQ(v, CVariant::I2(23));
  loaded->GetProperty("ShowAccidentalBtns", v);
  EXPECT_EQ(v, CVariant::Bool(true));
  loaded->GetProperty("QuestionCount", v);
  EXPECT_EQ(v, CVariant::I2(4));
  loaded->Release();
}

TEST_F(NoteQuizFixture, StartAndStopBeforeTheWindowAndWithoutQuestions) {
  quiz->Start();
  quiz->Stop();
  EXPECT_FALSE(quiz->IsRunning());
  Create();
  for (const char* strings : {"9", "0"}) {
    Put("Strings", CVariant::Str(strings));
    quiz->Start();
    EXPECT_FALSE(quiz->IsRunning()) << strings;
  }
  Put("Strings", CVariant::Str("123456"));
  // H is no note letter here, and separators alone give no name, so no question can be formed.
  for (const char* notes : {"", ",;", "H"}) {
    Put("Notes", CVariant::Str(notes));
    quiz->Start();
    EXPECT_FALSE(quiz->IsRunning()) << notes;
    EXPECT_EQ(quiz->GetStartButton()->text(), "Start");
  }
}

TEST_F(NoteQuizFixture, QuestionsNeverRepeatTheLastThreeAndStayOnTheBoard) {
  Create();
  Put("FretStart", CVariant::I2(5));
  int r = 0;
  // A fixed sequence in place of chance, so a failure can be repeated: 0 gives 12345, then 30160.
  // Values stay below 32768, so the product fits an int.
  quiz->SetRandom([&r] { return (r = (r * 1103 + 12345) % 32768); });
  quiz->Start();
  ASSERT_TRUE(quiz->IsRunning());
  std::vector<CScaleNote> asked{quiz->GetQuestion()};
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(quiz->NewQuestion());
    const CScaleNote& q = quiz->GetQuestion();
    EXPECT_GE(q.m_fret, 5);
    EXPECT_LE(q.m_fret, 24);
    for (std::size_t back = 1; back <= 3 && back <= asked.size(); ++back)
      EXPECT_FALSE(q.IsSameNote(asked[asked.size() - back])) << i;
    asked.push_back(q);
  }
  // A source that always draws the same, and one single possible question: it ends, and
  // repeats since nothing else is possible.
  quiz->SetRandom([] { return 0; });
  Put("Strings", CVariant::Str("1"));
  Put("Notes", CVariant::Str("C"));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(quiz->NewQuestion());
  EXPECT_EQ(quiz->GetQuestion().m_fret, 8);
  // From fret 23 the next C is past the board: the one an octave lower.
  Put("FretStart", CVariant::I2(23));
  ASSERT_TRUE(quiz->NewQuestion());
  // The C after fret 20 would be fret 32; 32 - 12 = 20, which lies below FretStart but on the
  // board.
  EXPECT_EQ(quiz->GetQuestion().m_fret, 20);
  // Two questions only: they alternate as far as they can.
  Put("FretStart", CVariant::I2(0));
  Put("Notes", CVariant::Str("C,D"));
  quiz->NewQuestion();
  CScaleNote first = quiz->GetQuestion();
  quiz->NewQuestion();
  EXPECT_FALSE(quiz->GetQuestion().IsSameNote(first));
}

TEST_F(NoteQuizFixture, NameNoteAnswersAndTheQuestionNoteEnds) {
  Create();
  Put("Strings", CVariant::Str("6"));
  Put("Notes", CVariant::Str("F#"));
  Put("Speed", CVariant::I2(50));
  Put("ShowAccidentalBtns", CVariant::Bool(true));
  quiz->Start();
  ASSERT_TRUE(quiz->IsRunning());
  EXPECT_EQ(quiz->GetQuestion().m_name, "F+");
  // m_string counts from 0, so string 6 is 5. Its open note is 40, and fret 2 gives 42, the F
  // sharp that must sound.
  EXPECT_EQ(quiz->GetQuestion().m_string, 5);
  EXPECT_EQ(quiz->GetQuestion().m_fret, 2);
  EXPECT_EQ(Last(), On(42));
  EXPECT_TRUE(quiz->GetContinueButton()->isVisibleTo(quiz->GetWindow()));
  // No letter: no answer, and wrong.
  EXPECT_EQ(quiz->GetAnswerText(), "");
  EXPECT_FALSE(quiz->IsAnswerCorrect());
  quiz->SelectLetter(6);       // G
  quiz->SelectAccidental(1);   // flat
  // G flat sounds the same as F sharp, yet it is wrong: the answer is judged by name, not by
  // pitch.
  EXPECT_EQ(quiz->GetAnswerText(), "G-");
  EXPECT_FALSE(quiz->IsAnswerCorrect());
  quiz->GetLetterButton(5)->click();       // F, as the pupil clicks it
  quiz->GetAccidentalButton(3)->click();   // sharp
  EXPECT_TRUE(quiz->GetLetterButton(5)->isChecked());
  EXPECT_FALSE(quiz->GetLetterButton(6)->isChecked());
  EXPECT_EQ(quiz->GetAnswerText(), "F+");
  EXPECT_TRUE(quiz->IsAnswerCorrect());
  // Continue (here the space bar) shows the answer; the question's note goes off.
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
  QApplication::sendEvent(quiz->GetWindow(), &space);
  EXPECT_TRUE(quiz->IsShowingAnswer());
  EXPECT_EQ(Last(), Off(42));
  quiz->OnContinue();  // while it shows, nothing is judged again
  WaitForNextQuestion();
  EXPECT_FALSE(quiz->GetLetterButton(5)->isChecked());
  EXPECT_EQ(Last(), On(42));  // the next question
  // Keys A-G choose the letter while the quiz runs.
  QKeyEvent g(QEvent::KeyPress, Qt::Key_G, Qt::NoModifier, "g");
  QApplication::sendEvent(quiz->GetWindow(), &g);
  EXPECT_TRUE(quiz->GetLetterButton(6)->isChecked());
  quiz->Stop();
  EXPECT_EQ(Last(), Off(42));
  EXPECT_EQ(quiz->GetStartButton()->text(), "Start");
}

TEST_F(NoteQuizFixture, FindNoteAnswersByFretOnAnyString) {
  Create();
  Put("Mode", CVariant::I2(1));
  Put("Strings", CVariant::Str("4"));
  Put("Notes", CVariant::Str("E"));
  Put("Speed", CVariant::I2(50));
  EXPECT_TRUE(quiz->GetLabel()->isVisibleTo(quiz->GetWindow()));
  EXPECT_FALSE(quiz->GetLetterButton(0)->isVisibleTo(quiz->GetWindow()));
  quiz->Start();
  // The fourth string is open D, note 50, so E is at fret 2 and sounds as 52.
  ASSERT_EQ(quiz->GetQuestion().m_fret, 2);
  EXPECT_EQ(quiz->GetLabel()->GetText(), "E");
  EXPECT_FALSE(quiz->GetContinueButton()->isVisibleTo(quiz->GetWindow()));
  driver->Clear();
  Press(0, 2);  // fret 2 on another string counts
  // String 0 at fret 2 would be 66, but the log below shows 52: a right press plays the question's
  // note.
  EXPECT_TRUE(quiz->IsAnswerCorrect());
  // The question's note sounded and went off again at the release.
  EXPECT_EQ(driver->Messages(), (std::vector<DWORD>{On(52), Off(52)}));
  Press(3, 7);  // ignored while the answer shows
  WaitForNextQuestion();
  driver->Clear();
  Press(3, 7);
  EXPECT_FALSE(quiz->IsAnswerCorrect());
  EXPECT_EQ(quiz->GetAnswer().m_fret, 7);
  // A wrong press sounds the cell pressed: 50 + 7 = 57.
  EXPECT_EQ(driver->Messages(), (std::vector<DWORD>{On(57), Off(57)}));
  // The red answer stays after the release until its time is up.
  auto red = [&] {  // red in the cell above the string's line, which a question draws red too
    QImage board = quiz->GetBoard()->Render();
    int n = 0;
    for (int y = 51; y <= 56; ++y)
      for (int x = 271; x < 305; ++x) {
        QColor c = board.pixelColor(x, y);
        n += c.red() > 200 && c.green() < 60 && c.blue() < 60;
      }
    // The area is 34 by 6 pixels, 204 in all; more than 20 red ones are asked for, so a stray
    // pixel does not count as a marker.
    return n > 20;
  };
  EXPECT_TRUE(red());
  WaitForNextQuestion();
  EXPECT_FALSE(red());
}

TEST_F(NoteQuizFixture, PropertyPageNotesAndStrings) {
  Create();
  Put("Notes", CVariant::Str("C,F+,B-,"));
  Put("Strings", CVariant::Str("26"));
  CQVXTool1PropPage page(*quiz);
  // The page's rows are indexed by letter from A as 0, so B is 1, C is 2 and F is 5; strings are
  // indexed from 0.
  EXPECT_TRUE(page.m_naturals[2]->isChecked());  // C
  EXPECT_TRUE(page.m_sharps[5]->isChecked());    // F#
  EXPECT_TRUE(page.m_flats[1]->isChecked());     // Bb
  EXPECT_FALSE(page.m_naturals[1]->isChecked());
  EXPECT_TRUE(page.m_strings[1]->isChecked());
  EXPECT_FALSE(page.m_strings[0]->isChecked());
  for (auto* row : {&page.m_naturals, &page.m_sharps, &page.m_flats})
    for (QPushButton* b : *row) b->setChecked(false);
  page.m_flats[1]->setChecked(true);  // only "Bb"
  page.m_strings[0]->setChecked(true);
  page.m_findNote->setChecked(true);
  page.m_fret->setValue(20);
  // Apply writes the strings in ascending order, whatever the order of checking: 1 added to 26
  // gives 126.
  ASSERT_TRUE(page.Apply());
  EXPECT_EQ(Get("Notes"), CVariant::Str("B-,"));
  EXPECT_EQ(Get("Strings"), CVariant::Str("126"));
  EXPECT_EQ(Get("Mode"), CVariant::I2(1));
  EXPECT_EQ(Get("FretStart"), CVariant::I2(20));
}
