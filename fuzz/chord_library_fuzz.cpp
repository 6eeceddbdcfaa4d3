// A chord library in either form: read, every chord drawn and dragged out as a payload,
// then saved and read again.
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "model/chord.h"
#include "model/chord_library.h"
#include "platform/gdi/recording_dc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::SetUpProcess();
  CChordLibrary library;
  if (library.Read(fuzz::Bytes(data, size), true) != CChordLibrary::ReadResult::Read) return 0;
  CRecordingDC dc;
  for (int i = 0; i < library.GetChordCount() && i < 64; ++i) {
    CQVXChord* chord = library.GetChord(i);
    chord->DrawWithTuning(&dc, 100, -100, nullptr);
    dc.Clear();
    (void)CQVXChord::ReadDragPayload(chord->WriteDragPayload());
  }
  const std::vector<std::uint8_t> saved = library.Write();
  CChordLibrary again;
  if (again.Read(saved, true) != CChordLibrary::ReadResult::Read || again.Write() != saved) {
    std::fprintf(stderr, "a saved library does not read back to the same bytes\n");
    std::abort();
  }
  return 0;
}
