/*
 * Gives settings tests state of their own and a way to act on dialogs without a user. SetUp points
 * the profile and the data folders at a temporary directory before the document is made, and
 * TearDown undoes these process-wide settings and the modal hooks. A test hands OnSheet a function
 * that runs during the modal sheet, finds controls on a page with Item, and drives them with Type,
 * Choose and Pick.
 */
#pragma once
// A new song, a profile and a program folder of their own for each test, the dialog
// templates loaded, and small helpers that play the user on controls.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <filesystem>
#include <functional>

#include "app/qvx20_app.h"
#include "model/document.h"
#include "platform/core/data_files.h"
#include "platform/core/msgbox.h"
#include "platform/core/profile.h"
#include "platform/ui/dialog_controls.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/resources.h"

// QLineEdit emits textEdited for typing but not for setText, so it is raised by hand; slots tied
// to a user's edit would otherwise not run.
inline void Type(QWidget* w, const QString& text) {
  auto* e = qobject_cast<QLineEdit*>(w);
  ASSERT_NE(e, nullptr);
  e->setText(text);
  emit e->textEdited(text);
}

// setCurrentIndex does not emit activated, so a handler of the user's choice needs this explicit
// emit.
inline void Choose(QWidget* w, int index) {
  auto* c = qobject_cast<QComboBox*>(w);
  ASSERT_NE(c, nullptr);
  c->setCurrentIndex(index);
  emit c->activated(index);
}

inline void Pick(QWidget* w, int row) {
  auto* l = qobject_cast<QListWidget*>(w);
  ASSERT_NE(l, nullptr);
  l->setCurrentRow(row);
}

inline CString Text(QWidget* w) { return GetWindowText(w); }

class SettingsTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!CResources::Get().GetDialog(261)) CResources::Get().LoadFolder(":/res/ui");
    ASSERT_TRUE(dir.isValid());
    SetProfilePath(dir.filePath("profile.ini").toStdString());
    qvx::OverrideDataFolders(std::vector<std::string>{(dir.path() + "/").toStdString()});
    CopyData("alt.tun");
    CopyData("General.ins");
    ASSERT_TRUE(doc.OnNewDocument());
    doc.SetModifiedFlag(FALSE);
  }
  void TearDown() override {
    CPropertySheet::s_modalHook = nullptr;
    CDialog::s_modalHook = nullptr;
    qvx::OverrideDataFolders(std::nullopt);
    SetProfilePath("");
  }
  // copy_file throws when the target exists, so copying alt.tun a second time in one test needs
  // RemoveData first.
  void CopyData(const char* name) {
    std::filesystem::copy_file(std::filesystem::path(QVX_TEST_DATA_DIR) / "../../res" / name,
                               std::filesystem::path(dir.path().toStdString()) / name);
  }
  void RemoveData(const char* name) { std::filesystem::remove(std::filesystem::path(dir.path().toStdString()) / name); }
  // The sheet's next modal run plays f; a run f does not end is cancelled.
  void OnSheet(std::function<void(CPropertySheet&)> f) { CPropertySheet::s_modalHook = std::move(f); }
  static QWidget* Item(CPropertySheet& s, int page, UINT id) { return s.GetPage(page)->GetDlgItem(id); }

  QTemporaryDir dir;
  CCapturingMessageBox boxes;
  CQVX20Doc doc;
};
