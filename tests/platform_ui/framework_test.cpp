/*
 * Sets up a small application with a main frame, child frames, documents and views, and checks how
 * commands, menus and document lifetimes work together. Each target on the command route writes
 * its name and the command id to a shared log, so the log shows who handled a command. The fixture
 * loads the template string and registers a document template, from which each test makes its
 * documents. Message boxes and popup menus are answered by the tests. The command map, resource
 * tables and command line are tested without the fixture.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <string>
#include <vector>

#include "platform/core/msgbox.h"
#include "platform/ui/action_cmd_ui.h"
#include "platform/ui/doc_template.h"
#include "platform/ui/frame_wnd.h"
#include "platform/ui/resources.h"
#include "platform/ui/view.h"
#include "platform/ui/win_app.h"

namespace {
// Shared by the handlers of all the test classes, so it has to be cleared before each command
// whose route is checked.
std::vector<std::string> g_log;

class TestDoc : public CDocument {
public:
  TestDoc() {
    // The ids overlap on purpose: the view takes 1, the document 1 and 2, the child 1 to 3, the
    // main frame 1 to 4 and the application 1 to 5. Whoever is first on the route shows in the
    // log.
    for (UINT id : {1u, 2u}) m_commandMap.On(id, [id] { g_log.push_back("doc" + std::to_string(id)); });
  }
  BOOL OnNewDocument() override {
    // The frame and its view exist before the new-document step.
    viewsAtNew = GetViews().size();
    frameAtNew = !GetViews().empty() && GetViews().front()->GetParentFrameTarget() != nullptr;
    return failNew ? FALSE : CDocument::OnNewDocument();
  }
  std::size_t viewsAtNew = 0;
  bool frameAtNew = false;
  // Static because the template creates the document and runs its new-document step before a test
  // can get hold of the object.
  static inline bool failNew = false;
};

class TestView : public CView {
public:
  TestView() { m_commandMap.On(1, [] { g_log.push_back("view1"); }); }
  void OnInitialUpdate() override { ++initialUpdates; }
  int initialUpdates = 0;
};

class TestChild : public CMDIChildWnd {
public:
  TestChild() {
    for (UINT id : {1u, 2u, 3u}) m_commandMap.On(id, [id] { g_log.push_back("child" + std::to_string(id)); });
  }
};

class TestMain : public CMDIFrameWnd {
public:
  TestMain() {
    for (UINT id : {1u, 2u, 3u, 4u}) m_commandMap.On(id, [id] { g_log.push_back("main" + std::to_string(id)); });
  }
};

class TestApp : public CWinApp {
public:
  TestApp() {
    for (UINT id : {1u, 2u, 3u, 4u, 5u}) m_commandMap.On(id, [id] { g_log.push_back("app" + std::to_string(id)); });
  }
};

class FrameworkTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_log.clear();
    TestDoc::failNew = false;
    // Loaded before the template is registered under the same id, 129. Its fields are split by
    // newlines and supply the document titles, among other things.
    CResources::Get().LoadStrings(R"({"129": "\nTablature \nQVX Tablature\nQVX Files (*.gxw,*.xrc)\n.gxw;*.xrc\nQVX20.Document\nQVX20 Document"})");
    app.m_pMainWnd = &main;
    main.LoadFrame(128);
    app.AddDocTemplate(std::make_unique<CMultiDocTemplate>(
        129, [] { return std::make_unique<TestDoc>(); }, [] { return new TestChild; }, [] { return new TestView; }));
  }
  void TearDown() override {
    // Documents are closed here while frame and application both still exist; as the later member,
    // the frame is destroyed first.
    app.CloseAllDocuments();
    QApplication::processEvents();
  }
  TestApp app;
  TestMain main;
};
}  // namespace

TEST(CommandMap, RangesSinglesAndUpdates) {
  CCommandMap map;
  std::vector<UINT> ran;
  map.On(10, [&] { ran.push_back(10); });
  map.OnRange(20, 29, [&](UINT id) { ran.push_back(id); });
  // Id 21 lies within the range above, so it has both a handler and an update of its own, and the
  // update decides its state.
  map.OnUpdate(21, [](CCmdUI& ui) { ui.Enable(false); });
  EXPECT_TRUE(map.Dispatch(10, nullptr));
  EXPECT_TRUE(map.Dispatch(25, nullptr));
  EXPECT_FALSE(map.Dispatch(19, nullptr));
  EXPECT_FALSE(map.Dispatch(30, nullptr));
  EXPECT_EQ(ran, (std::vector<UINT>{10, 25}));

  QAction a20, a21, a31;
  CActionCmdUI ui20(&a20, 20), ui21(&a21, 21), ui31(&a31, 31);
  EXPECT_TRUE(map.Dispatch(20, &ui20));  // a handler and no update: enabled
  EXPECT_TRUE(a20.isEnabled());
  EXPECT_TRUE(map.Dispatch(21, &ui21));
  EXPECT_FALSE(a21.isEnabled());
  // Nothing is registered for 31, so the map reports it as not handled and the caller can go on to
  // the next target.
  EXPECT_FALSE(map.Dispatch(31, &ui31));
}

TEST_F(FrameworkTest, CommandsTravelViewDocumentChildMainApplication) {
  ASSERT_NE(app.OnFileNewDocument(), nullptr);
  // Each id is handled by the targets from its first one on down the route.
  const struct {
    UINT id;
    const char* first;
  } cases[] = {{1, "view1"}, {2, "doc2"}, {3, "child3"}, {4, "main4"}, {5, "app5"}};
  for (const auto& c : cases) {
    g_log.clear();
    EXPECT_TRUE(main.SendCommand(c.id)) << c.id;
    // Comparing the whole log also shows that the command stopped at its first handler, though
    // later targets know the id too.
    EXPECT_EQ(g_log, std::vector<std::string>{c.first}) << c.id;
  }
  g_log.clear();
  EXPECT_FALSE(main.SendCommand(6));
  // A new action is enabled, so finding it disabled proves that the update did it.
  QAction nobody;
  UpdateActionState(main, &nobody, 6);
  EXPECT_FALSE(nobody.isEnabled());
}

TEST_F(FrameworkTest, WithoutAChildTheRouteStartsAtTheMainFrame) {
  EXPECT_TRUE(main.SendCommand(1));
  EXPECT_TRUE(main.SendCommand(5));
  // Id 1 would go to the view if a child were open; here the main frame is first to take it.
  EXPECT_EQ(g_log, (std::vector<std::string>{"main1", "app5"}));
}

TEST_F(FrameworkTest, TemplateMakesFrameAndViewBeforeTheNewDocumentStep) {
  auto* doc = dynamic_cast<TestDoc*>(app.OnFileNewDocument());
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->viewsAtNew, 1u);
  EXPECT_TRUE(doc->frameAtNew);
  // The title is the string's second field, whose trailing blank separates it from the number. The
  // number goes up with each new document.
  EXPECT_EQ(doc->GetTitle(), "Tablature 1");
  auto* view = dynamic_cast<TestView*>(doc->GetViews().front());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->initialUpdates, 1);
  EXPECT_EQ(app.OnFileNewDocument()->GetTitle(), "Tablature 2");
  EXPECT_EQ(main.GetChildFrames().size(), 2u);
}

TEST_F(FrameworkTest, FailedNewOrOpenLeavesNoDocumentAndNoFrame) {
  TestDoc::failNew = true;
  EXPECT_EQ(app.OnFileNewDocument(), nullptr);
  // The capture starts after the failed New, so the one box counted below belongs to the failed
  // open.
  CCapturingMessageBox boxes;
  EXPECT_EQ(app.OpenDocumentFile("/nonexistent/song.gxw"), nullptr);
  EXPECT_EQ(boxes.shown.size(), 1u);
  EXPECT_TRUE(app.GetOpenDocuments().empty());
  // Pending events run first, since a frame may go away only after the call that closed it.
  QApplication::processEvents();
  EXPECT_TRUE(main.GetChildFrames().empty());
}

TEST_F(FrameworkTest, ClosingTheLastFrameClosesTheDocument) {
  CDocument* doc = app.OnFileNewDocument();
  ASSERT_NE(doc, nullptr);
  doc->SetModifiedFlag(true);
  CCapturingMessageBox boxes;
  // The answers are used up in order, one for each close. After Cancel the document is still
  // modified, so the second close asks again.
  boxes.answers = {IDCANCEL, IDNO};
  main.GetChildFrames().front()->OnClose();  // Cancel keeps it
  EXPECT_EQ(app.GetOpenDocuments().size(), 1u);
  main.GetChildFrames().front()->OnClose();  // No closes without saving
  EXPECT_TRUE(app.GetOpenDocuments().empty());
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].text, "Save changes to Tablature 1?");
}

TEST(Resources, TemplateStringFieldsAndBadTables) {
  CString s = "\nTablature \nQVX Tablature\nQVX Files (*.gxw,*.xrc)\n.gxw;*.xrc\nQVX20.Document\nQVX20 Document";
  const char* const fields[] = {"", "Tablature ", "QVX Tablature", "QVX Files (*.gxw,*.xrc)", ".gxw;*.xrc",
                                "QVX20.Document", "QVX20 Document"};
  // The leading newline makes field 0 empty, so the seven fields have indexes 0 to 6, and index 7
  // yields an empty string.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(CResources::GetSubString(s, i), fields[i]) << i;
  EXPECT_EQ(CResources::GetSubString(s, 7), "");

  CResources r;
  ASSERT_TRUE(r.LoadMenus(R"({"7": [{"text": "&File", "items": [{"id": 57600, "text": "&New\tCtrl+N"}, {"separator": true}]}]})"));
  ASSERT_NE(r.GetMenu(7), nullptr);
  // The separator counts as an item of its own.
  EXPECT_EQ(r.GetMenu(7)->front().items.size(), 2u);
  EXPECT_TRUE(r.GetMenu(7)->front().items[1].IsSeparator());
  // Malformed tables are refused and leave what was loaded.
  EXPECT_FALSE(r.LoadMenus(R"({"7": [{"text": "&File", "items": []}]})"));
  EXPECT_FALSE(r.LoadMenus("{not json"));
  EXPECT_FALSE(r.LoadToolBars(R"({"1": [1, "x"]})"));
  EXPECT_FALSE(r.LoadAccelerators(R"({"1": [["Ctrl+N"]]})"));
  EXPECT_EQ(r.GetMenu(7)->front().items.size(), 2u);
  ASSERT_TRUE(r.LoadToolBars(R"({"1": [57600, 0, 57601]})"));
  // The zero between the two ids is kept in its place and not dropped.
  EXPECT_EQ(*r.GetToolBar(1), (std::vector<UINT>{57600, 0, 57601}));
}

TEST(CommandLine, FormsOfTheShellCommand) {
  // Switches may start with a slash or a dash, and the print switch works in either case. Printing
  // and the server forms turn the splash screen off.
  const struct {
    std::vector<std::string> args;
    CCommandLineInfo::ShellCommand command;
    const char* file;
    bool splash;
  } cases[] = {
      {{}, CCommandLineInfo::FileNew, "", true},
      {{"/n"}, CCommandLineInfo::FileNew, "", true},
      {{"/home/me/song.gxw"}, CCommandLineInfo::FileOpen, "/home/me/song.gxw", true},
      {{"/p", "/home/me/song.gxw"}, CCommandLineInfo::FilePrint, "/home/me/song.gxw", false},
      {{"-P", "a.xrc"}, CCommandLineInfo::FilePrint, "a.xrc", false},
      {{"/Embedding"}, CCommandLineInfo::FileNothing, "", false},
      {{"-Automation"}, CCommandLineInfo::FileNothing, "", false},
      {{"/dde"}, CCommandLineInfo::FileDDE, "", false},
  };
  for (const auto& c : cases) {
    CCommandLineInfo info;
    info.Parse(c.args);
    EXPECT_EQ(info.m_nShellCommand, c.command) << (c.args.empty() ? "" : c.args.front());
    EXPECT_EQ(info.m_strFileName, c.file);
    EXPECT_EQ(info.m_bShowSplash, c.splash);
  }
}

// A popup menu's chosen item goes to the owner's route, or the frame's without one.
TEST_F(FrameworkTest, PopupMenuSendsTheChosenItem) {
  ASSERT_TRUE(CResources::Get().LoadMenus(
      R"({"900": [{"text": "A", "items": [{"id": 9, "text": "x"}]}, {"text": "B", "items": [{"id": 1, "text": "one"}, {"id": 4, "text": "four"}]}]})"));
  // Has to be called before the menu is shown, because TrackPopupMenu does not return until a
  // choice is made. The timer then fires while the popup is active, and a Return key picks the
  // item.
  auto choose = [](int item) {
    QTimer::singleShot(0, [item] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr);
      menu->setActiveAction(menu->actions().at(item));
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(menu, &enter);
    });
  };
  choose(1);
  // Popup 1 is the one titled B and its item 1 has id 4. The call returns that id as well as
  // sending it.
  EXPECT_EQ(TrackPopupMenu(900, 1, QPoint(10, 10), &main), 4u);
  EXPECT_EQ(g_log, (std::vector<std::string>{"main4"}));
  g_log.clear();
  TestChild owner;
  choose(0);
  // Both the owner and the main frame handle id 1; the log shows that the owner's route was taken.
  EXPECT_EQ(TrackPopupMenu(900, 1, QPoint(10, 10), &main, &owner), 1u);
  EXPECT_EQ(g_log, (std::vector<std::string>{"child1"}));
  // No choice is scheduled, as the call must return at once with 0 and without a menu.
  EXPECT_EQ(TrackPopupMenu(900, 5, QPoint(10, 10), &main), 0u);  // no such popup
}
