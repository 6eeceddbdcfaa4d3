/*
 * Starts and stops the whole program around a test. The MIDI driver, profile path and dialog hook
 * are process-wide, so they are set before InitInstance and put back only after the app is gone.
 * The frame, view and song pointers are borrowed from the running app and do not outlive
 * TearDown's reset.
 */
#include "program_fixture_support.h"

#include <QApplication>
#include <QMdiSubWindow>

#include "app/child_frame.h"
#include "app/main_frame.h"
#include "app/qvx20_app.h"
#include "app/startup_dialog.h"
#include "model/document.h"
#include "platform/core/profile.h"
#include "platform/ui/dialog.h"
#include "views/score_view.h"

void ProgramFixture::SetUp() {
  SetMidiDriver(midi);
  SetProfilePath(dir.filePath("profile.ini").toStdString());
  CDialog::s_modalHook = [](CDialog& d) {
    if (d.GetTemplateId() == CStartupDlg::IDD) d.PressButton(CStartupDlg::IDC_NEW);
  };
  // Must follow SetProfilePath, so that the setting lands in the temporary profile.
  WriteProfileInt("Tip", "StartUp", 0);
  app = std::make_unique<CQVX20App>();
  EXPECT_TRUE(app->InitInstance());
  frame = dynamic_cast<CChildFrame*>(app->GetMainFrame()->GetChildFrames().front());
  frame->GetSubWindow()->resize(m_window.cx, m_window.cy);
  QApplication::processEvents();
  view = frame->GetScoreView();
  doc = dynamic_cast<CQVX20Doc*>(view->GetDocument());
}

void ProgramFixture::TearDown() {
  app.reset();
  QApplication::processEvents();
  CDialog::s_modalHook = nullptr;
  SetProfilePath("");
  SetMidiDriver(nullptr);
}
