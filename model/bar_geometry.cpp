/*
 * Splits a bar's width into a fixed lead-in and a stretched rest, from which the tick scale
 * follows. Of works out all the fields once, and TickX then places single ticks with them.
 */
#include "model/bar_geometry.h"

#include "model/bar_info.h"
#include "model/symbols/symbol.h"
#include "model/theory/key_signature.h"

bool CBarGeometry::StartsKey(const CBarInfo2& bar, int barIndex) {
  const CKeySignature* key = bar.GetKeySignature();
  return key && key->GetStartBar() == barIndex;
}

CBarGeometry CBarGeometry::Of(const CBarInfo2& bar, int barIndex, int x, int y, float scale, BOOL keyChange,
                              CDC* keyDC, bool measureKey) {
  CBarGeometry g;
  g.lead = bar.GetTimeSignatureWidth() + (bar.GetLeftBarline() != 0 ? kBarlineRoom : 0);
  const CKeySignature* key = bar.GetKeySignature();
  if (keyChange && StartsKey(bar, barIndex) && (keyDC || measureKey)) {
    g.keyWidth = keyDC ? key->Draw(keyDC, x + kKeyIndent, y) : key->GetWidth();
    // The indent counts only when nothing else leads: a key 200 wide alone gives a lead of 260.
    const bool noLead = g.lead == 0;
    g.lead += g.keyWidth;
    if (noLead) g.lead += kKeyIndent;
  }
  g.right = x + g.lead + TruncToInt(static_cast<float>(bar.GetWidth() - g.lead) * scale);
  g.rightRoom = bar.GetRightBarline() != 0 ? kBarlineRoom : 0;
  // A bar of no length gets scale 0, which puts its ticks at firstTickX instead of dividing by
  // zero.
  g.tickScale = bar.GetLength() > 0
                    ? scale * static_cast<float>(bar.GetWidth() - g.lead - CBarInfo2::kLeadSpace - g.rightRoom) /
                          static_cast<float>(bar.GetLength())
                    : 0.0f;
  g.firstTickX = x + g.lead + TruncToInt(scale * static_cast<float>(CBarInfo2::kLeadSpace));
  g.endTick = bar.GetEndTick();
  return g;
}

int CBarGeometry::TickX(const CBarInfo2& bar, std::uint32_t tick) const {
  // Subtracting as double lets a tick before the bar go negative rather than wrap.
  return firstTickX + TruncToInt((static_cast<double>(tick) - bar.GetStartTick()) * tickScale);
}
