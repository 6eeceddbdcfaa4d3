/*
 * Lets an owner's own contents take a place in its symbol list: drawing a marker calls back into
 * the owner. The staves marker reaches a page through an interface, the owner-draw marker reaches
 * a symbol through DrawLayer with the origin and scales it was given.
 */
#include "model/symbols/layer_symbols.h"

#include "platform/core/archive.h"

void CStavesLayerSymbol::Draw(CDC* dc, int, int, float, float) {
  if (!m_pOwner || !m_pOwner->IsKindOf("CQVXPage")) return;
  if (auto* page = dynamic_cast<CStavesLayerOwner*>(m_pOwner)) page->DrawStaves(dc);
}

BOOL CStavesLayerSymbol::Save(CArchive& ar) const {
  ar.WriteU8(m_type);
  return TRUE;
}

COwnerDrawSymbol::COwnerDrawSymbol() : CQVXSymbol(static_cast<std::uint8_t>(SymbolType::OwnerDraw)) {
  m_x = 0;
  m_y = 0;
  m_width = 0;
  m_height = 0;
}

void COwnerDrawSymbol::Draw(CDC* dc, int ox, int oy, float sx, float sy) {
  // A marker that owned itself would call back into itself, so that case is excluded.
  if (auto* owner = dynamic_cast<CQVXSymbol*>(m_pOwner); owner && owner != this) owner->DrawLayer(dc, ox, oy, sx, sy);
}

// Save writes the type byte but Load starts at x, so the caller must have consumed it.
BOOL COwnerDrawSymbol::Load(CArchive& ar) {
  m_x = ar.ReadI16();
  m_y = ar.ReadI16();
  return TRUE;
}

BOOL COwnerDrawSymbol::Save(CArchive& ar) const {
  ar.WriteU8(m_type);
  ar.WriteI16(m_x);
  ar.WriteI16(m_y);
  return TRUE;
}

bool LayerMarkerFitsOwner(std::uint8_t type, const CObject* owner) {
  switch (static_cast<SymbolType>(type)) {
    case SymbolType::StavesLayer: return owner && owner->IsKindOf("CQVXPage");
    case SymbolType::OwnerDraw: return owner && owner->IsKindOf("CQVXFbdSymbol");
    default: return true;
  }
}
