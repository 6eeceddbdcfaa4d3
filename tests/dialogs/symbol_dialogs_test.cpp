/*
 * Checks that the symbol dialogs show a symbol's values, refuse bad input, and write back on OK
 * but not on Cancel. Each dialog test sets CDialog::s_modalHook, directly or through Run, so that
 * DoModal calls a function that fills in controls and presses buttons; the symbol is examined
 * after the dialog has ended. The colour chooser is replaced in the same way through
 * CommonDialogHooks. Tests that open a dialog by way of EditProperties or EditDialogs depend on
 * those hooks too, and the EditProperties ones call InstallHooks first.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>

#include "dialog_fixture.h"
#include "dialogs/edit_dialogs.h"
#include "dialogs/symbol_dialogs.h"
#include "dialogs/text_box_dialog.h"
#include "model/symbols/bracket_graphic.h"
#include "model/symbols/ellipse_symbol.h"
#include "model/symbols/fbd_symbol.h"
#include "model/symbols/line_symbol.h"
#include "model/symbols/rectangle_symbol.h"
#include "model/symbols/text_symbol.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/dialog_controls.h"
#include "widgets/color_palette.h"

namespace {
using Colors = CSelectColorsDlg;

class SymbolDialogTest : public DialogTest {
protected:
  // Runs a dialog with play in place of the user.
  template <class D>
  int Run(D& d, std::function<void(D&)> play) {
    // The hook's own argument is ignored: play gets d in its real type, so it can reach members
    // such as m_fill that CDialog does not have. The hook must be set before DoModal, which uses
    // it in place of waiting for a user.
    CDialog::s_modalHook = [&](CDialog&) { play(d); };
    return d.DoModal();
  }
  // A press of a mouse button on one of the palette's cells.
  static void PressCell(CColorPalette* palette, int cell, Qt::MouseButton button = Qt::LeftButton) {
    // The centre of the cell keeps the press clear of its borders. sendEvent delivers at once, so
    // the caller can check the result on the next line.
    const QPoint at = palette->CellRect(cell).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, palette->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(palette, &press);
  }
};

TEST_F(SymbolDialogTest, TextSizesAndThicknessesConvert) {
  struct Size {
    const char* text;
    int twentieths;
  };
  // Sizes are typed in points and kept in twentieths: 10.5 x 20 = 210. Blanks around the number
  // are accepted, a unit after it is not, and -1 stands for refused text. 1638 gives 32760, which
  // still fits a signed 16-bit number.
  for (const Size& c : {Size{"12.0", 240}, Size{"10.5", 210}, Size{"8", 160}, Size{" 72 ", 1440}, Size{"1638", 32760},
                        Size{"99999", -1}, Size{"abc", -1}, Size{"", -1}, Size{"0", -1}, Size{"12pt", -1}})
    EXPECT_EQ(CTextBoxDialog::ParseSize(c.text), c.twentieths) << c.text;
  EXPECT_EQ(CTextBoxDialog::SizeText(240), "12.0");
  EXPECT_EQ(CTextBoxDialog::SizeText(210), "10.5");
  // Widths are in twips, 1440 to the inch, and thicknesses in thousandths of an inch, so 144 twips
  // are 100 thousandths. The conversion loses detail: 15 twips are 10.4 thousandths and become 10,
  // while 10 thousandths are 14.4 twips.
  EXPECT_EQ(Colors::ThicknessOfWidth(144), 100);
  EXPECT_EQ(Colors::WidthOfThickness(100), 144);
  EXPECT_EQ(Colors::ThicknessOfWidth(15), 10);
}

TEST_F(SymbolDialogTest, TextBoxWritesTheSymbolAndTheDefaultsOnOk) {
  CQVXText text;
  text.SetText("old");
  text.SetFont("Arial", 240, FALSE, FALSE, 0);
  CTextBoxDialog d(&text);
  EXPECT_EQ(Run<CTextBoxDialog>(d, [&](CTextBoxDialog& t) {
              EXPECT_EQ(Text(t, CTextBoxDialog::IDC_SIZE), "12.0");
              Type(t, CTextBoxDialog::IDC_TEXT, "Let ring");
              Type(t, CTextBoxDialog::IDC_SIZE, "10.5");
              t.PressButton(CTextBoxDialog::IDC_BOLD);
              // The alignment buttons have consecutive ids, so the distance from IDC_LEFT is the
              // alignment expected in the symbol: 2.
              t.PressButton(CTextBoxDialog::IDC_LEFT + 2);
              // Stands in for the system's colour chooser. The colour goes back through the
              // reference, and true means that the user accepted it.
              CommonDialogHooks::s_chooseColor = [](COLORREF& c) {
                c = RGB(0, 128, 0);
                return true;
              };
              t.PressButton(CTextBoxDialog::IDC_COLOR);
              EXPECT_TRUE(t.PreviewFont().bold());
              t.PressButton(IDOK);
            }),
            IDOK);
  EXPECT_EQ(text.GetText(), "Let ring");
  EXPECT_EQ(text.GetFontSize(), 210);
  EXPECT_TRUE(text.IsBold());
  EXPECT_EQ(text.GetAlignment(), 2);
  EXPECT_EQ(text.GetColor(), RGB(0, 128, 0));
  // OK also stores the size and colour in the profile as defaults. The size is kept there in
  // twentieths as well, and the colour as a plain integer.
  EXPECT_EQ(GetProfileInt("Settings", "FontSize", 0), 210);
  EXPECT_EQ(GetProfileInt("Settings", "FontColor", 0), static_cast<int>(RGB(0, 128, 0)));
}

TEST_F(SymbolDialogTest, TextBoxRefusesABadSizeAndCancelWritesNothing) {
  CQVXText text;
  text.SetText("keep");
  const int size = text.GetFontSize();
  for (const char* bad : {"99999", "big"}) {
    boxes.shown.clear();
    CTextBoxDialog d(&text);
    // OK on a bad size shows one message and leaves the dialog open. The play function then
    // returns without having ended it, so the run counts as cancelled.
    EXPECT_EQ(Run<CTextBoxDialog>(d, [&](CTextBoxDialog& t) {
                Type(t, CTextBoxDialog::IDC_TEXT, "changed");
                Type(t, CTextBoxDialog::IDC_SIZE, bad);
                t.PressButton(IDOK);
                EXPECT_EQ(boxes.shown.size(), 1u) << bad;
              }),
              IDCANCEL);
  }
  EXPECT_EQ(text.GetText(), "keep");
  EXPECT_EQ(text.GetFontSize(), size);
  // The fallback of -7 comes back because no FontSize was stored; a real size could not be
  // mistaken for it.
  EXPECT_EQ(GetProfileInt("Settings", "FontSize", -7), -7);
}

TEST_F(SymbolDialogTest, GraceOffsetIsValidatedAndWrittenThroughTheHook) {
  EditDialogs::InstallHooks();
  struct Case {
    const char* offset;
    bool accepted;
  };
  // The cases sit on both sides of the limits: -24 and 24 are accepted, -25 and 30 refused. A new
  // grace note starts at -2 with its stem up, so a refusal must leave both as they were, even
  // though the stem button had been pressed.
  for (const Case& c : {Case{"30", false}, Case{"-25", false}, Case{"-24", true}, Case{"24", true}}) {
    CQVXGrace grace;
    boxes.shown.clear();
    CDialog::s_modalHook = [&](CDialog& d) {
      EXPECT_EQ(Text(d, CGraceNoteDlg::IDC_OFFSET), "-2");
      Type(d, CGraceNoteDlg::IDC_OFFSET, c.offset);
      d.PressButton(CGraceNoteDlg::IDC_NO_STEM + 2);
      d.PressButton(IDOK);
      EXPECT_EQ(boxes.shown.size(), c.accepted ? 0u : 1u) << c.offset;
    };
    grace.EditProperties(0, 0, nullptr);
    EXPECT_EQ(grace.GetFretOffset(), c.accepted ? std::atoi(c.offset) : -2) << c.offset;
    EXPECT_EQ(grace.GetStem(), c.accepted ? CQVXGrace::kStemDown : CQVXGrace::kStemUp);
  }
}

TEST_F(SymbolDialogTest, BendAmountDefaultsToNone) {
  CDialog::s_modalHook = [](CDialog& d) { d.PressButton(IDOK); };
  // OK without a choice must give 0. The second run presses the button four ids after IDC_FIRST
  // and gets 4, so the amount is the button's position in the group.
  EXPECT_EQ(EditDialogs::ChooseBendAmount(), 0);
  CDialog::s_modalHook = [](CDialog& d) {
    d.PressButton(CBendSymbolDlg::IDC_FIRST + 4);
    d.PressButton(IDOK);
  };
  EXPECT_EQ(EditDialogs::ChooseBendAmount(), 4);
}

TEST_F(SymbolDialogTest, ColorsOpenByTheSymbolsKind) {
  CQVXRectangle rect;
  // Pen style 0 must open with the outline's "None" checked, and fill kind 1 with the fill's
  // "None" unchecked. The fill is then the target of the colour controls, so the third colour
  // field shows its blue part, 30.
  rect.SetPenStyle(0);
  rect.SetFillKind(1);
  rect.SetFillColor(RGB(10, 20, 30));
  CSelectColorsDlg d;
  d.SetSymbol(&rect);
  Run<CSelectColorsDlg>(d, [](CSelectColorsDlg& c) {
    EXPECT_TRUE(IsDlgButtonChecked(c, Colors::IDC_NO_OUTLINE));
    EXPECT_FALSE(IsDlgButtonChecked(c, Colors::IDC_NO_FILL));
    EXPECT_TRUE(IsDlgButtonChecked(c, Colors::IDC_SET_FILL));
    EXPECT_EQ(Text(c, Colors::IDC_RED_TEXT + 2), "30");
    c.PressButton(IDOK);
  });
  EXPECT_EQ(rect.GetPenStyle(), 0);
  EXPECT_EQ(rect.GetFillKind(), 1);
  // A line has no fill, so the outline is the target and the fill's buttons are disabled.
  CQVXLine line;
  CSelectColorsDlg l;
  l.SetSymbol(&line);
  Run<CSelectColorsDlg>(l, [](CSelectColorsDlg& c) {
    EXPECT_TRUE(IsDlgButtonChecked(c, Colors::IDC_SET_OUTLINE));
    EXPECT_FALSE(c.GetDlgItem(Colors::IDC_SET_FILL)->isEnabled());
    EXPECT_FALSE(c.GetDlgItem(Colors::IDC_NO_FILL)->isEnabled());
    c.PressButton(IDCANCEL);
  });
}

TEST_F(SymbolDialogTest, SlidersPaletteAndChooserSetTheTarget) {
  CQVXEllipse ellipse;
  // 15 twips is a width that the thickness field can show only as 10 thousandths, which is what
  // makes the check after OK meaningful.
  ellipse.SetPenWidth(15);
  CSelectColorsDlg d;
  d.SetSymbol(&ellipse);
  Run<CSelectColorsDlg>(d, [](CSelectColorsDlg& c) {
    // The fill is the first target of an ellipse, so moving the red slider changes m_fill and
    // leaves green and blue at 0.
    qobject_cast<QSlider*>(c.GetDlgItem(Colors::IDC_RED))->setValue(200);
    EXPECT_EQ(c.m_fill, RGB(200, 0, 0));
    EXPECT_EQ(Text(c, Colors::IDC_RED_TEXT), "200");
    // The none cell sets the fill's "None" and leaves its colour.
    CColorPalette* palette = c.GetPalette();
    PressCell(palette, 6);
    EXPECT_TRUE(IsDlgButtonChecked(c, Colors::IDC_NO_FILL));
    EXPECT_EQ(c.m_fill, RGB(200, 0, 0));
    // A colour cell gives the fill back its colour.
    PressCell(palette, 4);
    EXPECT_FALSE(IsDlgButtonChecked(c, Colors::IDC_NO_FILL));
    EXPECT_EQ(c.m_fill, RGB(255, 255, 0));
    // A right click is ignored; choosing an outline colour makes the outline the target.
    PressCell(palette, 3, Qt::RightButton);
    EXPECT_EQ(c.m_fill, RGB(255, 255, 0));
    CommonDialogHooks::s_chooseColor = [](COLORREF& col) {
      col = RGB(1, 2, 3);
      return true;
    };
    c.PressButton(Colors::IDC_CHOOSE_OUTLINE);
    EXPECT_TRUE(IsDlgButtonChecked(c, Colors::IDC_SET_OUTLINE));
    EXPECT_FALSE(IsDlgButtonChecked(c, Colors::IDC_SET_FILL));
    // The outline is now the target, so the same cell replaces the chosen RGB(1, 2, 3) with blue
    // and the fill stays yellow.
    PressCell(palette, 3);
    EXPECT_EQ(c.m_outline, RGB(0, 0, 255));
    c.PressButton(IDOK);
  });
  EXPECT_EQ(ellipse.GetFillKind(), 1);
  EXPECT_EQ(ellipse.GetPenColor(), RGB(0, 0, 255));
  EXPECT_EQ(ellipse.GetFillColor(), RGB(255, 255, 0));
  // An unchanged thickness keeps a width that thousandths of an inch cannot show.
  EXPECT_EQ(ellipse.GetPenWidth(), 15);
  CSelectColorsDlg again;
  again.SetSymbol(&ellipse);
  Run<CSelectColorsDlg>(again, [](CSelectColorsDlg& c) {
    // One step up takes the thickness from 10 to 11, so the width is computed afresh; the fraction
    // of 15.84 is dropped.
    dynamic_cast<CSpinButtonCtrl*>(c.GetDlgItem(Colors::IDC_THICKNESS_SPIN))->Click(true);
    c.PressButton(IDOK);
  });
  EXPECT_EQ(ellipse.GetPenWidth(), 15);  // 10 + 1 thousandths = 15.84 twips
}

TEST_F(SymbolDialogTest, OtherGraphicsAreLeftAlone) {
  EditDialogs::InstallHooks();
  // A bracket is a graphic the dialog does not know: nothing is checked, OK writes nothing.
  CBracketGraphic bracket;
  const std::uint8_t pen = bracket.GetPenStyle();
  // Without this flag the test would also pass if the dialog had never opened.
  bool opened = false;
  CDialog::s_modalHook = [&](CDialog& d) {
    opened = true;
    EXPECT_FALSE(IsDlgButtonChecked(d, Colors::IDC_SET_FILL));
    EXPECT_FALSE(IsDlgButtonChecked(d, Colors::IDC_SET_OUTLINE));
    d.PressButton(Colors::IDC_NO_OUTLINE);
    d.PressButton(IDOK);
  };
  bracket.EditProperties(0, 0, nullptr);
  EXPECT_TRUE(opened);
  EXPECT_EQ(bracket.GetPenStyle(), pen);
  // A rectangle's edit opens the dialog through the same hook.
  CQVXRectangle rect;
  CDialog::s_modalHook = [](CDialog& d) {
    d.PressButton(Colors::IDC_NO_FILL);
    d.PressButton(IDOK);
  };
  rect.EditProperties(0, 0, nullptr);
  // Kind 1 is the one that opens with "None" unchecked, so the press on a new rectangle switched
  // the box off and gave it a fill.
  EXPECT_EQ(rect.GetFillKind(), 1);
}

TEST_F(SymbolDialogTest, DotLabelAndItsFlags) {
  FbdDot dot;
  dot.SetLabel("A");
  CDotLabelDlg d;
  d.SetDot(&dot);
  d.SetPosition(QPoint(400, 300));
  Run<CDotLabelDlg>(d, [](CDotLabelDlg& l) {
    EXPECT_EQ(Text(l, CDotLabelDlg::IDC_LABEL), "A");
    // Returning false plays a user who cancels the colour chooser. With the label untouched as
    // well, OK must report neither a new colour nor a new text.
    CommonDialogHooks::s_chooseColor = [](COLORREF&) { return false; };
    l.PressButton(CDotLabelDlg::IDC_COLOR);
    l.PressButton(IDOK);
  });
  EXPECT_FALSE(d.m_colorChosen);
  EXPECT_FALSE(d.m_textChanged);
  CDotLabelDlg e;
  e.SetDot(&dot);
  Run<CDotLabelDlg>(e, [](CDotLabelDlg& l) {
    auto* edit = qobject_cast<QLineEdit*>(l.GetDlgItem(CDotLabelDlg::IDC_LABEL));
    edit->setFocus();
    // The cursor goes to the end with nothing selected, so the typed keys are added to "A" and
    // make "Am7" rather than replacing it.
    edit->end(false);
    for (const char* key : {"m", "7"}) {
      // The key code is 0 because the line edit inserts the event's text, not its code.
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
      QApplication::sendEvent(edit, &press);
    }
    CommonDialogHooks::s_chooseColor = [](COLORREF& c) {
      c = RGB(9, 9, 9);
      return true;
    };
    l.PressButton(CDotLabelDlg::IDC_COLOR);
    l.PressButton(IDOK);
  });
  EXPECT_TRUE(e.m_colorChosen);
  EXPECT_TRUE(e.m_textChanged);
  EXPECT_EQ(dot.GetLabel(), "Am7");
  EXPECT_EQ(dot.GetLabelColor(), RGB(9, 9, 9));
}
}  // namespace
