/*
 * Checks the song document without any window: the values a new song starts with, how views are
 * found and notified, and what closing, saving and opening ask or report. FakeView stands in for a
 * window's view and records the hints and frame commands it receives. The fixture points the
 * profile at an empty per-process file, so defaults come from the code and not from the user's
 * settings. Questions go to a capturing message box that replies from a prepared list, and the
 * Save As dialog is replaced through a static hook that must be cleared after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "model/document.h"
#include "platform/core/msgbox.h"
#include "platform/core/profile.h"

namespace {
// A view that records and does nothing else. It keeps the name as a bare pointer, so the string
// must outlive the view; the tests pass literals.
class FakeView : public CViewLink {
public:
  explicit FakeView(const char* name) : m_name(name) {}
  const char* GetRuntimeClassName() const override { return m_name; }
  void OnUpdate(CViewLink*, LPARAM hint, CObject*) override { hints.push_back(hint); }
  // Null unless a test sets it. The closing tests give the view the same frame they pass to
  // CanCloseFrame, so the document can match the two.
  CCmdTarget* GetParentFrameTarget() const override { return frame; }
  // Reports the command as handled, though no frame exists.
  bool SendCommandToFrame(UINT id) override {
    frameCommands.push_back(id);
    return true;
  }
  void CloseParentFrame() override {}
  void DetachDocument() override {}
  std::vector<LPARAM> hints;
  std::vector<UINT> frameCommands;
  CCmdTarget* frame = nullptr;

private:
  const char* m_name;
};

class DocumentTest : public ::testing::Test {
protected:
  void SetUp() override {
    profile = std::filesystem::temp_directory_path() / ("qvx-doc-" + std::to_string(::getpid()) + ".ini");
    // A file left by an earlier run with the same process id would replace the defaults these
    // tests expect.
    std::filesystem::remove(profile);
    SetProfilePath(profile.string());
  }
  void TearDown() override {
    // The hook is static and the tests' lambdas capture locals by reference, so one left in place
    // would refer to dead variables in the next test.
    CDocument::s_saveAsPrompt = nullptr;
    SetProfilePath("");
    std::filesystem::remove(profile);
  }
  std::filesystem::path profile;
};
}  // namespace

TEST_F(DocumentTest, NewSongDefaults) {
  CQVX20Doc doc;
  FakeView score("CQVX20View");
  // The view is attached before OnNewDocument because the new song sends a command to the view's
  // frame; added later, it would record none.
  doc.AddView(&score);
  ASSERT_TRUE(doc.OnNewDocument());
  EXPECT_TRUE(doc.IsEditing());
  ASSERT_EQ(doc.GetKeySignatures().size(), 1u);
  EXPECT_EQ(doc.GetKeySignatures()[0]->GetKeyIndex(), 0);
  ASSERT_EQ(doc.GetLoops().size(), 1u);
  EXPECT_EQ(doc.GetCurrentLoop(), doc.GetLoops()[0].get());
  EXPECT_EQ(doc.GetCurrentLoop()->GetTitle(), "Default");
  EXPECT_FLOAT_EQ(doc.GetTempo(), 100.0f);
  EXPECT_EQ(doc.GetInstrument(), 27);
  EXPECT_EQ(doc.GetPrintScale(), 100);
  EXPECT_FLOAT_EQ(doc.GetSpeedPreset(0), 0.5f);
  EXPECT_FLOAT_EQ(doc.GetSpeedPreset(1), 1.5f);
  // Twips, 1440 to the inch, with y pointing up: 8.5 by 11 inches, the height negative. The
  // margins are 1080 on each side, so the right edge is 12240 - 1080 = 11160 and the bottom -15840
  // + 1080 = -14760.
  EXPECT_EQ(doc.GetPageSize(), CSize(12240, -15840));
  CRect margins;
  doc.GetMargins(&margins);
  EXPECT_EQ(margins, CRect(1080, -1080, 11160, -14760));
  EXPECT_EQ(doc.GetCurrentTrackIndex(), 0);
  EXPECT_EQ(doc.GetCurrentVoice(), 0);
  EXPECT_EQ(doc.GetSpeedOffset(), 0);
  EXPECT_FALSE(doc.IsLoopPlay());
  EXPECT_EQ(doc.GetTuning().GetName(), "Standard");
  ASSERT_EQ(doc.GetBarCount(), 1);
  int num = 0, den = 0;
  doc.GetBars()[0]->GetTimeSignature(&num, &den);
  EXPECT_EQ(num, 4);
  EXPECT_EQ(den, 4);
  // Four quarters of 120 ticks each.
  EXPECT_EQ(doc.GetBars()[0]->GetLength(), 480);
  EXPECT_EQ(doc.GetBars()[0]->GetDocument(), &doc);
  // Heading texts: title, author and notes boxes with their sizes and alignments.
  ASSERT_NE(doc.GetTitleText(), nullptr);
  EXPECT_EQ(doc.GetTitleText()->GetText(), "Title");
  EXPECT_EQ(doc.GetTitleText()->GetFontSize(), 480);
  EXPECT_EQ(doc.GetTitleText()->GetAlignment(), 2);
  EXPECT_EQ(doc.GetTitleText()->GetFace(), "Times New Roman");
  EXPECT_TRUE(doc.GetTitleText()->IsBold());
  // As wide as the space between the margins: 11160 - 1080 = 10080.
  EXPECT_EQ(doc.GetTitleText()->GetSize(), CSize(10080, -640));
  EXPECT_EQ(doc.GetAuthorText()->GetText(), "John Doe");
  EXPECT_EQ(doc.GetAuthorText()->GetAlignment(), 1);
  EXPECT_EQ(doc.GetAuthorText()->GetPosition(TRUE), CPoint(4320, -720));
  EXPECT_EQ(doc.GetPerformanceNotesText()->GetText(), "");
  EXPECT_EQ(doc.GetPerformanceNotesText()->GetFontSize(), 240);
  EXPECT_EQ(doc.GetPerformanceNotesText()->GetAlignment(), 0);
  // The song window shows its track pane.
  EXPECT_EQ(score.frameCommands, std::vector<UINT>{32968});
  // A negative lfHeight asks GDI for a character height, not a cell height.
  EXPECT_EQ(doc.GetFont(CQVX20Doc::kFontMusic460).GetLog().lfHeight, -460);
  EXPECT_EQ(doc.GetFont(CQVX20Doc::kFontTextItalic).GetLog().FaceName(), "Times New Roman");
  EXPECT_EQ(doc.GetFont(CQVX20Doc::kFontMusic240).GetLog().FaceName(), "Veskar Special");
}

TEST_F(DocumentTest, InformationTextsComeFromTheProfile) {
  EXPECT_EQ(CQVX20Doc::DefaultTitleText(), "Title");
  EXPECT_EQ(CQVX20Doc::DefaultAuthorText(), "John Doe");
  WriteProfileString("Settings", "Creator", "Me");
  WriteProfileString("Settings", "Desc", "Etude");
  WriteProfileString("Settings", "Author", "Someone");
  // Made after the profile is written and without OnNewDocument, so these texts do not depend on a
  // new song being started.
  CQVX20Doc doc;
  EXPECT_EQ(doc.GetCreatorText(), "Me");
  EXPECT_EQ(doc.GetDescriptionText(), "Etude");
  EXPECT_EQ(doc.GetInfoText(), "");
  // The same static call gave "John Doe" above, so the default is read from the profile each time
  // and not kept from the first call.
  EXPECT_EQ(CQVX20Doc::DefaultAuthorText(), "Someone");
}

TEST_F(DocumentTest, FindViewIsExactAndCaseSensitive) {
  CQVX20Doc doc;
  FakeView fret("CFretView"), score("CQVX20View");
  doc.AddView(&fret);
  doc.AddView(&score);
  EXPECT_EQ(doc.FindView("CQVX20View"), &score);
  EXPECT_EQ(doc.FindView("CFretView"), &fret);
  // The near misses differ by case alone, then by being a mere prefix of an attached view's name.
  EXPECT_EQ(doc.FindView("cqvx20view"), nullptr);
  EXPECT_EQ(doc.FindView("CQVX20"), nullptr);
  EXPECT_EQ(doc.FindView("CQVX20TrackView"), nullptr);
  // The view passed as sender is skipped, so only the score view gets the hint.
  doc.UpdateAllViews(&fret, UpdateHint::Editing);
  EXPECT_EQ(score.hints, std::vector<LPARAM>{9});
  EXPECT_TRUE(fret.hints.empty());
}

TEST_F(DocumentTest, ClipboardFormatsAreRegisteredOnce) {
  CQVX20Doc first;
  // The count is static and shared by every document in the process, so it is taken after the
  // first one exists and must not move when a second and a scratch document are made.
  int count = CQVX20Doc::GetFormatRegistrationCount();
  UINT data = CQVX20Doc::GetDataFormat();
  CQVX20Doc second;
  CQVX20Doc scratch('x');
  EXPECT_EQ(CQVX20Doc::GetFormatRegistrationCount(), count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(CQVX20Doc::GetDataFormat(), data);
  EXPECT_NE(CQVX20Doc::GetChordFormat(), CQVX20Doc::GetTrackViewFormat());
}

TEST_F(DocumentTest, ScratchDocumentAnswersFromItsTuning) {
  // The constructor taking a character makes a scratch document: it has a tuning but no loops.
  CQVX20Doc scratch('x');
  EXPECT_TRUE(scratch.IsScratch());
  EXPECT_TRUE(scratch.GetLoops().empty());
  // MIDI pitches of a guitar in standard tuning, E4 down to E2; string 0 is the highest.
  const int open[] = {64, 59, 55, 50, 45, 40};
  for (int s = 0; s < 6; ++s) EXPECT_EQ(scratch.GetOpenStringNote(s), open[s]);
}

// Two independent questions: the first follows the information flag, the second the framework's
// modified flag. Answering No to the first does not skip the second, so with both flags set two
// answers are needed.
TEST_F(DocumentTest, CloseQuestionsInOrder) {
  CCmdTarget frame;
  FakeView view("CQVX20View");
  view.frame = &frame;
  const struct {
    std::vector<int> answers;
    bool infoChanged, modified;
    BOOL closes;
    std::size_t questions;
    bool saveAsAsked;
  } cases[] = {
      {{IDNO, IDNO}, true, true, TRUE, 2, false},        // No + No closes without saving
      {{IDNO, IDCANCEL}, true, true, FALSE, 2, false},   // Cancel on the framework's question keeps it
      {{IDNO}, true, false, TRUE, 1, false},
      {{IDYES}, true, false, FALSE, 1, true},            // Yes without a path: Save As; cancelled keeps it
      {{}, false, false, TRUE, 0, false},
  };
  for (const auto& c : cases) {
    CQVX20Doc doc;
    doc.AddView(&view);
    doc.SetInfoChanged(c.infoChanged);
    doc.SetModifiedFlag(c.modified);
    bool saveAsAsked = false;
    // Returning false plays a cancelled Save As dialog, which must keep the document open.
    CDocument::s_saveAsPrompt = [&](CDocument&, CString&) { saveAsAsked = true; return false; };
    CCapturingMessageBox boxes;
    boxes.answers = c.answers;
    EXPECT_EQ(doc.CanCloseFrame(&frame), c.closes);
    // Stops the test on a wrong count, because shown[0] is read next and may not exist.
    ASSERT_EQ(boxes.shown.size(), c.questions);
    if (c.infoChanged) {
      EXPECT_EQ(boxes.shown[0].text, "The file has changed. Do you want to save the changes?");
    }
    EXPECT_EQ(saveAsAsked, c.saveAsAsked);
    // The view outlives each case's document, so it is detached before that document is destroyed.
    doc.RemoveView(&view);
  }
}

TEST_F(DocumentTest, AFailedSaveIsReportedAsASaveAndKeepsTheDocumentOpen) {
  // A directory in the file's place: the song cannot be renamed over it.
  auto target = std::filesystem::temp_directory_path() / ("qvx-doc-save-" + std::to_string(::getpid()) + ".gxw");
  std::filesystem::create_directories(target);
  // The file inside makes the directory non-empty, so a rename cannot replace it, and its text
  // later shows that nothing was touched.
  const auto inside = target / "old";
  { std::ofstream(inside) << "old song"; }
  CCmdTarget frame;
  FakeView view("CQVX20View");
  view.frame = &frame;
  CQVX20Doc doc;
  doc.AddView(&view);
  doc.SetInfoChanged(TRUE);
  CDocument::s_saveAsPrompt = [&](CDocument&, CString& path) { path = target.string(); return true; };
  CCapturingMessageBox boxes;
  boxes.answers = {IDYES};
  EXPECT_FALSE(doc.CanCloseFrame(&frame));
  // The save question, answered Yes, then the failure report.
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_NE(boxes.shown[1].text.find("could not be saved"), std::string::npos);
  EXPECT_NE(boxes.shown[1].text.find(target.string()), std::string::npos);
  // The flag survives the failed save, so closing again would still ask.
  EXPECT_TRUE(doc.IsInfoChanged());
  // The file on disk is untouched.
  std::ifstream in(inside);
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, "old song");
  std::filesystem::remove_all(target);
  doc.RemoveView(&view);
}

TEST_F(DocumentTest, AFailedLoadSaysLoaded) {
  CQVX20Doc doc;
  CCapturingMessageBox boxes;
  EXPECT_FALSE(doc.OnOpenDocument("/nonexistent/x.gxw"));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text,
            "The file /nonexistent/x.gxw could not be loaded due to recent solar flares. \nCall your local television "
            "station to find out more information.");
}
