// An ASCII tablature file as the import dialog reads it: the text up to its first zero byte,
// shown in the dialog.
#include <QApplication>

#include "dialogs/small_dialogs.h"
#include "fuzz/fuzz_support.h"
#include "platform/ui/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::SetUpProcess();
  static int argc = 1;
  static char name[] = "ascii_tab_fuzz";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    auto* a = new QApplication(argc, argv);
    if (!CResources::Get().GetDialog(CImportTabDialog::IDD)) CResources::Get().LoadFolder(":/res/ui");
    return a;
  }();
  (void)app;
  const std::string path = fuzz::WriteScratchFile("input.tab", data, size);
  CDialog::s_modalHook = [&](CDialog& d) {
    static_cast<CImportTabDialog&>(d).ReadFile(CString(path));
    d.EndDialog(IDOK);
  };
  CImportTabDialog dlg;
  dlg.DoModal();
  return 0;
}
