// The "QVX_DATA" drag payload dropped into a song being edited, at its start and later in
// it, then the song drawn, compiled, saved and read again.
#include "fuzz/fuzz_support.h"
#include "model/document.h"
#include "model/qvx_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::SetUpProcess();
  CQVX20Doc doc;
  doc.OnNewDocument();
  while (doc.GetBarCount() < 4) doc.AppendMeasure(-1);
  doc.OnTrackAdd();
  doc.SetCurrentTrack(0);
  CDropData drop;
  drop.SetData(CQVX20Doc::GetDataFormat(), fuzz::Bytes(data, size));
  bool pasted = false;
  for (int tick : {0, 600}) {
    doc.SetInsertTick(tick);
    pasted = doc.PasteData(&drop) || pasted;
  }
  if (pasted) fuzz::ExerciseSong(doc);
  return 0;
}
