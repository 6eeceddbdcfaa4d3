// A song file in any of its forms (the current one, the one with the older banner, the
// older single-track song): read as opening does, then drawn, compiled, saved and read again.
#include "fuzz/fuzz_support.h"
#include "model/document.h"
#include "platform/core/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::SetUpProcess();
  CQVX20Doc doc;
  try {
    CArchive ar(fuzz::Bytes(data, size));
    doc.Serialize(ar);
  } catch (const std::exception&) {
    return 0;
  }
  fuzz::ExerciseSong(doc);
  return 0;
}
