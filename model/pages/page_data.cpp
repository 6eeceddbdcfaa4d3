/*
 * Turns a selection of page symbols into bytes and back. Writer and reader must keep the same
 * field order. The reader fills a local payload and moves it to the caller only when everything
 * was read, and it turns an archive exception into a false result.
 */
#include "model/pages/page_data.h"

#include <exception>

#include "model/event.h"
#include "model/symbols/layer_symbols.h"
#include "model/tab_track.h"
#include "platform/core/archive.h"

std::vector<std::uint8_t> WritePageData(CPoint anchor, const std::vector<CQVXSymbol*>& symbols) {
  CArchive ar;
  ar.WriteU32(0);
  ar.WriteI32(anchor.x);
  ar.WriteI32(anchor.y);
  std::uint32_t n = 0;
  // Nulls are left out of the count just as the loop below leaves them out of the records;
  // otherwise the reader would expect too many.
  for (const CQVXSymbol* s : symbols) n += s ? 1 : 0;
  ar.WriteU32(n);
  for (const CQVXSymbol* s : symbols)
    if (s) s->Save(ar);
  return ar.TakeBuffer();
}

bool ReadPageData(const std::vector<std::uint8_t>& bytes, CQVX20Doc* doc, CObject* owner, PageDataPayload* out) {
  out->symbols.clear();
  PageDataPayload p;
  try {
    CArchive ar(bytes);
    const std::uint32_t events = ar.ReadU32();
    ar.CheckCount(events, CTabTrack::kMinEventRecordSize);
    for (std::uint32_t i = 0; i < events; ++i) {
      CEvent2 skipped(nullptr, doc);
      // Reading an event is how the archive gets past it to the anchor.
      if (!skipped.Read(ar)) return false;
    }
    // Within a page, so that moving the symbols from it to a drop point stays in range.
    p.anchor.x = BoundReadCoordinate(ar.ReadI32());
    p.anchor.y = BoundReadCoordinate(ar.ReadI32());
    const std::uint32_t n = ar.ReadU32();
    ar.CheckCount(n, 1);
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint8_t type = ar.ReadU8();
      if (!LayerMarkerFitsOwner(type, owner)) return false;
      std::unique_ptr<CQVXSymbol> s = CreateSymbolByType(type);
      if (!s->Load(ar)) return false;
      s->SetDocument(doc);
      s->SetOwner(owner);
      p.symbols.push_back(std::move(s));
    }
  } catch (const std::exception&) {
    return false;
  }
  *out = std::move(p);
  return true;
}
