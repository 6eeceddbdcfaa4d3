#pragma once
// Pens and brushes of the drawn shapes. A stored pen style is the platform's pen style
// plus one, so that 0 can mean no pen; values other than the dialog's are passed on.
#include <cstdint>

#include "platform/core/types.h"

class CDC;
class CGdiObject;
class CPen;
class CBrush;

namespace shape_pen {
constexpr std::int32_t kNoPen = 0;
constexpr std::int32_t kSolidPen = 1;

// Stored pen widths are bounded to an inch of twips; the program writes at most 144. A
// damaged width would otherwise reach the device as billions of pixels.
constexpr std::int32_t kMaxPenWidth = 1440;
constexpr std::int32_t BoundPenWidth(std::int32_t width) {
  return width < 0 ? 0 : width > kMaxPenWidth ? kMaxPenWidth : width;
}

// Fill kinds; any value other than None and HorizontalHatch fills solid.
constexpr std::int32_t kNoFill = 0;
constexpr std::int32_t kSolidFill = 1;
constexpr std::int32_t kHorizontalHatch = 2;

// Selects the stock null pen for kNoPen, otherwise creates pen from the stored style and
// selects it. Returns what was selected before.
CGdiObject* SelectPen(CDC* dc, CPen& pen, std::int32_t storedStyle, int width, COLORREF color);
// Selects the stock null brush, a horizontal hatch or a solid brush in the fill colour.
CGdiObject* SelectBrush(CDC* dc, CBrush& brush, std::int32_t fillKind, COLORREF color);
}  // namespace shape_pen
