#pragma once
// A drawing device for the model's tests: it logs text, polygons and fills with the state
// they were drawn in.
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"

struct DrawLog {
  struct Text {
    CPoint at;
    std::string text;
    COLORREF color;
    UINT align;
  };
  struct Poly {
    std::vector<CPoint> pts;
    int fillMode;
  };
  std::vector<Text> texts;
  std::vector<Poly> polygons;
  std::vector<CRect> fills;       // device pixels
  std::vector<CRect> rectangles;  // device pixels
};

class DrawLogDevice : public CDCDevice {
public:
  explicit DrawLogDevice(DrawLog* log) : m_log(log) {}
  void TextOut(const CDCState& s, CPoint p, std::string_view text, UINT, const CRect*, const int*) override {
    m_log->texts.push_back({p, std::string(text), s.textColor, s.textAlign});
  }
  void Polygon(const CDCState& s, const CPoint* pts, int count) override {
    m_log->polygons.push_back({std::vector<CPoint>(pts, pts + count), s.polyFillMode});
  }
  void FillRect(const CDCState& s, const CRect& r, const LOGBRUSH&) override { m_log->fills.push_back(ToDevice(s, r)); }
  void Rectangle(const CDCState& s, const CRect& r) override { m_log->rectangles.push_back(ToDevice(s, r)); }

private:
  static CRect ToDevice(const CDCState& s, const CRect& r) {
    return CRect(LogicalToDevice(s, r.TopLeft()), LogicalToDevice(s, r.BottomRight()));
  }
  DrawLog* m_log;
};

inline std::unique_ptr<CDC> MakeLoggingDC(DrawLog* log) {
  return std::make_unique<CDC>(std::make_unique<DrawLogDevice>(log));
}

// The score view's mapping: twips, y up, 1440 twips = 100 pixels.
inline void SetScoreMapping(CDC& dc) {
  dc.SetMapMode(MM_ISOTROPIC);
  dc.SetWindowExt(1440, -1440);
  dc.SetViewportExt(100, 100);
}
