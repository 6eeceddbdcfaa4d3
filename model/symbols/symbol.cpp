/*
 * Supplies the default behaviour of every symbol: a box relative to its owner's anchor, a
 * one-character glyph, a selection frame and a fixed header record. The owner is a plain pointer
 * whose abilities are found by dynamic_cast, so anchoring, reordering and deletion fall back
 * quietly when it offers none. Draw leaves the frame in device pixels in m_rect, and later handle
 * tests work on that, so they depend on the symbol having been drawn.
 */
#include "model/symbols/symbol.h"

#include <algorithm>
#include <cmath>

#include "model/bar_info.h"
#include "platform/core/archive.h"
#include "platform/gdi/dc.h"

QVX_IMPLEMENT_DYNCREATE(CQVXSymbol)

int TruncToInt(double v) {
  // Tested first because clamp lets NaN through and converting NaN to int is undefined.
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp<double>(v, -kMaxDrawnOffset, kMaxDrawnOffset));
}

BOOL CQVXSymbol::HitTest(CPoint point, BOOL withAnchor) const {
  return GetRect(withAnchor).PtInRect(point) ? TRUE : FALSE;
}

BOOL CQVXSymbol::Track(CWnd* wnd, CPoint point, BOOL allowInvert, CWnd* clipWnd) {
  return CRectTracker::Track(wnd, point, allowInvert != 0, clipWnd) ? TRUE : FALSE;
}

BOOL CQVXSymbol::TrackRubberBand(CWnd* wnd, CPoint point, BOOL allowInvert) {
  return CRectTracker::TrackRubberBand(wnd, point, allowInvert != 0) ? TRUE : FALSE;
}

void CQVXSymbol::Select(int state) {
  m_nSelectState = state;
  // Draw sets the style just for selected symbols, so deselecting has to clear it here.
  if (state == 0) m_nStyle = 0;
}

CPoint CQVXSymbol::GetOwnerAnchor() const {
  // A null owner also ends up at (0, 0), since dynamic_cast of a null pointer yields null.
  if (const auto* owner = dynamic_cast<const CSymbolOwner*>(m_pOwner)) return owner->GetSymbolAnchor();
  return {0, 0};
}

void CQVXSymbol::ReorderInOwner(BOOL toFront) {
  // An owner that is itself a symbol is asked through ReorderChild, even if it is a CSymbolOwner
  // as well.
  if (auto* parent = dynamic_cast<CQVXSymbol*>(m_pOwner)) {
    parent->ReorderChild(this, toFront);
  } else if (auto* owner = dynamic_cast<CSymbolOwner*>(m_pOwner)) {
    owner->ReorderSymbol(this, toFront != 0);
  }
}

bool CQVXSymbol::DeleteFromOwner() {
  auto* owner = dynamic_cast<CSymbolOwner*>(m_pOwner);
  if (!owner) return false;
  // The list's ownership moves into this local, so the symbol lives until the reset. After a true
  // result the caller's pointer to it is dead.
  std::unique_ptr<CQVXSymbol> self = owner->RemoveSymbol(this);
  if (!self) return false;
  self.reset();  // deletes this; nothing may touch members afterwards
  return true;
}

CRect CQVXSymbol::GetNormalizedRect() const {
  CRect r = GetRect(FALSE);
  r.NormalizeRect();
  return r;
}

void CQVXSymbol::LoadHeader(CArchive& ar) {
  m_x = ar.ReadI16();
  m_y = ar.ReadI16();
  m_width = ar.ReadI16();
  m_height = ar.ReadI16();
  m_charCode = ar.ReadU8();
  m_track = ar.ReadI8();
  // Must be consumed, or the next record would start one byte early.
  ar.ReadU8();  // reserved
}

void CQVXSymbol::SaveHeader(CArchive& ar) const {
  ar.WriteU8(m_type);
  ar.WriteI16(m_x);
  ar.WriteI16(m_y);
  ar.WriteI16(m_width);
  ar.WriteI16(m_height);
  ar.WriteU8(m_charCode);
  ar.WriteI8(m_track);
  ar.WriteU8(0);  // reserved
}

BOOL CQVXSymbol::Load(CArchive& ar) {
  LoadHeader(ar);
  return TRUE;
}

BOOL CQVXSymbol::Save(CArchive& ar) const {
  SaveHeader(ar);
  return TRUE;
}

void CQVXSymbol::Resize(int dx, int dy) {
  int w = m_width + dx, h = m_height + dy;
  // The size stays positive, so shrinking cannot turn the box over: 15 with dx -20 gives 1, not
  // -5.
  m_width = static_cast<std::int16_t>(w < 2 ? 1 : w);
  m_height = static_cast<std::int16_t>(h < 2 ? 1 : h);
}

void CQVXSymbol::CopyGeometry(const CQVXSymbol& other) {
  m_charCode = other.m_charCode;
  m_x = other.m_x;
  m_y = other.m_y;
  m_width = other.m_width;
  m_height = other.m_height;
}

void CQVXSymbol::CopyFrom(const CQVXSymbol& other) {
  m_type = other.m_type;
  CopyGeometry(other);
  // The copy now points at the source's owner; whoever places it elsewhere must call SetOwner
  // afterwards.
  m_pOwner = other.m_pOwner;
}

void CQVXSymbol::SetSize(CSize size) {
  m_width = static_cast<std::int16_t>(size.cx);
  m_height = static_cast<std::int16_t>(size.cy);
}

CRect CQVXSymbol::GetRect(BOOL withAnchor) const {
  if (m_placementMode == 1) return GetSizeRect(withAnchor);
  CRect r(m_x, m_y, m_x + m_width, m_y + m_height);
  if (withAnchor) r.OffsetRect(GetOwnerAnchor());
  return r;
}

CRect CQVXSymbol::GetSizeRect(BOOL) const {
  int w = m_width, h = m_height;
  if (m_pOwner && m_pOwner->IsKindOf("CBarInfo2")) {
    if (const auto* bar = dynamic_cast<const CBarInfo2*>(m_pOwner)) {
      float scale = bar->GetTickScale();
      // A damaged or narrowed bar has no usable scale; count a unit per tick then.
      if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
      w = TruncToInt(static_cast<float>(m_width) / scale);
      // The divisor is negative because twips run upwards and units downwards: a height of -450
      // becomes 30. Off a bar both sizes are used unconverted.
      h = m_height / kTwipsPerUnitY;
    }
  }
  return {m_x, m_y, m_x + w, m_y + h};
}

void CQVXSymbol::Offset(int dx, int dy) {
  m_x = static_cast<std::int16_t>(m_x + dx);
  m_y = static_cast<std::int16_t>(m_y + dy);
}

CPoint CQVXSymbol::GetPosition(BOOL withAnchor) const {
  CPoint p(m_x, m_y);
  if (withAnchor) {
    CPoint a = GetOwnerAnchor();
    p.Offset(a.x, a.y);
  }
  return p;
}

void CQVXSymbol::SetPosition(int x, int y, BOOL absolute) {
  if (absolute) {
    CPoint a = GetOwnerAnchor();
    // Undoes what GetPosition adds: with the anchor at (100, 20), an absolute (130, 25) is stored
    // as (30, 5).
    x -= a.x;
    y -= a.y;
  }
  m_x = static_cast<std::int16_t>(x);
  m_y = static_cast<std::int16_t>(y);
}

void CQVXSymbol::Draw(CDC* dc, int ox, int oy, float sx, float sy) {
  const UINT oldAlign = dc->SetTextAlign(TA_LEFT | TA_TOP);
  const CPoint at(ox + TruncToInt(static_cast<float>(m_x) * sx), oy + TruncToInt(static_cast<float>(m_y) * sy));
  m_ptLastDrawn = at;
  if (m_nSelectState != 0) {
    dc->SetTextColor(RGB(255, 0, 0));
    m_nStyle = 0;
    CRect box(at.x, at.y, at.x + 360, at.y - 480);  // twips, y up: 480 below the glyph's top
    dc->LPtoDP(&box);
    // Widened after the conversion to device points, so the margin is 4 pixels at any zoom.
    box.InflateRect(4, 4);
    m_rect = box;
    CRectTracker::Draw(dc);
  }
  const char glyph = static_cast<char>(m_charCode);
  dc->TextOut(at.x, at.y, std::string_view(&glyph, 1));
  // The alignment is restored to the caller's, but the text colour is left black whatever it was
  // before.
  dc->SetTextAlign(oldAlign);
  dc->SetTextColor(RGB(0, 0, 0));
}
