/*
 * Copies, reads and writes a stroke's points and three kept values; Load and Save must keep the
 * same field order.
 */
#include "model/symbols/freehand_graphic.h"

#include "platform/core/archive.h"

void CFreehandGraphic::CopyFrom(const CQVXSymbol& other) {
  CQVXGraphic::CopyFrom(other);
  if (const auto* stroke = dynamic_cast<const CFreehandGraphic*>(&other)) {
    m_points = stroke->m_points;
    m_kept = stroke->m_kept;
  }
}

BOOL CFreehandGraphic::Load(CArchive& ar) {
  LoadHeader(ar);
  for (std::int32_t& v : m_kept) v = ar.ReadI32();
  const std::int32_t count = ar.ReadI32();
  // Cleared before the early return, so a count of 0 or less leaves no old points.
  m_points.clear();
  if (count <= 0) return TRUE;
  // The count is checked at 8 bytes a point before it sizes the vector.
  ar.CheckCount(static_cast<std::uint64_t>(count), kPointSize);
  m_points.resize(static_cast<std::size_t>(count));
  for (CPoint& p : m_points) {
    p.x = ar.ReadI32();
    p.y = ar.ReadI32();
  }
  return TRUE;
}

BOOL CFreehandGraphic::Save(CArchive& ar) const {
  SaveHeader(ar);
  for (std::int32_t v : m_kept) ar.WriteI32(v);
  ar.WriteI32(static_cast<std::int32_t>(m_points.size()));
  for (const CPoint& p : m_points) {
    ar.WriteI32(p.x);
    ar.WriteI32(p.y);
  }
  return TRUE;
}
