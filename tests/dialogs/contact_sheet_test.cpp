// Renders every editing dialog into one picture. Run by hand:
//   QVX_CONTACT_SHEET=docs/editing-dialogs.png test_dialogs --gtest_also_run_disabled_tests
//     --gtest_filter=*ContactSheet*
#include <QImage>
#include <QEventLoop>
#include <QPainter>
#include <QTimer>

#include "dialog_fixture.h"
#include "dialogs/bar_prop_sheet.h"
#include "dialogs/grace_note_properties.h"
#include "dialogs/key_signature_dlg.h"
#include "dialogs/small_dialogs.h"
#include "dialogs/symbol_dialogs.h"
#include "dialogs/text_box_dialog.h"
#include "model/bar_info.h"
#include "model/note.h"
#include "model/symbols/rectangle_symbol.h"
#include "model/symbols/text_symbol.h"
#include "platform/gdi/music_font.h"

namespace {
// Collects named pictures in the order they are taken; the render test lays them out at the end.
class ContactSheet : public DialogTest {
protected:
  void Shoot(QWidget& w, const char* name) {
    shots.push_back({w.grab().toImage(), name});
  }
  template <class D>
  void ShootDialog(D& d, const char* name) {
    // A dialog is up only while DoModal runs, so the picture is taken from the hook called inside
    // it. The hook refers to this call's locals and is cleared afterwards, so that no later dialog
    // can run it.
    CDialog::s_modalHook = [&](CDialog&) { Shoot(d, name); };
    d.DoModal();
    CDialog::s_modalHook = nullptr;
  }
  void ShootSheet(CPropertySheet& s, int page, const char* name) {
    CPropertySheet::s_modalHook = [&](CPropertySheet&) {
      // The page has to be switched before the grab, or the picture would show the page the sheet
      // opened with.
      s.SetActivePage(page);
      Shoot(s, name);
    };
    s.DoModal();
    CPropertySheet::s_modalHook = nullptr;
  }
  struct Shot {
    QImage image;
    QString name;
  };
  std::vector<Shot> shots;
};

TEST_F(ContactSheet, DISABLED_RenderAll) {
  qvx::LoadMusicFont();
  MakeSong(4);
  Bar(2).SetBarlines(0x21);
  Bar(2).SetRepeatCount(1);
  Bar(2).SetEndings(1);
  Bar(2).SetTimeSignature(6, 8);
  {
    CBarPropSheet s("Property Sheet", nullptr, 0);
    s.SetBar(&Bar(2));
    ShootSheet(s, 0, "Bar: Barlines");
  }
  {
    CBarPropSheet s("Change Bar Information", nullptr, 1);
    s.SetBar(&Bar(2));
    ShootSheet(s, 1, "Bar: Time Signature");
  }
  // One note serves all three pages. It is declared outside the loop because the sheets are given
  // its address.
  CNote2 note;
  note.SetDuration(240);
  note.SetMidiNote(64);
  const BendPoint bend[] = {{0, 64, 0}, {0, 80, 40}, {0, 96, 80}, {0, 64, 180}};
  note.GetBendCurve().SetPoints(4, bend);
  const BendPoint slide[] = {{0, 32, 0}, {0, 96, 120}};
  note.GetSlideCurve().SetPoints(2, slide);
  for (int page = 0; page < 3; ++page) {
    CGraceNoteProperties s(nullptr, static_cast<UINT>(page));
    s.SetNote(&note);
    ShootSheet(s, page, page == 0 ? "Note: Edit Bends" : page == 1 ? "Note: Edit Slides" : "Note: Information");
  }
  {
    CQVXText text;
    text.SetText("Let ring");
    CTextBoxDialog d(&text);
    ShootDialog(d, "Text box");
  }
  {
    CGraceNoteDlg d;
    ShootDialog(d, "Grace note");
  }
  {
    CBendSymbolDlg d;
    ShootDialog(d, "Bend symbol");
  }
  {
    CQVXRectangle rect;
    rect.SetFillKind(1);
    rect.SetFillColor(RGB(255, 200, 0));
    rect.SetPenWidth(72);
    CSelectColorsDlg d;
    d.SetSymbol(&rect);
    ShootDialog(d, "Select colors");
  }
  {
    CDotLabelDlg d;
    ShootDialog(d, "Dot label");
  }
  {
    CKeySignatureDlg d;
    d.m_key.SetKeyBySharps(-3, 0);
    ShootDialog(d, "Key signature");
  }
  {
    CFretPickerDlg d;
    // Sets its own hook instead of using ShootDialog because the pointer must move before the
    // picture is taken. The position depends on the dialog's size, so it is worked out inside the
    // hook.
    CDialog::s_modalHook = [&](CDialog&) {
      d.Move(QPoint(d.width() * 2 / 5 + 3, d.height() * 3 / 5 + 3));
      Shoot(d, "Fret picker");
    };
    d.DoModal();
    CDialog::s_modalHook = nullptr;
  }
  {
    CLoopEditorDlg d;
    d.m_loop.SetTitle("Solo");
    d.m_loop.SetDescription("Bars 5 to 8, slowly");
    ShootDialog(d, "Loop editor");
  }
  {
    CInputDlg d;
    d.SetPrompt("Shuffle amount (0-100):");
    d.SetText("50");
    ShootDialog(d, "Input");
  }
  {
    CImportTabDialog d;
    d.m_text = "e|-----0---|\r\nB|---1---1-|\r\nG|-2-------|";
    ShootDialog(d, "Text import");
  }
  // Two columns, each picture under its name.
  const int gap = 16, label = 18, columns = 2;
  // Heights start at the gap, which leaves the top margin.
  std::vector<int> colWidth(columns, 0), colHeight(columns, gap);
  std::vector<QPoint> at;
  for (std::size_t i = 0; i < shots.size(); ++i) {
    // The next picture goes to the shorter column. On a tie min_element returns the first, so the
    // left column wins.
    int c = std::min_element(colHeight.begin(), colHeight.end()) - colHeight.begin();
    // x holds the column number, not a pixel, because the column widths are not known until the
    // loop has seen every picture. y is final. A first picture 300 high lands at y = 16 + 18 = 34
    // and raises its column to 34 + 300 + 16 = 350, so the second goes to the right column.
    at.push_back(QPoint(c, colHeight[c] + label));
    colHeight[c] += label + shots[i].image.height() + gap;
    colWidth[c] = std::max(colWidth[c], shots[i].image.width());
  }
  // Three gaps: left, middle and right. The bottom margin is already part of the column heights.
  QImage sheet(gap * 3 + colWidth[0] + colWidth[1], *std::max_element(colHeight.begin(), colHeight.end()),
               QImage::Format_RGB32);
  sheet.fill(QColor(236, 236, 236));
  QPainter p(&sheet);
  for (std::size_t i = 0; i < shots.size(); ++i) {
    // Turns the column number into pixels: 16 for the left column, 32 plus the left column's width
    // for the right one.
    const int x = gap + (at[i].x() == 0 ? 0 : colWidth[0] + gap);
    // drawText takes the baseline, so the name sits 5 pixels above its picture, within the 18 kept
    // for it.
    p.drawText(x, at[i].y() - 5, shots[i].name);
    p.drawImage(x, at[i].y(), shots[i].image);
  }
  // The painter has to let go of the image before it is saved.
  p.end();
  const QByteArray out = qgetenv("QVX_CONTACT_SHEET");
  ASSERT_FALSE(out.isEmpty());
  ASSERT_TRUE(sheet.save(QString::fromLocal8Bit(out)));
}
}  // namespace

namespace {
// Shows the bar sheet on a real display for a while, for screenshots:
//   QVX_SHOW_SECONDS=3 test_dialogs --gtest_also_run_disabled_tests --gtest_filter=*ShowBarSheet*
TEST_F(ContactSheet, DISABLED_ShowBarSheet) {
  qvx::LoadMusicFont();
  MakeSong(4);
  Bar(2).SetBarlines(0x21);
  Bar(2).SetRepeatCount(2);
  Bar(2).SetEndings(5);
  CBarPropSheet s("Property Sheet", nullptr, 0);
  s.SetBar(&Bar(2));
  CPropertySheet::s_modalHook = [&](CPropertySheet&) {
    s.move(40, 40);
    QEventLoop wait;
    // A local event loop keeps the sheet painting while the hook holds DoModal open. If the
    // variable is not set the value is 0 and the loop ends at once.
    QTimer::singleShot(qEnvironmentVariableIntValue("QVX_SHOW_SECONDS") * 1000, &wait, &QEventLoop::quit);
    wait.exec();
  };
  s.DoModal();
}
}  // namespace
