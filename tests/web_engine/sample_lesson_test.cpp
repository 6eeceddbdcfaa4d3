// The sample lesson's control pages in the real engine, with the real control module,
// driven as a pupil would through the pages' own buttons, scripts and events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>

#include "platform/com/com_library.h"
#include "platform/midi/capture_driver.h"
#include "platform/web/web_browser.h"
#include "tests/web_engine/page_script_support.h"

namespace {

class SampleLessonTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    stageDir = new QTemporaryDir();
    qputenv("QVX20_CLASS_STORE", stageDir->filePath("classes.ini").toUtf8());
    // The module registers itself, as qvxregsvr does.
    std::string error;
    auto module = CComLibrary::Load(QVX_TOOLS_MODULE, &error);
    ASSERT_TRUE(module) << error;
    ASSERT_EQ(module->RegisterServer(), S_OK);
    QString stage = stageDir->filePath("stage");
    ASSERT_EQ(QProcess::execute("cp", {"-r", QStringLiteral(QVX_TEST_DATA_DIR "/../../res/lessons/getting_started"), stage}), 0);
    QProcess p;
    p.setWorkingDirectory(stage);
    p.start(QStandardPaths::findExecutable("chmcmd"), {"--no-html-scan", "lesson.hhp"});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_TRUE(QFile::exists(stage + "/lesson.chm"));
  }
  static void TearDownTestSuite() {
    delete stageDir;
    stageDir = nullptr;
  }
  void SetUp() override {
    // Sounds go to a capture device: one for the whole program, since the module keeps the
    // driver it was given when it was first opened.
    SetMidiDriver(capture);
    capture->Clear();
    browser.resize(800, 600);
    browser.show();
    ASSERT_TRUE(browser.Create());
    browser.GetControl()->onLoadFinished = [this](bool ok) {
      loaded = ok;
      if (waiting) waiting->quit();
    };
  }
  void TearDown() override { SetMidiDriver(nullptr); }

  QWebEngineView* View() { return qobject_cast<QWebEngineView*>(browser.GetControl()->Widget()); }
  bool Load(const QString& topic) {
    loaded = false;
    QEventLoop loop;
    waiting = &loop;
    browser.Navigate("mk:@MSITStore:" + stageDir->filePath("stage/lesson.chm") + "::/" + topic);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    waiting = nullptr;
    return loaded;
  }
  QVariant Run(const QString& script) { return RunPageScript(View()->page(), script); }
  bool WaitFor(const std::function<bool()>& condition) { return WaitUntil(condition, 5000, 25); }
  // A left click at (x, y) of the element, as the mouse gives it to the page.
  void Click(const QString& id, int x, int y) {
    Run(QString("(function () { var c = document.getElementById('%1'); var r = c.getBoundingClientRect();"
                "var at = { clientX: r.left + %2, clientY: r.top + %3, bubbles: true, button: 0, buttons: 1, detail: 1 };"
                "c.dispatchEvent(new MouseEvent('mousedown', at)); at.buttons = 0;"
                "c.dispatchEvent(new MouseEvent('mouseup', at)); })()")
            .arg(id)
            .arg(x)
            .arg(y));
  }

  static QTemporaryDir* stageDir;
  static inline std::shared_ptr<CCaptureMidiDriver> capture = std::make_shared<CCaptureMidiDriver>();
  CWebBrowser browser;
  bool loaded = false;
  QEventLoop* waiting = nullptr;
};
QTemporaryDir* SampleLessonTest::stageDir = nullptr;

// The x of a fret's middle on a board shown from fret 0 at left.
int FretMiddle(int fret, int left) {
  static const int kFretX[] = {36, 79, 120, 160, 198, 235, 271, 305, 338, 370, 401, 431, 460};
  return left + (fret == 0 ? 18 : (kFretX[fret - 1] + kFretX[fret]) / 2);
}
}  // namespace

TEST_F(SampleLessonTest, ScaleFretboardPageDrawsCMajorAndNamesPressedNotes) {
  ASSERT_TRUE(Load("html/scale_fretboard.htm"));
  EXPECT_EQ(Run("scale.tagName").toString(), "CANVAS");
  EXPECT_EQ(Run("scale.ScaleCount()").toInt(), 31);
  Run("document.getElementById('showC').click()");
  // C major between frets 0 and 12 on the high E string: the tonic at 8, no F sharp at 2.
  EXPECT_TRUE(Run("scale.NoteSelected(0, 8)").toBool());
  EXPECT_FALSE(Run("scale.NoteSelected(0, 2)").toBool());
  EXPECT_FALSE(Run("scale.NoteSelected(0, 13)").toBool());
  // The tonic marker is red on the canvas (board at x 1, y 3; string 0 at y 11).
  EXPECT_TRUE(Run(QString("(function () { var d = scale.getContext('2d').getImageData(%1, 11, 1, 1).data;"
                          "return d[0] > 200 && d[1] < 80 && d[2] < 80; })()")
                      .arg(FretMiddle(8, 1) - 6))
                  .toBool());
  // A press on string 0 at fret 1 names F, sounds it and releases it.
  capture->Clear();
  Click("scale", FretMiddle(1, 1), 11);
  EXPECT_EQ(Run("document.getElementById('pressed').textContent").toString(),
            "You played F (MIDI note 65). String 1, fret 1.");
  EXPECT_TRUE(WaitFor([&] { return capture->Messages().size() >= 2; }));
  EXPECT_EQ(capture->Messages()[0], 0x644190u);
}

namespace {
// The middle of a cell of the interactive fretboard at Size 4 (1440 units = 150 pixels), Fret 0.
QPoint BoardCell(int string, int fret) { return QPoint(560 * fret * 150 / 1440 + 2, (140 + 280 * string) * 150 / 1440); }
}  // namespace

TEST_F(SampleLessonTest, InteractiveFretboardPageChecksMarkedNotesAndPlaysThemLit) {
  ASSERT_TRUE(Load("html/interactive_fretboard.htm"));
  EXPECT_EQ(Run("board.RootNote + ' ' + board.ScaleType + ' ' + board.Size + ' ' + board.FretCount").toString(),
            "G 1 4 7");
  EXPECT_EQ(Run("board.style.cursor").toString(), "pointer");  // the control's hand
  // Three notes of G major on the low strings, and an F on the top string.
  for (QPoint p : {BoardCell(5, 3), BoardCell(4, 2), BoardCell(3, 0), BoardCell(0, 1)}) Click("board", p.x(), p.y());
  EXPECT_EQ(Run("document.getElementById('last').textContent").toString(), "Last click: string 1, fret 1.");
  Run("document.getElementById('check').click()");
  EXPECT_EQ(Run("document.getElementById('result').textContent").toString(), "1 note is not in G major: it is red now.");
  // The wrong note is red on the canvas, a right one black.
  auto pixel = [&](QPoint p) {
    return Run(QString("Array.from(board.getContext('2d').getImageData(%1, %2, 1, 1).data).slice(0, 3).join(',')")
                   .arg(p.x() - 2 + (p.x() > 10 ? 0 : 8))
                   .arg(p.y()))
        .toString();
  };
  EXPECT_EQ(pixel(BoardCell(0, 1)), "255,0,0");
  EXPECT_EQ(pixel(BoardCell(5, 3)), "0,0,0");
  // Taking the F away leaves nothing wrong.
  Click("board", BoardCell(0, 1).x(), BoardCell(0, 1).y());
  Run("document.getElementById('check').click()");
  EXPECT_EQ(Run("document.getElementById('result').textContent").toString(),
            "Well done: every note you marked is in G major.");
  // Play: after the count-in the lowest note sounds and is lit red, pushed by the control.
  capture->Clear();
  Run("document.getElementById('play').click()");
  EXPECT_TRUE(WaitFor([&] { return pixel(BoardCell(5, 3)) == "255,0,0"; }));
  bool sounded = false;
  for (DWORD m : capture->Messages()) sounded |= m == 0x642B90u;  // G, MIDI 43, on
  EXPECT_TRUE(sounded);
  Run("board.PlayScale(0)");  // a second call stops the playback
  EXPECT_TRUE(WaitFor([&] { return pixel(BoardCell(5, 3)) == "0,0,0"; }));
}

TEST_F(SampleLessonTest, FretboardQuizPageAsksAndJudgesThreeQuestions) {
  ASSERT_TRUE(Load("html/fretboard_quiz.htm"));
  EXPECT_EQ(Run("quiz.Notes").toString(), "C,D,E,F,G,A,B,F+,B-");
  EXPECT_EQ(Run("quiz.ShowAccidentalBtns").toBool(), true);
  // Find the note, one question only: G on the low E string, at fret 3.
  Run("document.getElementById('findNote').click(); quiz.Speed = 400; quiz.Strings = '6'; quiz.Notes = 'G';");
  EXPECT_EQ(Run("quiz.Mode + ' ' + quiz.Speed + ' ' + quiz.Strings").toString(), "1 400 6");
  Run("document.getElementById('start').click()");
  // The board sits at (2, 2) in the control; string s is 16 pixels below the one above it.
  auto cell = [](int string, int fret) {
    static const int kFretX[] = {36, 79, 120, 160, 198, 235, 271};
    // Above the middle, clear of the red line a question draws along its string.
    return QPoint(2 + (kFretX[fret - 1] + kFretX[fret]) / 2, 2 + 16 * string + 6);
  };
  auto pixel = [&](QPoint p) {
    return Run(QString("(function () { var d = quiz.getContext('2d').getImageData(%1, %2, 1, 1).data;"
                       "return d[0] > 200 && d[1] < 80 && d[2] < 80 ? 'red' : d[0] > 200 && d[1] > 200 && d[2] < 80 ? 'yellow' : 'other ' + Array.from(d).join(','); })()")
                   .arg(p.x() - 7)
                   .arg(p.y()))
        .toString();
  };
  // Right (on another string), wrong, right: the answers show yellow, red, yellow.
  std::vector<std::pair<QPoint, QString>> answers = {{cell(2, 3), "yellow"}, {cell(5, 5), "red"}, {cell(0, 3), "yellow"}};
  for (auto [at, colour] : answers) {
    Click("quiz", at.x(), at.y());
    QPoint shown = colour == "red" ? cell(5, 5) : cell(5, 3);
    EXPECT_EQ(pixel(shown), colour);
    // The board is cleared, then the next question marks its string again.
    EXPECT_TRUE(WaitFor([&] { return pixel(shown) != colour; }));
    EXPECT_TRUE(WaitFor([&] { return pixel(QPoint(60, 2 + 16 * 5 + 11)) == "red"; }));
  }
  Run("document.getElementById('stop').click()");
}

namespace {
// A key typed on the element, as the keyboard gives it to the page.
QString TypeKey(const QString& id, int keyCode, const QString& key) {
  return QString("(function () { var c = document.getElementById('%1');"
                 "var k = { key: '%3', keyCode: %2, which: %2, bubbles: true, cancelable: true };"
                 "c.dispatchEvent(new KeyboardEvent('keydown', k)); c.dispatchEvent(new KeyboardEvent('keyup', k)); })()")
      .arg(id)
      .arg(keyCode)
      .arg(key);
}
}  // namespace

TEST_F(SampleLessonTest, ScaleStepPageTakesOneWrongAndOneRightAnswer) {
  ASSERT_TRUE(Load("html/scale_steps.htm"));
  EXPECT_EQ(Run("steps.tagName").toString(), "CANVAS");
  EXPECT_EQ(Run("steps.RootNote").toString(), "G");
  EXPECT_EQ(Run("steps.Check()").toInt(), 2);  // G shows in the first box
  // Wrong: C in the second box, Tab, D in the third; the check mark is at x 120-135.
  Click("steps", 60, 13);
  Run(TypeKey("steps", 67, "c"));
  Run(TypeKey("steps", 9, "Tab"));
  Run(TypeKey("steps", 68, "d"));
  Click("steps", 127, 13);
  EXPECT_EQ(Run("document.getElementById('answer').textContent").toString(), "Not yet: look at the steps again.");
  EXPECT_EQ(Run("steps.Check()").toInt(), 1);
  // Right: B in place of C, once the red label over the boxes has gone (after a second);
  // the chord sounds from G below middle C.
  QEventLoop pause;
  QTimer::singleShot(1100, &pause, &QEventLoop::quit);
  pause.exec();
  capture->Clear();
  Click("steps", 60, 13);
  Run(TypeKey("steps", 35, "End"));
  Run(TypeKey("steps", 8, "Backspace"));
  Run(TypeKey("steps", 66, "B"));
  Click("steps", 127, 13);
  EXPECT_EQ(Run("document.getElementById('answer').textContent").toString(), "Right! Chords named so far: 1");
  EXPECT_TRUE(WaitFor([&] { return capture->Messages().size() >= 4; }));
  std::vector<DWORD> expected = {0x1BC0, 0x643790};  // the instrument, then G (55)
  const std::vector<DWORD> sent = capture->Messages();
  EXPECT_EQ(std::vector<DWORD>(sent.begin(), sent.begin() + 2), expected);
  // A flat root from the page's list spells the steps over the flat.
  Run("document.getElementById('root').value = 'Bb'; document.getElementById('chord').value = '1,-3,5'; newChord();");
  EXPECT_EQ(Run("steps.RootNote").toString(), "B-");
  EXPECT_EQ(Run("steps.Check()").toInt(), 2);
}

TEST_F(SampleLessonTest, RhythmPagePlaysAChosenFileAfterACountInAndMarksTheTaps) {
  ASSERT_TRUE(Load("html/rhythm.htm"));
  EXPECT_EQ(Run("player.tagName").toString(), "CANVAS");
  // The page's button asks for a file; the student picks the lesson's own.
  const QString file = QStringLiteral(QVX_TEST_DATA_DIR "/../../res/lessons/rhythm_exercise.mid");
  QTimer picker;
  QObject::connect(&picker, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      if (!dialog || !dialog->isVisible()) continue;
      picker.stop();
      // As the student types the path and presses Enter.
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_TRUE(name);
      name->setText(file);
      QMetaObject::invokeMethod(dialog, "accept");
      return;
    }
  });
  picker.start(50);
  Run("chooseFile()");
  EXPECT_EQ(Run("player.Filename").toString(), "");
  // Play, the third button of the toolbar.
  capture->Clear();
  Click("player", 65, 13);
  // Four count-in clicks on the percussion channel, then the beat clicks on channel 11.
  EXPECT_TRUE(WaitFor([&] {
    for (DWORD m : capture->Messages())
      if ((m & 0xFF) == 0x9A) return true;
    return false;
  }));
  std::vector<DWORD> countIn;
  for (DWORD m : capture->Messages())
    if ((m & 0xFF) == 0x99 && (m >> 16)) countIn.push_back(m);
  EXPECT_EQ(countIn, (std::vector<DWORD>{0x7F2599, 0x642599, 0x642599, 0x642599}));
  // A tap on "Click Here", under the staves in the middle, shows as a red mark over them.
  auto red = [&] {
    return Run("(function () { var d = player.getContext('2d').getImageData(0, 40, 600, 120).data;"
               "for (var i = 0; i < d.length; i += 4) if (d[i] > 180 && d[i + 1] < 60 && d[i + 2] < 60) return true;"
               "return false; })()")
        .toBool();
  };
  EXPECT_FALSE(red());
  Click("player", 300, 197);
  EXPECT_TRUE(WaitFor(red));
  Click("player", 41, 13);  // Stop
}
