/*
 * Opens the note properties sheet on a chosen page, works its controls from a modal hook and
 * checks what reached the note. The fixture holds a single note for the whole test, so successive
 * runs build on each other's results. OK writes the pages that were opened or changed, Cancel
 * writes nothing, and several tests check that values on the other pages survive. Bend and slide
 * curves are drawn with mouse positions and read back from the note as points.
 */
#include <QComboBox>

#include "dialog_fixture.h"
#include "dialogs/edit_dialogs.h"
#include "dialogs/grace_note_properties.h"
#include "model/note.h"
#include "model/symbols/bend_symbol.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/dialog_controls.h"

namespace {
using Info = CNoteInfoPage;

class NoteSheetTest : public DialogTest {
protected:
  // The sheet lives for this call alone, and the hook refers to it and to play; a later modal call
  // must set its own hook first. The hook passes on the typed sheet so that tests can reach its
  // pages directly.
  int Run(int page, std::function<void(CGraceNoteProperties&)> play) {
    CGraceNoteProperties sheet(nullptr, static_cast<UINT>(page));
    sheet.SetNote(&note);
    CPropertySheet::s_modalHook = [&](CPropertySheet&) { play(sheet); };
    return sheet.DoModal();
  }
  // The cast fails if the id is not a spin control. The tests use 1024 for the velocity, 1023 for
  // the time offset and 1021 for the MIDI note.
  static void Arrow(CDialog& d, UINT arrows, bool up) { dynamic_cast<CSpinButtonCtrl*>(d.GetDlgItem(arrows))->Click(up); }
  CNote2 note;
};

TEST_F(NoteSheetTest, ArrowsStepFromTheShownValueWithinTheirRanges) {
  note.SetVelocity(127);
  note.SetTimeOffset(-127);
  note.SetMidiNoteRaw(60);
  Run(2, [&](CGraceNoteProperties& s) {
    Arrow(s.m_info, 1024, true);
    EXPECT_EQ(Text(s.m_info, Info::IDC_VELOCITY), "127");
    Arrow(s.m_info, 1024, false);
    EXPECT_EQ(Text(s.m_info, Info::IDC_VELOCITY), "126");
    Type(s.m_info, Info::IDC_VELOCITY, "50");
    // The typed 50 does not move the arrow's own position, which is still 126, so the next step
    // down shows 125 and not 49.
    Arrow(s.m_info, 1024, false);
    EXPECT_EQ(Text(s.m_info, Info::IDC_VELOCITY), "125");
    // The offset is already at its lowest, -127, and must stay there.
    Arrow(s.m_info, 1023, false);
    EXPECT_EQ(Text(s.m_info, Info::IDC_OFFSET), "-127");
    Arrow(s.m_info, 1021, true);
    s.PressButton(IDOK);
  });
  EXPECT_EQ(note.GetVelocity(), 125);
  EXPECT_EQ(note.GetMidiNote(), 61);
}

TEST_F(NoteSheetTest, TypedValuesOutsideTheFieldsAreRefused) {
  struct Case {
    UINT id;
    const char* text;
    const char* message;
  };
  for (const Case& c : {Case{Info::IDC_MIDI, "200", "Please enter an integer between 0 and 127."},
                        Case{Info::IDC_OFFSET, "200", "Please enter an integer between -127 and 127."},
                        Case{Info::IDC_VELOCITY, "loud", "Please enter an integer."},
                        Case{Info::IDC_LENGTH, "40000", "Please enter an integer between 0 and 32000."}}) {
    boxes.shown.clear();
    // Taken before the sheet opens, so the comparison below notices a refused value that reached
    // the note all the same.
    CNote2 before = note;
    Run(2, [&](CGraceNoteProperties& s) {
      Type(s.m_info, c.id, c.text);
      s.PressButton(IDOK);
      ASSERT_EQ(boxes.shown.size(), 1u) << c.text;
      EXPECT_EQ(boxes.shown[0].text, c.message);
      // The refused OK leaves the sheet open, so it has to be closed with Cancel.
      s.PressButton(IDCANCEL);
    });
    EXPECT_EQ(note.GetMidiNote(), before.GetMidiNote());
    EXPECT_EQ(note.GetTimeOffset(), before.GetTimeOffset());
  }
  Run(2, [&](CGraceNoteProperties& s) {
    Type(s.m_info, Info::IDC_LENGTH, "1920");
    s.PressButton(IDOK);
  });
  EXPECT_EQ(note.GetDuration(), 1920);
}

TEST_F(NoteSheetTest, ListsAndFingerings) {
  // The unnamed fingering is the one shown in the left mark field, "Right" the one in the right
  // mark field.
  note.GetFingering("").SetMark('+');
  note.GetFingering("").SetState(2);
  note.GetFingering("Right").SetMark('i');
  note.GetFingering("Right").SetState(1);
  note.SetInstrument(30);
  note.SetColor(RGB(200, 0, 0));
  Run(2, [&](CGraceNoteProperties& s) {
    auto* alternate = qobject_cast<QComboBox*>(s.m_info.GetDlgItem(Info::IDC_ALTERNATE));
    EXPECT_EQ(alternate->currentText(), "None");
    EXPECT_EQ(Text(s.m_info, Info::IDC_LEFT_MARK), "+");
    alternate->setCurrentIndex(alternate->findText("62"));
    Type(s.m_info, Info::IDC_RIGHT_MARK, "");
    s.PressButton(IDOK);
  });
  // The instrument and the colour were not touched in this run and must come through OK unchanged.
  EXPECT_EQ(note.GetAlternateMidiNote(), 63);
  EXPECT_EQ(note.GetInstrument(), 30);
  EXPECT_EQ(note.GetColor(), RGB(200, 0, 0));
  // The unedited stroke keeps its character and show state; the cleared mark has none.
  EXPECT_EQ(note.GetFingering("").GetMark(), '+');
  EXPECT_EQ(note.GetFingering("").GetShowState(), 2);
  EXPECT_EQ(note.GetFingering("Right").GetMark(), 0);
  Run(2, [&](CGraceNoteProperties& s) {
    s.m_info.PressButton(Info::IDC_SHOW_LEFT);
    qobject_cast<QComboBox*>(s.m_info.GetDlgItem(Info::IDC_INSTRUMENT))->setCurrentIndex(0);
    CommonDialogHooks::s_chooseColor = [](COLORREF& c) {
      c = RGB(0, 0, 255);
      return true;
    };
    s.m_info.PressButton(Info::IDC_COLOR);
    s.PressButton(IDOK);
  });
  // The button turned the left mark off, taking the show state from 2 to 0.
  EXPECT_EQ(note.GetFingering("").GetShowState(), 0);
  EXPECT_EQ(note.GetInstrument(), 0);
  EXPECT_EQ(note.GetColor(), RGB(0, 0, 255));
}

TEST_F(NoteSheetTest, BendAndSlidePagesWriteOnlyWhenApplied) {
  note.SetDuration(120);
  note.SetTimeOffset(10);
  // The second point lies at tick 200, past the note's 120 ticks, so the page drops it on loading.
  const BendPoint past[] = {{0, 64, 0}, {0, 90, 200}};
  note.GetBendCurve().SetPoints(2, past);
  // Opened from a bend mark, OK writes the bend but leaves the information alone.
  note.SetVelocity(90);
  Run(0, [&](CGraceNoteProperties& s) {
    // The curve starts 14 pixels from the left with 2 pixels to a tick, so 20 pixels in is tick 10
    // and 40 pixels in is tick 20.
    s.m_bend.Press(QPoint(14 + 20, 202 - 116));  // tick 10, value 79
    s.m_bend.Drag(QPoint(14 + 40, 202 - 116));
    s.m_bend.Release();
    EXPECT_TRUE(s.IsApplyEnabled());
    s.PressButton(IDOK);
  });
  // Ticks 10 to 20 hold 79 and tick 21 is the first one untouched, so the curve goes back to 64
  // there.
  EXPECT_EQ(note.GetBendCurve().GetPoints(), (std::vector<BendPoint>{{0, 64, 0}, {0, 79, 10}, {0, 64, 21}}));
  EXPECT_EQ(note.GetVelocity(), 90);
  // Clear and Cancel change nothing; Clear and OK leave the flat bend.
  Run(0, [&](CGraceNoteProperties& s) {
    s.m_bend.PressButton(CBendPropertyPage::IDC_CLEAR);
    s.PressButton(IDCANCEL);
  });
  // The three points of the first run are still there, as Cancel discarded the cleared table.
  EXPECT_EQ(note.GetBendCurve().GetCount(), 3);
  Run(1, [&](CGraceNoteProperties& s) {
    CSlideCurveWnd* w = s.m_slide.GetCurveWnd();
    // The points start at the note's offset of 10 and end at 10 + 120 = 130.
    EXPECT_EQ(w->GetPoints().GetPoints(), (std::vector<CPoint>{{10, 6400}, {130, 6400}}));
    // A double click between the two points adds one there, snapped.
    w->DoubleClick(w->ToClient(CPoint(70, 9000)));
    w->Release();
    EXPECT_TRUE(s.IsApplyEnabled());
    s.PressButton(IDOK);
  });
  // 9000 snaps to 9600 and is stored as 96; the end point at 130 is left out.
  EXPECT_EQ(note.GetSlideCurve().GetPoints(), (std::vector<BendPoint>{{0, 64, 10}, {0, 96, 70}}));
}

TEST_F(NoteSheetTest, BendPageUpOnlyAndScrolling) {
  note.SetDuration(300);
  Run(0, [&](CGraceNoteProperties& s) {
    CBendPropertyPage& b = s.m_bend;
    EXPECT_FALSE(b.GetDlgItem(CBendPropertyPage::IDC_EXTEND_UP)->isEnabled());
    b.PressButton(CBendPropertyPage::IDC_UP_ONLY);
    // x = 14 is tick 0, and the press is near the bottom, where the up-only mode holds the value
    // at 63.
    b.Press(QPoint(14, 190));
    b.Release();
    EXPECT_EQ(b.GetTable().GetValue(0), 63);
    // Five scrolls stop at 100, the furthest position for 300 ticks, and the step back of -1 then
    // moves 30 ticks.
    for (int i = 0; i < 5; ++i) b.Scroll(2);
    EXPECT_EQ(b.GetScrollPos(), 100);
    b.Scroll(-1);
    EXPECT_EQ(b.GetScrollPos(), 70);
    s.PressButton(IDCANCEL);
  });
  EXPECT_FALSE(note.GetBendCurve().HasPoints());
}

TEST_F(NoteSheetTest, BendMarkOpensTheSheetOnItsBendPage) {
  // Connects symbols to the dialogs; the hooks must be installed before EditProperties is called
  // on the mark.
  EditDialogs::InstallHooks();
  // The note takes ownership of the symbol, and the returned pointer is valid as long as the note
  // keeps it.
  CQVXSymbol* mark = note.AddSymbol(std::make_unique<CQVXBendSymbol>());
  // Stays -1 if no sheet opens, so the check on the page also proves that the hook ran.
  int shown = -1;
  CPropertySheet::s_modalHook = [&](CPropertySheet& s) {
    shown = s.GetActiveIndex();
    // A page that was not opened has no controls to read, so OK must not write it, and the
    // velocity of 77 stays.
    EXPECT_FALSE(s.GetPage(CGraceNoteProperties::kInfoPage)->IsCreated());
    s.PressButton(IDOK);
  };
  note.SetVelocity(77);
  mark->EditProperties(0, 0, nullptr);
  EXPECT_EQ(shown, CGraceNoteProperties::kBendPage);
  EXPECT_EQ(note.GetVelocity(), 77);
}
}  // namespace
