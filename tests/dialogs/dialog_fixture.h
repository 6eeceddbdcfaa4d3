#pragma once
// What the editing dialogs' tests share: the resources, a fresh song in a private profile,
// and the modal hooks reset after each test.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "model/document.h"
#include "platform/core/msgbox.h"
#include "platform/core/profile.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_controls.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/resources.h"

class DialogTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!CResources::Get().GetDialog(201)) CResources::Get().LoadFolder(":/res/ui");
    profile = std::filesystem::temp_directory_path() / ("qvx-dlg-" + std::to_string(::getpid()) + ".ini");
    SetProfilePath(profile.string());
    ASSERT_TRUE(doc.OnNewDocument());
  }
  void TearDown() override {
    CDialog::s_modalHook = nullptr;
    CPropertySheet::s_modalHook = nullptr;
    CommonDialogHooks::s_chooseColor = nullptr;
    CommonDialogHooks::s_openFile = nullptr;
    SetProfilePath("");
    std::filesystem::remove(profile);
  }
  void MakeSong(int bars) {
    while (doc.GetBarCount() < bars) doc.AppendMeasure(-1);
  }
  CBarInfo2& Bar(int i) { return *doc.GetBars()[static_cast<std::size_t>(i)]; }
  // A control's text, read and typed as the user sees it.
  static CString Text(CDialog& d, UINT id) { return GetWindowText(d.GetDlgItem(id)); }
  static void Type(CDialog& d, UINT id, const char* text) { SetWindowText(d.GetDlgItem(id), text); }

  std::filesystem::path profile;
  CQVX20Doc doc;
  CCapturingMessageBox boxes;
};
