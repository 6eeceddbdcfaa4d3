#pragma once
// The "QVX_PAGEDATA" drag payload: page symbols carried between page windows. Little-endian:
// u32 event count and as many event records (the page view writes none; readers skip
// them), the anchor (i32 x, i32 y: the top-left corner of the dragged selection in page
// coordinates), u32 symbol count, then the symbol records, each type byte first.
#include <cstdint>
#include <memory>
#include <vector>

#include "model/symbols/symbol.h"

class CObject;
class CQVX20Doc;

struct PageDataPayload {
  CPoint anchor;
  std::vector<std::unique_ptr<CQVXSymbol>> symbols;
};

std::vector<std::uint8_t> WritePageData(CPoint anchor, const std::vector<CQVXSymbol*>& symbols);
// Reads a payload; each symbol gets the document and the owner. False, with out emptied,
// when the payload is damaged anywhere: a count that does not fit the bytes, a bad event or
// symbol record, a layer marker that does not belong on a page.
bool ReadPageData(const std::vector<std::uint8_t>& bytes, CQVX20Doc* doc, CObject* owner, PageDataPayload* out);
