/*
 * Exercises the simpler controls through the class table or as direct instances: their windows,
 * about boxes, drawing and property pages. Create looks a control up by number and calls the
 * factory in its class entry, and the result is released when its owner goes out of scope. Drawing
 * is checked by passing OnDraw a recording device context and reading back the calls it stored, so
 * no pixels are compared.
 */
#include "controls/placeholder_controls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <memory>

#include "controls/class_ids.h"
#include "controls/control_pages.h"
#include "controls/tools_module.h"
#include "controls/transport_toolbar.h"
#include "platform/com/class_table.h"
#include "platform/gdi/recording_dc.h"

using namespace qvxtools;

namespace {

// These objects are reference counted, so the smart pointer gives up its reference with Release
// instead of deleting the object.
struct Released {
  void operator()(CDispatchObject* o) const { o->Release(); }
};
using Object = std::unique_ptr<CDispatchObject, Released>;

// Control numbers start at 1 and kControls at 0, hence the subtraction. A missing entry or factory
// records a failure and returns null, which callers have to check before use.
Object Create(int control) {
  const CComClassEntry* e = FindClassEntry(ClassTable(), ids::kControls[control - 1].control);
  EXPECT_TRUE(e && e->create) << control;
  return Object(e && e->create ? e->create() : nullptr);
}

TEST(PlaceholderControls, EachCreatesDrawsAndHasAnAboutBoxWithOk) {
  for (int n : {3, 5, 6, 7, 10}) {
    Object o = Create(n);
    ASSERT_TRUE(o) << n;
    auto* control = dynamic_cast<COleControl*>(o.get());
    ASSERT_TRUE(control) << n;
    DISPID id = 0;
    EXPECT_EQ(o->GetIDsOfNames("AboutBox", id), S_OK) << n;
    EXPECT_EQ(id, DISPID_ABOUTBOX);
    EXPECT_TRUE(o->Interface().Events().empty()) << n;
    ASSERT_TRUE(o->CreateControlWindow(nullptr, CRect(0, 0, 400, 200))) << n;
    std::unique_ptr<QDialog> about(control->CreateAboutBox(nullptr));
    auto* buttons = about->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(buttons) << n;
    EXPECT_TRUE(buttons->button(QDialogButtonBox::Ok)) << n;
    // The about text carries the control's own number, so control 10 must start with
    // "QVXTools.10". This catches a class entry that creates the wrong control.
    EXPECT_TRUE(about->findChild<QLabel*>()->text().startsWith(QString("QVXTools.") + QString::number(n)));
  }
}

TEST(PlaceholderControls, EllipseControlsFillWhiteAndDrawTheEllipse) {
  for (int n : {6, 7, 10}) {
    Object o = Create(n);
    CRecordingDC dc;
    // OnDraw is called without a control window, so drawing must depend only on the context and
    // the bounds passed in.
    static_cast<COleControl*>(o.get())->OnDraw(&dc, CRect(0, 0, 100, 50));
    ASSERT_EQ(dc.Find("FillRect").size(), 1u) << n;
    EXPECT_EQ(dc.Find("FillRect")[0].brush.lbColor, RGB(255, 255, 255));
    ASSERT_EQ(dc.Find("Ellipse").size(), 1u) << n;
    EXPECT_EQ(dc.Find("Ellipse")[0].rect, CRect(0, 0, 100, 50));
  }
  CQVXTool7Ctrl seven;
  // The size comes from the creation rectangle, with no later resize needed.
  seven.CreateControlWindow(nullptr, CRect(0, 0, 120, 80));
  EXPECT_EQ(seven.GetLastSize(), CSize(120, 80));
}

TEST(PlaceholderControls, DemonstrationShowsTheToolbarAndTwoPanes) {
  CQVXTool3Ctrl tool;
  ASSERT_TRUE(tool.CreateControlWindow(nullptr, CRect(0, 0, 500, 200)));
  CControlFrame* frame = tool.GetFrame();
  ASSERT_TRUE(frame);
  // These commands are enabled from the start; the repeats menu, checked next, is not.
  for (UINT id : {32773u, 32777u, 32774u, 32776u, 32807u, 32806u}) EXPECT_TRUE(frame->FindAction(id)->isEnabled()) << id;
  EXPECT_FALSE(frame->FindAction(Cmd::kRepeatsMenu)->isEnabled());
  EXPECT_TRUE(frame->SendCommand(Cmd::kMetronome));  // handled, and nothing happens
  QSplitter* splitter = static_cast<CQVXCtrlFrame*>(frame)->GetSplitter();
  ASSERT_EQ(splitter->count(), 2);
  // The first pane is the active view, while the drawing check below uses the second.
  EXPECT_EQ(frame->GetActiveView(), splitter->widget(0));
  EXPECT_EQ(frame->GetActiveDocument(), tool.GetDocument());
  CRecordingDC dc;
  // Drawn directly into the recorder, the pane must produce one text and six polylines.
  static_cast<CQVXCtrlView*>(splitter->widget(1))->OnDraw(dc);
  EXPECT_EQ(dc.Texts(), (std::vector<std::string>{"Hello World!"}));
  EXPECT_EQ(dc.Find("Polyline").size(), 6u);
}

TEST(PlaceholderControls, NoteButtonPanelLaysOutAndIgnoresClicks) {
  CQVXTool5Ctrl panel;
  ASSERT_TRUE(panel.CreateControlWindow(nullptr, CRect(0, 0, 400, 200)));
  ASSERT_EQ(panel.GetLetterButtons().size(), 7u);
  EXPECT_EQ(panel.GetLetterButtons()[6]->text(), "G");
  // G is the last of the seven buttons. It ends at x = 320, which leaves 20 pixels before the
  // start button at 340.
  EXPECT_EQ(panel.GetLetterButtons()[6]->geometry(), QRect(280, 150, 40, 40));
  EXPECT_EQ(panel.GetStartButton()->geometry(), QRect(340, 150, 50, 25));
  // A checkable button would toggle on click(), so staying unchecked shows that the click has no
  // effect.
  panel.GetLetterButtons()[0]->click();
  EXPECT_FALSE(panel.GetLetterButtons()[0]->isChecked());
  // Drawing must use the property's current value: the colour set here has to be the brush of the
  // first fill.
  panel.PutProperty("BackColor", CVariant::Color(RGB(10, 20, 30)));
  CRecordingDC dc;
  panel.OnDraw(&dc, CRect(0, 0, 400, 200));
  EXPECT_EQ(dc.Find("FillRect")[0].brush.lbColor, RGB(10, 20, 30));
}

}  // namespace

namespace {

TEST(PlaceholderControls, PagesChangeNothingAndTheNotePanelsPageHasItsIntervalButtons) {
  // Control 5 is left out because it has a page of its own, tested below.
  for (int n : {3, 4, 6, 7, 10}) {
    std::unique_ptr<QDialog> frame(CreatePropertyFrame(n, new CEmptyPropPage(), nullptr));
    auto* f = static_cast<CPropertyFrame*>(frame.get());
    EXPECT_EQ(f->Page(0)->Caption(), "General");
    EXPECT_TRUE(f->ApplyAll());
  }
  std::unique_ptr<QDialog> frame(CreatePropertyFrame(5, new CQVXTool5PropPage(), nullptr));
  EXPECT_EQ(frame->windowTitle(), "QVXTool5 Control Properties");
  auto* page = static_cast<CQVXTool5PropPage*>(static_cast<CPropertyFrame*>(frame.get())->Page(0));
  ASSERT_EQ(page->m_intervals.size(), 12u);
  EXPECT_EQ(page->m_intervals[0]->text(), "P1");
  EXPECT_EQ(page->m_intervals[11]->text(), "d6");
  // The button's object name holds its numeric ID as text, so a button can be found by that
  // number.
  EXPECT_EQ(page->m_intervals[11]->objectName(), "218");
  page->m_intervals[4]->click();  // does nothing
  EXPECT_TRUE(page->Apply());
}

}  // namespace
