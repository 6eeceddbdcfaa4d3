#pragma once
// A DC for tests: it draws nothing and logs each call in logical coordinates together with
// the whole drawing state at that moment (selected pen, brush and font, colours, alignment,
// raster operation, mapping). Text extents are a fixed share of the em per byte.
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/dc.h"

struct CRecordedCall {
  std::string op;  // "Polyline", "Polygon", "PolyBezier", "Rectangle", "RoundRect", "Ellipse",
                   // "Arc", "Pie", "FillRect", "FrameRect", "InvertRect", "DrawFocusRect",
                   // "FillPath", "StrokePath", "StrokeAndFillPath", "TextOut", "SetPixel", "BitBlt"
  std::vector<CPoint> points;  // logical: line and curve points, arc ends, text reference point
  CRect rect;                  // logical: shapes, fills, the ExtTextOut rectangle
  std::string text;            // the bytes of a text call
  LOGBRUSH brush;              // FillRect / FrameRect brush
  COLORREF color = 0;          // SetPixel colour
  DWORD rop = 0;               // BitBlt raster operation
  CDCState state;              // everything selected when the call was made
};

class CRecordingDC : public CDC {
public:
  // The surface size (device pixels) and resolution the DC reports.
  explicit CRecordingDC(CSize deviceSize = CSize(1024, 768), int dpi = 96, bool printing = false);

  const std::vector<CRecordedCall>& Calls() const;
  void Clear();
  // The calls of one kind, in order.
  std::vector<CRecordedCall> Find(std::string_view op) const;
  // The texts drawn, in order.
  std::vector<std::string> Texts() const;
  // One line per call, for test failure messages.
  std::string Dump() const;
};
