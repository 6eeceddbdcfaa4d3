// "tips.txt" in the current folder as the tip of the day reads it: opened at the position
// the last opening kept, shown, the next tip asked for, and opened once more.
#include <QApplication>
#include <QDir>

#include "app/tip_of_day_dialog.h"
#include "fuzz/fuzz_support.h"
#include "platform/core/data_files.h"
#include "platform/ui/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::SetUpProcess();
  static int argc = 1;
  static char name[] = "tips_fuzz";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    auto* a = new QApplication(argc, argv);
    if (!CResources::Get().GetDialog(CTipOfDayDialog::IDD)) CResources::Get().LoadFolder(":/res/ui");
    qvx::OverrideDataFolders(std::vector<std::string>{});
    return a;
  }();
  (void)app;
  const std::string path = fuzz::WriteScratchFile(CTipOfDayDialog::kTipsFile, data, size);
  // The tips are looked for in the current folder; the fuzzer's own folder comes back after.
  const QString previous = QDir::currentPath();
  QDir::setCurrent(QFileInfo(QString::fromStdString(path)).path());
  CDialog::s_modalHook = [](CDialog& d) {
    for (int i = 0; i < 3; ++i) d.PressButton(CTipOfDayDialog::IDC_NEXTTIP);
    d.EndDialog(IDOK);
  };
  for (int opening = 0; opening < 2; ++opening) {
    CTipOfDayDialog dlg;
    dlg.DoModal();
  }
  QDir::setCurrent(previous);
  return 0;
}
