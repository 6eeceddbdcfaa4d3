/*
 * Runs the chord editor, chord name and library info dialogs modally with a hook in place of the
 * user, and checks what OK stores and Cancel leaves alone. The editor works on a copy of the
 * chord, which the tests inspect while it is open, and the chord itself is read after DoModal. The
 * fretboard widget is also tested by itself. The last tests go through the library grid, whose
 * commands open these same dialogs.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "dialogs/chord_edit_dlg.h"
#include "dialogs/chord_library_wnd.h"
#include "dialogs/chord_name_dlg.h"
#include "dialogs/library_info_dlg.h"
#include "model/symbols/chord_text.h"
#include "platform/ui/resources.h"
#include "widgets/chord_fret_wnd.h"

namespace {
class ChordDialogs : public ::testing::Test {
protected:
  void SetUp() override {
    // The dialog templates stay loaded in a shared object, so the folder is read just once, by
    // whichever test comes first.
    if (!CResources::Get().GetDialog(CChordEditDlg::IDD)) CResources::Get().LoadFolder(":/res/ui");
  }
  // The hook is static and would otherwise act on the dialogs of later tests.
  void TearDown() override { CDialog::s_modalHook = nullptr; }

  // Runs the edit dialog on the chord, playing the user, and returns its result.
  int Edit(CQVXChord& chord, std::function<void(CChordEditDlg&)> play, bool showStyle = true) {
    CChordEditDlg dlg;
    dlg.SetTuning(CQVXTuning());
    dlg.SetChord(&chord);
    dlg.ShowFingeringStyle(showStyle);
    // The cast relies on the editor being the one dialog opened during this call. The captured
    // references last as long as DoModal.
    CDialog::s_modalHook = [&](CDialog& d) { play(static_cast<CChordEditDlg&>(d)); };
    return dlg.DoModal();
  }
};

// Open E in standard tuning, fingering style 2.
void MakeOpenE(CQVXChord& c) {
  c.SetName("E");
  // String 0 is the highest. Against the open notes 64, 59, 55, 50, 45 and 40 this is frets 0, 0,
  // 1, 2, 2 and 0.
  const std::uint8_t notes[] = {64, 59, 56, 52, 47, 40};
  for (int i = 0; i < 6; ++i) c.SetString(i, {notes[i], 0, 0, 0});
  c.SetBaseFret(1);
  c.SetStyle(2);
}
// A chord built afresh for comparison, so that a change to the edited one cannot slip into the
// expected value.
std::vector<ChordString> OpenEStrings() {
  CQVXChord c;
  MakeOpenE(c);
  return c.GetStrings();
}
}  // namespace

TEST_F(ChordDialogs, FretboardPressRules) {
  CQVXChord chord;
  MakeOpenE(chord);
  // string, fret, note after, spelling after
  const struct {
    int string, fret;
    std::uint8_t note;
    int spelling;
  } presses[] = {
      {0, 0, 0, 0},    // the open string that sounds: not played
      {0, 0, 64, 0},   // again: the open note
      {2, 1, 56, 1},   // the note it sounds: next spelling
      {2, 1, 56, 2},   //
      {2, 1, 56, 3},   //
      {2, 1, 56, 0},   // round again
      {2, 2, 57, 0},   // another note, spelling kept
      {5, 3, 43, 0},   // low string to G
  };
  Edit(chord, [&](CChordEditDlg& d) {
    // The presses build on each other: what a press does depends on the note the string has at
    // that moment, so the order of the table matters. Fret 2 on string 2 gives 55 + 2 = 57.
    for (const auto& p : presses) {
      d.OnFretboardPress(p.string, p.fret, false);
      const ChordString& s = d.GetWorkingChord().GetStrings()[static_cast<std::size_t>(p.string)];
      EXPECT_EQ(s.note, p.note) << p.string << "/" << p.fret;
      EXPECT_EQ(s.spelling, p.spelling) << p.string << "/" << p.fret;
    }
    // With the left button this would set 59 + 5 = 64.
    d.OnFretboardPress(1, 5, true);  // the right button changes nothing
    EXPECT_EQ(d.GetWorkingChord().GetStrings()[1].note, 59);
    d.PressButton(IDCANCEL);
  });
  // Cancel drops the working copy with all the presses above.
  EXPECT_EQ(chord.GetStrings(), OpenEStrings());
}

// A base fret of 1 is displayed as 0, and higher ones as they are. Scrolling stops at 0 and 24,
// and OK stores at least 1, so a stored 0 comes back as 1.
TEST_F(ChordDialogs, BaseFretShownFromZeroAndStoredFromOne) {
  const struct {
    int stored, shown;
    std::vector<int> steps;
    int after;
  } cases[] = {
      {1, 0, {}, 1}, {0, 0, {}, 1}, {5, 5, {-1}, 4}, {1, 0, {-1, -1}, 1}, {23, 23, {1, 1, 1}, 24}, {3, 3, {0}, 3},
  };
  for (const auto& c : cases) {
    CQVXChord chord;
  MakeOpenE(chord);
    chord.SetBaseFret(static_cast<std::uint8_t>(c.stored));
    const int result = Edit(chord, [&](CChordEditDlg& d) {
      EXPECT_EQ(d.GetBaseFretValue(), c.shown);
      EXPECT_EQ(static_cast<QLabel*>(d.GetDlgItem(CChordEditDlg::IDC_BASE_FRET_TEXT))->text().toInt(), c.shown);
      // Steps are relative: from 23, three steps up stop at 24 and do not reach 26.
      for (int s : c.steps) d.OnBaseFretScroll(s);
      d.OnTranspose(1);  // never moves the base fret
      d.PressButton(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(chord.GetBaseFret(), c.after) << c.stored;
  }
}

TEST_F(ChordDialogs, TransposeKeepsNotesInRange) {
  CQVXChord chord;
  MakeOpenE(chord);
  // Note 1 is the lowest that can sound, since 0 marks a string that is not played.
  chord.SetString(5, {1, 0, 0, 0});
  chord.SetString(4, {0, 0, 0, 0});
  Edit(chord, [](CChordEditDlg& d) {
    // The move is refused as a whole. Shifting the other strings alone would change the chord's
    // shape.
    d.OnTranspose(-1);  // string 5 would reach 0, "not played": nothing moves
    EXPECT_EQ(d.GetWorkingChord().GetStrings()[0].note, 64);
    d.OnTranspose(1);
    EXPECT_EQ(d.GetWorkingChord().GetStrings()[0].note, 65);
    // The silent string stays at 0; adding 1 would turn it into a sounding note.
    EXPECT_EQ(d.GetWorkingChord().GetStrings()[4].note, 0);
    d.PressButton(IDOK);
  });
  // The refused step left 1 and the accepted one made it 2.
  EXPECT_EQ(chord.GetStrings()[5].note, 2);
}

TEST_F(ChordDialogs, AcceptTakesNameFamilyAndStyleAndKeepsUnknownOnes) {
  CQVXChord chord;
  MakeOpenE(chord);
  ASSERT_EQ(Edit(chord, [](CChordEditDlg& d) {
              static_cast<QLineEdit*>(d.GetDlgItem(CChordEditDlg::IDC_NAME))->setText("Em");
              static_cast<QComboBox*>(d.GetDlgItem(CChordEditDlg::IDC_FAMILY))->setCurrentIndex(1);
              d.PressButton(IDOK);
            }),
            IDOK);
  EXPECT_EQ(chord.GetName(), "Em");
  EXPECT_EQ(chord.GetFamily(), 1);
  EXPECT_EQ(chord.GetStyle(), 2);
  // Values the lists do not have, and the style hidden for Edit: both stay.
  chord.SetFamily(9);
  chord.SetStyle(3);
  Edit(chord, [](CChordEditDlg& d) {
    EXPECT_TRUE(d.GetDlgItem(CChordEditDlg::IDC_STYLE)->isHidden());
    // Neither value can be shown, the family because its list has no entry 9, the style because
    // its control is hidden. OK must not replace them with whatever the controls hold.
    d.PressButton(IDOK);
  }, false);
  EXPECT_EQ(chord.GetFamily(), 9);
  EXPECT_EQ(chord.GetStyle(), 3);
}

TEST_F(ChordDialogs, FingersTypedOverThePressedString) {
  CQVXChord chord;
  MakeOpenE(chord);
  Edit(chord, [](CChordEditDlg& d) {
    CChordFretWnd* board = d.GetFretboard();
    // Fingers can be typed only in this display, which the end of the test checks by switching
    // back.
    d.SetDisplay(1);
    // Strings are rows 16 pixels high, so y = 2 * 16 + 8 is the middle of string 2. That string
    // then receives the typed fingers.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 2 * 16 + 8), QPointF(100, 40), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(board, &press);
    EXPECT_EQ(board->GetPressedString(), 2);
    EXPECT_TRUE(board->TypeFinger('3'));
    EXPECT_FALSE(board->TypeFinger('7'));
    EXPECT_EQ(d.GetWorkingChord().GetStrings()[2].finger, '3');
    // Typed characters count, not key codes: F5 is no "t"; "t" stores the thumb.
    auto key = [&](int k, const char* text, Qt::KeyboardModifiers m) {
      QKeyEvent e(QEvent::KeyPress, k, m, QString::fromLatin1(text));
      QApplication::sendEvent(board, &e);
      return d.GetWorkingChord().GetStrings()[2].finger;
    };
    // F5 carries no text, so the finger 3 typed before stays.
    EXPECT_EQ(key(Qt::Key_F5, "", Qt::NoModifier), '3');
    EXPECT_EQ(key(Qt::Key_T, "t", Qt::NoModifier), 'T');
    // A digit from the numeric keypad counts like one from the main row.
    EXPECT_EQ(key(Qt::Key_2, "2", Qt::KeypadModifier), '2');
    d.SetDisplay(0);
    EXPECT_FALSE(board->TypeFinger('2'));  // only while fingers are shown
    d.PressButton(IDOK);
  });
  EXPECT_EQ(chord.GetStrings()[2].finger, '2');
}

TEST_F(ChordDialogs, FretboardHitTest) {
  CChordFretWnd board;
  board.resize(400, 110);
  const struct {
    // Points outside the board are pulled to the nearest place: (2000, 200) gives string 5, fret
    // 24. When scrolled, x 0 lies on the first fret shown, here 5.
    int start, x, y, string, fret;
  } cases[] = {{0, 10, 5, 0, 0}, {0, 50, 20, 1, 1}, {0, 2000, 200, 5, 24}, {5, 0, 40, 2, 5}, {0, 36, 0, 0, 1}};
  for (const auto& c : cases) {
    board.SetStartFret(c.start);
    // Starting from -1, which is no valid result, shows up a HitTest that leaves an output unset.
    int string = -1, fret = -1;
    board.HitTest(string, fret, QPoint(c.x, c.y));
    EXPECT_EQ(string, c.string) << c.x;
    EXPECT_EQ(fret, c.fret) << c.x;
  }
  EXPECT_EQ(board.GetFretX()[2], 120);
  // Frets get closer together up the neck: fret 2 is at 120, and even steps of 60 would put fret
  // 24 at 1440.
  EXPECT_EQ(board.GetFretX()[24], 687);
}

TEST_F(ChordDialogs, NameRewritingKeepsTheCaret) {
  const struct {
    const char* typed;
    const char* shown;
  } cases[] = {{"Bb7", "B-7"}, {"F#m", "F+m"}, {"Bbb", "B--"}, {"A##", "A++"}, {"C", "C"}};
  // The first letter is the note and a b after it is a flat, so "Bbb" becomes "B--" and keeps its
  // B.
  for (const auto& c : cases) EXPECT_EQ(CChordNameDlg::RewriteAccidentals(c.typed), c.shown);
  CChordNameDlg dlg;
  CDialog::s_modalHook = [](CDialog& d) {
    auto* edit = static_cast<QLineEdit*>(d.GetDlgItem(CChordNameDlg::IDC_NAME));
    edit->setText("Ab");
    edit->setCursorPosition(1);
    edit->insert("#");  // typed in the middle
    EXPECT_EQ(edit->text(), "A+-");
    // The caret stays right behind the inserted sign. Replacing the text of a QLineEdit moves it
    // to the end, here 3, so it has to be put back after the rewriting.
    EXPECT_EQ(edit->cursorPosition(), 2);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&d, &enter);
  };
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_strName, "A+-");
}

TEST_F(ChordDialogs, EscapeInTheNameDialogKeepsTheName) {
  // Needed before EditProperties, so that the chord text in the model can open the name dialog.
  InstallChordDialogs();
  CQVXChordText text;
  text.SetText("G");
  CDialog::s_modalHook = [](CDialog& d) {
    static_cast<QLineEdit*>(d.GetDlgItem(CChordNameDlg::IDC_NAME))->setText("Gm7");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&d, &escape);
  };
  text.EditProperties(0, 0, nullptr);
  EXPECT_EQ(text.GetText(), "G");
  CDialog::s_modalHook = [](CDialog& d) {
    static_cast<QLineEdit*>(d.GetDlgItem(CChordNameDlg::IDC_NAME))->setText("Gb7");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&d, &enter);
  };
  // Enter stores the name as rewritten, with "b" turned into "-".
  text.EditProperties(0, 0, nullptr);
  EXPECT_EQ(text.GetText(), "G-7");
}

TEST_F(ChordDialogs, LibraryInfoTextsAndLimits) {
  CLibraryInfoDlg dlg;
  dlg.m_title = "T";
  dlg.m_creator = "C";
  // Line ends are \r\n in the stored text and \n inside the edit control. They are converted on
  // the way in and back again on OK.
  dlg.m_description = "line 1\r\nline 2";
  CDialog::s_modalHook = [](CDialog& d) {
    auto* title = static_cast<QLineEdit*>(d.GetDlgItem(CLibraryInfoDlg::IDC_TITLE));
    EXPECT_EQ(title->text(), "T");
    title->setText(QString(300, 'x'));
    EXPECT_EQ(title->text().size(), 255);
    auto* desc = qobject_cast<QPlainTextEdit*>(d.GetDlgItem(CLibraryInfoDlg::IDC_DESCRIPTION));
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->toPlainText(), "line 1\nline 2");
    // QPlainTextEdit has no length limit of its own, unlike QLineEdit, so the dialog has to cut
    // the text itself, also when it is set from code.
    desc->setPlainText(QString(300, 'y'));
    EXPECT_EQ(desc->toPlainText().size(), 255);
    desc->setPlainText("line 1\nline 2");
    d.PressButton(IDOK);
  };
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_title.size(), 255u);
  EXPECT_EQ(dlg.m_description, "line 1\r\nline 2");
}

TEST_F(ChordDialogs, CancelledNewAndEditChangeNothing) {
  CChordLibraryWnd grid;
  grid.resize(320, 300);
  auto c = std::make_unique<CQVXChord>();
  c->SetName("A");
  grid.Library().AddChord(std::move(c));
  // The grid shows the chords that the filter lets through, so it has to run after adding one;
  // only then is there a cell for the click to select.
  grid.ApplyFilter();
  grid.ClickAt(QPoint(5, 5));
  // The four commands below each open a dialog, and this one hook cancels them in turn.
  CDialog::s_modalHook = [](CDialog& d) {
    d.PressButton(IDCANCEL);
  };
  grid.OnNewChord();
  grid.OnEditChord();
  grid.OnCopyChord();
  grid.OnLibraryInfo();
  EXPECT_EQ(grid.Library().GetChordCount(), 1);
  EXPECT_FALSE(grid.IsModified());
  // Accepted: Copy adds one, Edit changes the selected chord.
  CDialog::s_modalHook = [](CDialog& d) {
    if (auto* name = qobject_cast<QLineEdit*>(d.GetDlgItem(CChordEditDlg::IDC_NAME))) name->setText("A7");
    d.PressButton(IDOK);
  };
  grid.OnCopyChord();
  EXPECT_EQ(grid.Library().GetChordCount(), 2);
  // The name A7 went to the copy, so the original is still called A.
  EXPECT_EQ(grid.Library().GetChord(0)->GetName(), "A");
  EXPECT_TRUE(grid.IsModified());
  grid.OnEditChord();
  EXPECT_EQ(grid.GetSelectedChord()->GetName(), "A7");
}

TEST_F(ChordDialogs, LibraryChordsAreEditedInTheLibraryTuning) {
  CChordLibraryWnd grid;
  grid.resize(320, 300);
  grid.Library().m_tuning.SetStringNote(5, 38);  // drop D
  grid.Library().AddChord(std::make_unique<CQVXChord>());
  grid.ApplyFilter();
  grid.ClickAt(QPoint(5, 5));
  CDialog::s_modalHook = [](CDialog& d) {
    static_cast<CChordEditDlg&>(d).OnFretboardPress(5, 2, false);
    d.PressButton(IDOK);
  };
  grid.OnEditChord();
  // The library's tuning gives 38 + 2 = 40. In standard tuning the same press would store 42.
  EXPECT_EQ(grid.GetSelectedChord()->GetStrings()[5].note, 40);
}
