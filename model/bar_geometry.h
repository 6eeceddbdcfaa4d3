#pragma once
// Where the parts of one bar of a track's staff go: the lead-in before the first tick, the
// right edge, and the scale from ticks to x. Shared by the staff drawings of every track.
#include <cstdint>

#include "platform/core/types.h"

class CBarInfo2;
class CDC;

struct CBarGeometry {
  static constexpr int kKeyIndent = 60;    // a key signature starts this far into the bar
  static constexpr int kBarlineRoom = 100;

  int lead = 0;       // time signature, left barline and key signature
  int keyWidth = 0;   // 0 when no key signature starts here
  int right = 0;      // x of the right edge
  int rightRoom = 0;  // room of a right barline that is not plain
  float tickScale = 0;
  int firstTickX = 0;  // x of the bar's start tick
  std::uint32_t endTick = 0;

  // The geometry of bar barIndex at (x, y) stretched by scale. With keyChange, a key
  // signature that starts at this bar widens the lead-in: drawn on keyDC at (x + 60, y)
  // when one is given, else only measured when measureKey is set.
  static CBarGeometry Of(const CBarInfo2& bar, int barIndex, int x, int y, float scale, BOOL keyChange,
                         CDC* keyDC, bool measureKey);
  // Whether keyChange makes a difference to the bar: a key signature starts at it.
  static bool StartsKey(const CBarInfo2& bar, int barIndex);
  // x of a tick of the bar.
  int TickX(const CBarInfo2& bar, std::uint32_t tick) const;
};
