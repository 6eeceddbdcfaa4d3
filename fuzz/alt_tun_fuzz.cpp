// "alt.tun" as the tuning page reads it: each tuning listed by name and given to a track of
// a song with notes, which is then drawn, compiled, saved and read again.
#include <algorithm>

#include "dialogs/data_files.h"
#include "fuzz/fuzz_support.h"
#include "model/document.h"
#include "model/tab_track.h"
#include "platform/core/bytestring.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::SetUpProcess();
  const std::string path = fuzz::WriteScratchFile(kAltTuningsFile, data, size);
  std::vector<CQVXTuning> tunings;
  if (!ReadAlternativeTunings(path, tunings) || tunings.empty()) return 0;
  for (const CQVXTuning& t : tunings) (void)Cp1252ToUtf8(std::string(t.GetName()));
  CQVX20Doc doc;
  doc.OnNewDocument();
  while (doc.GetTrackCount() < static_cast<int>(std::min<std::size_t>(tunings.size(), 6))) doc.OnTrackAdd();
  for (int t = 0; t < doc.GetTrackCount(); ++t) {
    doc.SetCurrentTrack(t);
    if (auto* tab = dynamic_cast<CTabTrack*>(doc.GetTrack(t))) tab->SetTuning(tunings[static_cast<std::size_t>(t) % tunings.size()]);
    for (int i = 0; i < 8; ++i) doc.InsertNoteAt(i % 6, (i * 5) % 12, 1, CQVX20Doc::kInsertNote, nullptr);
  }
  fuzz::ExerciseSong(doc);
  return 0;
}
