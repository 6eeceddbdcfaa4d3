/*
 * Runs the key signature, fret picker, loop, text input and tab import dialogs without a user, and
 * the colour palette as a bare widget. For a dialog, a modal hook is set first; it runs inside the
 * modal call, works the controls and presses a button, and the test then checks what the caller
 * got back. The palette gets mouse events sent straight to it. Hooks stay set until replaced or
 * until the fixture's teardown, so each modal call needs its own hook in place beforehand.
 */
#include <QApplication>
#include <QMouseEvent>
#include <fstream>

#include "dialog_fixture.h"
#include "dialogs/edit_dialogs.h"
#include "dialogs/key_signature_dlg.h"
#include "dialogs/small_dialogs.h"
#include "model/repeat.h"
#include "model/theory/key_signature.h"
#include "platform/ui/dialog_controls.h"
#include "widgets/color_palette.h"

namespace {
class KeyAndSmallDialogTest : public DialogTest {
protected:
  // Meant for one file per test: the name holds just the process id, so a second call would write
  // over the first file. The stream is a temporary, so the bytes are flushed and the file closed
  // before the path is returned.
  std::filesystem::path TempFile(const std::string& bytes) {
    auto path = std::filesystem::temp_directory_path() / ("qvx-import-" + std::to_string(::getpid()) + ".tab");
    std::ofstream(path, std::ios::binary) << bytes;
    files.push_back(path);
    return path;
  }
  // Owner rights are added back first because a test may have taken them away. Both steps expect
  // the file to exist still, since permissions throws when it is missing. The base teardown runs
  // last and resets the shared hooks and the profile.
  void TearDown() override {
    for (auto& f : files) {
      std::filesystem::permissions(f, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
      std::filesystem::remove(f);
    }
    DialogTest::TearDown();
  }
  std::vector<std::filesystem::path> files;
};

TEST_F(KeyAndSmallDialogTest, KeySignatureScrollsBetweenSevenSharpsAndSevenFlats) {
  CKeySignature key;
  key.SetKeyBySharps(-3, 0);
  CDialog::s_modalHook = [](CDialog& d) {
    auto& k = dynamic_cast<CKeySignatureDlg&>(d);
    // The scroll position is the number of sharps with its sign turned round, so -3 sharps is
    // position 3 and -7 to 7 sharps run from position 7 down to -7.
    EXPECT_EQ(k.m_pos, 3);
    EXPECT_EQ(Text(k, CKeySignatureDlg::IDC_NAME), k.m_key.GetName());
    k.Scroll(-1);
    EXPECT_EQ(k.m_key.GetSharps(), -2);
    EXPECT_EQ(k.m_key.GetMode(), 0);
    // Twenty steps of -2 would reach far past the end; the position stops at -7, which is 7
    // sharps.
    for (int i = 0; i < 20; ++i) k.Scroll(-2);
    EXPECT_EQ(k.m_key.GetSharps(), 7);
    k.Track(9);
    EXPECT_EQ(k.m_key.GetSharps(), -7);
    k.Scroll(1);
    EXPECT_EQ(k.m_pos, 7);
    // The preview draws the staff and signs on white.
    QImage preview = k.RenderPreview();
    int dark = 0;
    for (int y = 0; y < preview.height(); ++y)
      for (int x = 0; x < preview.width(); ++x) dark += qGray(preview.pixel(x, y)) < 128;
    EXPECT_GT(dark, 100);
    // Position -1 is one sharp, the value OK must hand back to the caller's key.
    k.Track(-1);
    k.PressButton(IDOK);
  };
  EXPECT_TRUE(EditDialogs::ChooseKeySignature(key));
  EXPECT_EQ(key.GetSharps(), 1);
  CDialog::s_modalHook = [](CDialog& d) {
    dynamic_cast<CKeySignatureDlg&>(d).Scroll(1);
    d.PressButton(IDCANCEL);
  };
  EXPECT_FALSE(EditDialogs::ChooseKeySignature(key));
  EXPECT_EQ(key.GetSharps(), 1);
}

TEST_F(KeyAndSmallDialogTest, FretPickerCellsAndResults) {
  struct Case {
    std::function<void(CFretPickerDlg&)> play;
    int fret;
  };
  // Cells are numbered along the rows, five to a row: cell 17 is column 2 of row 3, so its centre
  // lies two and a half cells across and three and a half down.
  auto cellCentre = [](CFretPickerDlg& f, int cell) {
    const int w = f.width() / 5, h = f.height() / 5;
    return QPoint((cell % 5) * w + w / 2, (cell / 5) * h + h / 2);
  };
  // The last cell moved over counts when the button is released. A release with no move before it,
  // a Cancel and a press outside all give -1.
  for (const Case& c : {Case{[&](CFretPickerDlg& f) {
                               f.Move(cellCentre(f, 3));
                               f.Move(cellCentre(f, 17));
                               f.ReleaseButton();
                             },
                             17},
                        Case{[](CFretPickerDlg& f) { f.ReleaseButton(); }, -1},
                        Case{[&](CFretPickerDlg& f) {
                               f.Move(cellCentre(f, 4));
                               f.PressButton(IDCANCEL);
                             },
                             -1},
                        Case{[&](CFretPickerDlg& f) {
                               f.Move(cellCentre(f, 24));
                               f.PressOutside();
                             },
                             -1}}) {
    CDialog::s_modalHook = [&](CDialog& d) { c.play(dynamic_cast<CFretPickerDlg&>(d)); };
    EXPECT_EQ(EditDialogs::PickFret(QPoint(100, 100)), c.fret);
  }
  CFretPickerDlg f;
  // 103 by 77 does not divide by 5, so 3 pixels on the right and 2 at the bottom belong to no
  // cell; x = 101 falls there and gives -1.
  f.setFixedSize(103, 77);
  EXPECT_EQ(f.CellAt(QPoint(20, 15)), 1 * 5 + 1);  // cells of 20 by 15
  EXPECT_EQ(f.CellAt(QPoint(101, 10)), -1);
  EXPECT_EQ(f.CellAt(QPoint(-1, 10)), -1);
}

TEST_F(KeyAndSmallDialogTest, LoopEditorKeepsTheLoopOnCancel) {
  CQVXRepeat loop;
  loop.SetTitle("Intro");
  loop.SetDescription("first");
  loop.SetStart(480);
  // Cancel has to come first: the second round expects to find "Intro" again, which holds only if
  // the cancelled edit was not stored.
  for (int answer : {IDCANCEL, IDOK}) {
    CDialog::s_modalHook = [&](CDialog& d) {
      EXPECT_EQ(Text(d, CLoopEditorDlg::IDC_TITLE), "Intro");
      Type(d, CLoopEditorDlg::IDC_TITLE, "Solo");
      Type(d, CLoopEditorDlg::IDC_DESCRIPTION, "two\r\nlines");
      d.PressButton(answer);
    };
    EXPECT_EQ(EditDialogs::EditLoop(loop), answer == IDOK);
    if (answer == IDCANCEL) EXPECT_EQ(loop.GetTitle(), "Intro");
  }
  EXPECT_EQ(loop.GetTitle(), "Solo");
  EXPECT_EQ(loop.GetDescription(), "two\r\nlines");
  // The dialog was not given the start to edit, so OK must leave it as it was.
  EXPECT_EQ(loop.GetStart(), 480);
}

TEST_F(KeyAndSmallDialogTest, InputAnswersAsTextAndNumber) {
  struct Case {
    const char* text;
    int value;
  };
  // Leading blanks and a sign are accepted and reading stops at the first character that is no
  // digit. Text without a number gives 0, and a number too large for an int stops at the highest
  // one.
  for (const Case& c : {Case{"12abc", 12}, Case{"", 0}, Case{"  -5", -5}, Case{"+7", 7}, Case{"abc", 0},
                        Case{"99999999999", 2147483647}})
    EXPECT_EQ(CInputDlg::ParseInt(c.text), c.value) << c.text;
  CDialog::s_modalHook = [](CDialog& d) {
    EXPECT_EQ(Text(d, CInputDlg::IDC_PROMPT), "Percent:");
    EXPECT_EQ(Text(d, CInputDlg::IDC_ANSWER), "50");
    Type(d, CInputDlg::IDC_ANSWER, "66");
    d.PressButton(IDOK);
  };
  EXPECT_EQ(EditDialogs::AskInput("Percent:", "50"), std::optional<CString>("66"));
  // Leaving without OK gives no value at all, which a caller can tell apart from an empty answer.
  CDialog::s_modalHook = [](CDialog& d) { d.reject(); };
  EXPECT_EQ(EditDialogs::AskInput("Percent:", "50"), std::nullopt);
}

TEST_F(KeyAndSmallDialogTest, TextImportReadsToTheFirstZeroByte) {
  // The length is given because the text holds a zero byte: 17 characters, the zero and "junk"
  // make 22. Without it the string would end at the zero and nothing would be left to cut off.
  const auto full = TempFile(std::string("e|--0--|\nB|--1--|\0junk", 22));
  CImportTabDialog d;
  CommonDialogHooks::s_openFile = [&](const QString& filter) {
    EXPECT_TRUE(filter.contains("*.tab"));
    return CString(full.string());
  };
  CDialog::s_modalHook = [&](CDialog& dlg) {
    dlg.PressButton(cmd::FileOpen);
    EXPECT_EQ(GetWindowText(dlg.GetDlgItem(CImportTabDialog::IDC_TEXT)), "e|--0--|\nB|--1--|");
    // A read-only file opens; an empty one empties the text; a missing one is reported.
    std::filesystem::permissions(full, std::filesystem::perms::owner_read);
    EXPECT_TRUE(d.ReadFile(full.string()));
    std::filesystem::resize_file(full, 0);
    std::filesystem::permissions(full, std::filesystem::perms::owner_all);
    EXPECT_TRUE(d.ReadFile(full.string()));
    EXPECT_EQ(GetWindowText(dlg.GetDlgItem(CImportTabDialog::IDC_TEXT)), "");
    d.m_text = "kept";
    // Passing false copies m_text into the control, so the checks below can tell whether a failed
    // read touched the text.
    d.UpdateData(false);
    EXPECT_FALSE(d.ReadFile((full.string() + ".missing")));
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(GetWindowText(dlg.GetDlgItem(CImportTabDialog::IDC_TEXT)), "kept");
    // An empty path stands for a file dialog that was cancelled.
    CommonDialogHooks::s_openFile = [](const QString&) { return CString(); };
    dlg.PressButton(cmd::FileOpen);
    EXPECT_EQ(GetWindowText(dlg.GetDlgItem(CImportTabDialog::IDC_TEXT)), "kept");
    dlg.PressButton(IDOK);
  };
  d.DoModal();
}

TEST(ColorPalette, CellsPicksAndGuards) {
  const COLORREF colors[] = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0), RGB(255, 255, 255)};
  CColorPalette palette;
  // The last argument adds a cell for "no colour" after the six colours, which makes seven cells,
  // each 10 pixels wide in a window of 70.
  palette.SetColors(colors, 6, true);
  palette.SetGrid(1, 7);
  palette.resize(70, 20);
  std::vector<std::pair<UINT, COLORREF>> picks;
  palette.m_onPick = [&](UINT m, COLORREF c, Qt::KeyboardModifiers) { picks.emplace_back(m, c); };
  // x = 65 is cell 6, the one without a colour, and x = 15 is cell 1, red. The left click on cell
  // 1 comes last, so GetLastPicked must end at 1.
  for (auto [button, x] : {std::pair{Qt::LeftButton, 65}, std::pair{Qt::RightButton, 15}, std::pair{Qt::LeftButton, 15}}) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(x, 5), QPointF(x, 5), button, button, Qt::NoModifier);
    QApplication::sendEvent(&palette, &e);
  }
  EXPECT_EQ(picks, (std::vector<std::pair<UINT, COLORREF>>{{CColorPalette::WM_PALETTE_PICK, CColorPalette::kNoColor},
                                                            {CColorPalette::WM_PALETTE_RIGHT_PICK, RGB(255, 0, 0)},
                                                            {CColorPalette::WM_PALETTE_PICK, RGB(255, 0, 0)}}));
  EXPECT_EQ(palette.GetLastPicked(), 1);
  // Resizing changes the cells; a window narrower than its columns, or a grid of 0, divides
  // by nothing.
  palette.resize(140, 20);
  EXPECT_EQ(palette.CellAt(QPoint(25, 5)), 1);
  // 3 pixels over 7 columns would be a cell width of 0; a width of at least 1 puts x = 2 in cell
  // 2.
  palette.resize(3, 20);
  EXPECT_EQ(palette.CellAt(QPoint(2, 5)), 2);
  palette.SetGrid(0, 0);
  EXPECT_EQ(palette.CellAt(QPoint(2, 5)), 0);
  EXPECT_EQ(palette.CellColor(6), CColorPalette::kNoColor);
  EXPECT_EQ(palette.CellColor(-1), CColorPalette::kNoColor);
  palette.grab();  // paints without dividing by zero
}
}  // namespace
