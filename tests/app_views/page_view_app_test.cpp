// Page View as a user meets it: open a song, open its page view, move a text with the arrow
// keys, draw a rectangle, put a dot on a fretboard diagram, close, save, and find the
// changes in the file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>

#include "app/child_frame.h"
#include "app/main_frame.h"
#include "app/qvx20_app.h"
#include "app/startup_dialog.h"
#include "model/pages/page.h"
#include "model/symbols/fbd_symbol.h"
#include "model/symbols/rectangle_symbol.h"
#include "model/symbols/text_symbol.h"
#include "platform/core/msgbox.h"
#include "platform/core/profile.h"
#include "platform/gdi/dc.h"
#include "platform/midi/capture_driver.h"
#include "platform/ui/dialog.h"
#include "platform/ui/mouse_loop.h"
#include "res/command_ids.h"
#include "widgets/fbd_edit_wnd.h"
#include "views/page_frame.h"
#include "views/page_view.h"
#include "views/page_view_support.h"
#include "views/song_fixture_support.h"

namespace {
int CountOf(CQVXPage* page, std::uint8_t type) {
  int n = 0;
  for (int i = 0; i < page->GetSymbolCount(); ++i) n += page->GetSymbol(i)->GetType() == type;
  return n;
}

CQVXFbdSymbol* DiagramOn(CQVXPage* page) {
  for (int i = 0; i < page->GetSymbolCount(); ++i)
    if (auto* d = dynamic_cast<CQVXFbdSymbol*>(page->GetSymbol(i))) return d;
  return nullptr;
}
}  // namespace

TEST(PageViewApp, EditsMadeInThePageViewAreAskedForAndSaved) {
  QTemporaryDir dir;
  auto midi = std::make_shared<CCaptureMidiDriver>(std::vector<MidiOutCaps>(1), std::vector<MidiInCaps>(1));
  SetMidiDriver(midi);
  SetProfilePath(dir.filePath("profile.ini").toStdString());
  WriteProfileInt("Tip", "StartUp", 0);
  CDialog::s_modalHook = [](CDialog&) {};  // every dialog closes as with Esc
  const std::string path = dir.filePath("song.gxw").toStdString();
  CPoint textAt;
  int rectangles = 0, dots = 0;
  {
    CQVX20Doc doc;
    BuildFixtureSong(doc, 8, 2);
    CQVXSymbol* text = AddPageSymbols(doc);
    textAt = text->GetPosition(FALSE);
    rectangles = CountOf(doc.GetPage(0), static_cast<std::uint8_t>(SymbolType::Rectangle));
    dots = DiagramOn(doc.GetPage(0))->GetDotCount();
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
  }
  {
    CQVX20App app;
    app.SetCommandLine({path});
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* main = app.GetMainFrame();
    main->SendCommand(cmd::EnableEditing);
    main->SendCommand(cmd::PageView);
    QApplication::processEvents();
    CQVX20PageFrame* frame = nullptr;
    CChildFrame* song = nullptr;
    for (CMDIChildWnd* c : main->GetChildFrames()) {
      if (auto* f = dynamic_cast<CQVX20PageFrame*>(c)) frame = f;
      if (auto* s = dynamic_cast<CChildFrame*>(c)) song = s;
    }
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(song, nullptr);
    CQVX20PageView* view = frame->GetPageView();
    CQVX20Doc* doc = view->GetSong();
    EXPECT_EQ(frame->GetStatusBar().GetPaneText(1), "Page 1");

    // Select the text and move it one step left with the arrow key.
    CQVXPage* page = doc->GetPage(0);
    CQVXSymbol* text = nullptr;
    for (int i = 0; i < page->GetSymbolCount(); ++i)
      if (page->GetSymbol(i)->GetPosition(FALSE) == textAt && page->GetSymbol(i)->IsKindOf("CQVXText")) text = page->GetSymbol(i);
    ASSERT_NE(text, nullptr);
    // No modal loop may wait for a mouse that never comes.
    ScriptedTrackLoop loop;
    IRectTrackLoop* old = CRectTracker::SetTrackLoop(&loop);
    ASSERT_TRUE(doc->IsEditing());
    DrawOnce(view);
    view->OnLButtonDown(MK_LBUTTON, view->PageToDevice(CRect(textAt.x + 300, textAt.y - 200, textAt.x + 300, textAt.y - 200)).TopLeft());
    ASSERT_EQ(doc->GetSelectedSymbols(), std::vector<CQVXSymbol*>{text});
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(view, &left);
    EXPECT_EQ(text->GetPosition(FALSE), CPoint(textAt.x - 35, textAt.y));
    EXPECT_TRUE(doc->IsModified());

    // Draw a rectangle with the rectangle tool.
    main->SendCommand(cmd::Rectangle);
    loop.result = view->PageToDevice(CRect(6600, -12200, 9500, -13400));
    view->OnLButtonDown(MK_LBUTTON, loop.result->TopLeft());
    EXPECT_EQ(CountOf(page, static_cast<std::uint8_t>(SymbolType::Rectangle)), rectangles + 1);

    // Open the diagram's editor through Edit... and double-click an empty cell.
    main->SendCommand(cmd::Select);
    CQVXFbdSymbol* diagram = DiagramOn(page);
    doc->SelectSymbol(diagram, 1);
    frame->SendCommand(cmd::EditSymbol);
    CFbdEditWnd* editor = view->GetFbdEditor();
    ASSERT_NE(editor, nullptr);
    DrawOnce(editor);
    const FbdGeometry g = diagram->GetGeometry();
    CPoint cell(diagram->GetX() + g.grid.left + 7 * g.columnWidth - g.columnWidth / 2, diagram->GetY() + g.grid.top);
    CDC dc;
    editor->OnPrepareDC(&dc, nullptr);
    dc.LPtoDP(&cell);
    editor->OnLButtonDblClk(0, cell);
    EXPECT_EQ(diagram->GetDotCount(), dots + 1);
    editor->OnOk();
    QApplication::processEvents();
    EXPECT_EQ(view->GetFbdEditor(), nullptr);
    CRectTracker::SetTrackLoop(old);

    // The song window closes without a question while the page window shows the song;
    // the page window then asks, and Yes saves.
    CCapturingMessageBox boxes;
    boxes.answers = {IDYES};
    song->OnClose();
    QApplication::processEvents();
    EXPECT_TRUE(boxes.shown.empty());
    frame->OnClose();
    QApplication::processEvents();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find("Save changes"), std::string::npos);
  }
  CQVX20Doc reread;
  ASSERT_TRUE(reread.OnOpenDocument(path.c_str()));
  CQVXPage* page = reread.GetPage(0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(CountOf(page, static_cast<std::uint8_t>(SymbolType::Rectangle)), rectangles + 1);
  EXPECT_EQ(DiagramOn(page)->GetDotCount(), dots + 1);
  bool moved = false;
  for (int i = 0; i < page->GetSymbolCount(); ++i)
    moved |= page->GetSymbol(i)->IsKindOf("CQVXText") && page->GetSymbol(i)->GetPosition(FALSE) == CPoint(textAt.x - 35, textAt.y);
  EXPECT_TRUE(moved);
  CDialog::s_modalHook = nullptr;
  SetProfilePath("");
  SetMidiDriver(nullptr);
}

// Writes the page-symbol song for screenshots when QVX_PAGE_VIEW_SONG names a file.
TEST(PageViewApp, WritesTheDemoSongWhenAsked) {
  const char* out = std::getenv("QVX_PAGE_VIEW_SONG");
  if (!out || !*out) GTEST_SKIP() << "QVX_PAGE_VIEW_SONG not set";
  CQVX20Doc doc;
  BuildFixtureSong(doc, 6, 2);
  AddPageSymbols(doc);
  doc.GetTitleText()->SetText("Page View Study");
  doc.GetAuthorText()->SetText("QVX20 Ensemble");
  doc.SetModifiedFlag(false);
  ASSERT_TRUE(doc.OnSaveDocument(out));
}
