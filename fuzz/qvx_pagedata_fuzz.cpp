// The "QVX_PAGEDATA" drag payload dropped on a page as the page view does: its symbols
// moved from their anchor to the drop point and added, drawn with the page, and the song
// saved and read again.
#include "fuzz/fuzz_support.h"
#include "model/document.h"
#include "model/pages/page.h"
#include "model/pages/page_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::SetUpProcess();
  CQVX20Doc doc;
  doc.OnNewDocument();
  doc.EnsureLayout();
  CQVXPage* page = doc.GetPage(0);
  if (!page) return 0;
  PageDataPayload payload;
  if (!ReadPageData(fuzz::Bytes(data, size), &doc, page, &payload)) return 0;
  const CPoint at(3000, -4000);
  for (auto& s : payload.symbols) {
    const std::uint8_t type = s->GetType();
    if (type == static_cast<std::uint8_t>(SymbolType::StavesLayer) || type == static_cast<std::uint8_t>(SymbolType::OwnerDraw))
      continue;
    s->Offset(at.x - payload.anchor.x, at.y - payload.anchor.y);
    if (!page->AddSymbol(std::move(s))) break;
  }
  fuzz::ExerciseSong(doc);
  return 0;
}
