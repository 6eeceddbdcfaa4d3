// The "QVX_CHORD" drag payload as the page view takes a dropped chord: read, placed on the
// first page at the drop point, drawn with the page, and the song saved and read again.
#include "fuzz/fuzz_support.h"
#include "model/chord.h"
#include "model/document.h"
#include "model/pages/page.h"
#include "platform/core/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::SetUpProcess();
  std::unique_ptr<CQVXChord> chord;
  try {
    chord = CQVXChord::ReadDragPayload(fuzz::Bytes(data, size));
  } catch (const std::exception&) {
    return 0;
  }
  if (!chord) return 0;
  CQVX20Doc doc;
  doc.OnNewDocument();
  doc.EnsureLayout();
  CQVXPage* page = doc.GetPage(0);
  if (!page) return 0;
  chord->SetSize(CSize(1080, -1080));
  chord->SetDocument(&doc);
  chord->SetOwner(page);
  chord->SetPosition(2000, -3000, FALSE);
  if (page->AddSymbol(std::move(chord))) fuzz::ExerciseSong(doc);
  return 0;
}
