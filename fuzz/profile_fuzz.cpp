// The settings file: the program's profile replaced by the input, then read where the
// program reads it: a new song takes its defaults from it, lays itself out and is drawn,
// compiled (the play context reads its click note), saved and read again.
#include "fuzz/fuzz_support.h"
#include "model/document.h"
#include "platform/core/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::SetUpProcess();
  const std::string path = fuzz::WriteScratchFile("settings.ini", data, size);
  const std::string previous = GetProfilePath();
  SetProfilePath(path);
  {
    CQVX20Doc doc;
    doc.OnNewDocument();
    while (doc.GetBarCount() < 3) doc.AppendMeasure(-1);
    for (int i = 0; i < 8; ++i) doc.InsertNoteAt(i % 6, (i * 3) % 12, 1, CQVX20Doc::kInsertNote, nullptr);
    fuzz::ExerciseSong(doc);
  }
  SetProfilePath(previous);
  return 0;
}
