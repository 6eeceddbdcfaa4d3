// "General.ins" as the instrument page reads it: the 128 program names, each shown.
#include "dialogs/data_files.h"
#include "fuzz/fuzz_support.h"
#include "platform/core/bytestring.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::SetUpProcess();
  const std::string path = fuzz::WriteScratchFile(kInstrumentsFile, data, size);
  for (const CString& name : ReadInstrumentNames(path)) (void)Cp1252ToUtf8(std::string(name));
  return 0;
}
