/*
 * Keeps drawing calls as data instead of drawing them, so that a caller can look at what was
 * drawn. Each override on the device appends one record holding the operation's name, a copy of
 * the DC state and the arguments it keeps. The DC's query methods read that list back in call
 * order, whole, filtered by name or as text. The list grows until Clear is called.
 */
#include "platform/gdi/recording_dc.h"

#include <cstdio>

namespace {

class CRecordingDevice : public CDCDevice {
public:
  // The size, resolution and printing flag only shape the answers to GetDeviceCaps and IsPrinting;
  // recorded coordinates are neither scaled nor clipped to them.
  CRecordingDevice(CSize size, int dpi, bool printing) : m_size(size), m_dpi(dpi), m_printing(printing) {}

  std::vector<CRecordedCall> calls;

  // Copies the state, so later changes to the DC leave the record as it was. The returned
  // reference points into the vector and holds only until the next Add, which may move the
  // records; callers fill it in at once.
  CRecordedCall& Add(const CDCState& s, const char* op) {
    calls.push_back(CRecordedCall{});
    calls.back().op = op;
    calls.back().state = s;
    return calls.back();
  }
  void Points(const CDCState& s, const char* op, const CPoint* pts, int n) {
    Add(s, op).points.assign(pts, pts + n);
  }

  void Polyline(const CDCState& s, const CPoint* p, int n) override { Points(s, "Polyline", p, n); }
  void Polygon(const CDCState& s, const CPoint* p, int n) override { Points(s, "Polygon", p, n); }
  void PolyBezier(const CDCState& s, const CPoint* p, int n) override { Points(s, "PolyBezier", p, n); }
  void Rectangle(const CDCState& s, const CRect& r) override { Add(s, "Rectangle").rect = r; }
  void RoundRect(const CDCState& s, const CRect& r, CPoint c) override {
    auto& call = Add(s, "RoundRect");
    call.rect = r;
    // The corner size travels as the single point, next to the rectangle.
    call.points = {c};
  }
  void Ellipse(const CDCState& s, const CRect& r) override { Add(s, "Ellipse").rect = r; }
  void Arc(const CDCState& s, const CRect& r, CPoint a, CPoint b) override {
    auto& call = Add(s, "Arc");
    call.rect = r;
    call.points = {a, b};
  }
  void Pie(const CDCState& s, const CRect& r, CPoint a, CPoint b) override {
    auto& call = Add(s, "Pie");
    call.rect = r;
    call.points = {a, b};
  }
  void FillRect(const CDCState& s, const CRect& r, const LOGBRUSH& b) override {
    auto& call = Add(s, "FillRect");
    call.rect = r;
    call.brush = b;
  }
  void FrameRect(const CDCState& s, const CRect& r, const LOGBRUSH& b) override {
    auto& call = Add(s, "FrameRect");
    call.rect = r;
    call.brush = b;
  }
  void InvertRect(const CDCState& s, const CRect& r) override { Add(s, "InvertRect").rect = r; }
  void DrawFocusRect(const CDCState& s, const CRect& r) override { Add(s, "DrawFocusRect").rect = r; }
  void Path(const CDCState& s, const CDCPath& path, bool fill, bool stroke) override {
    auto& call = Add(s, fill && stroke ? "StrokeAndFillPath" : fill ? "FillPath" : "StrokePath");
    for (const auto& e : path.elements) {
      // A Bezier element carries three points, a close none and the others one. A move, a Bezier
      // and a close thus record 1 + 3 + 0 = 4 points; the kinds of the elements are not kept.
      int n = e.op == CDCPath::Op::Bezier ? 3 : e.op == CDCPath::Op::Close ? 0 : 1;
      for (int i = 0; i < n; ++i) call.points.push_back(e.pts[i]);
    }
  }
  void TextOut(const CDCState& s, CPoint p, std::string_view text, UINT options, const CRect* rect,
               const int* dx) override {
    auto& call = Add(s, "TextOut");
    call.points = {p};
    // The view may not outlive the call, so the characters are copied. The options and the dx
    // spacing are not recorded.
    call.text = std::string(text);
    if (rect) call.rect = *rect;
  }
  COLORREF SetPixel(const CDCState& s, CPoint p, COLORREF c) override {
    auto& call = Add(s, "SetPixel");
    call.points = {p};
    call.color = c;
    return c;
  }
  BOOL BitBlt(const CDCState& s, const CRect& dst, CDC* src, CPoint srcPos, CSize srcSize,
              DWORD rop) override {
    auto& call = Add(s, "BitBlt");
    call.rect = dst;
    // The first point is the source position, the second the source size. The source DC itself is
    // not kept.
    call.points = {srcPos, CPoint(srcSize.cx, srcSize.cy)};
    call.rop = rop;
    return TRUE;
  }
  int GetDeviceCaps(int index) const override {
    switch (index) {
      case LOGPIXELSX:
      case LOGPIXELSY: return m_dpi;
      case HORZRES:
      case PHYSICALWIDTH: return m_size.cx;
      case VERTRES:
      case PHYSICALHEIGHT: return m_size.cy;
      // Whole-number millimetres, cut off rather than rounded: 6300 dots at 600 dpi give 266, not
      // 267. The resolution must not be zero.
      case HORZSIZE: return m_size.cx * 254 / (m_dpi * 10);
      case VERTSIZE: return m_size.cy * 254 / (m_dpi * 10);
      default: return CDCDevice::GetDeviceCaps(index);
    }
  }
  bool IsPrinting() const override { return m_printing; }

private:
  CSize m_size;
  int m_dpi;
  bool m_printing;
};

// The cast is unchecked, so the DC must still hold the device its constructor made.
CRecordingDevice* Device(const CDC* dc) { return static_cast<CRecordingDevice*>(dc->GetDevice()); }

}  // namespace

CRecordingDC::CRecordingDC(CSize deviceSize, int dpi, bool printing)
    : CDC(std::make_unique<CRecordingDevice>(deviceSize, dpi, printing)) {}

// A reference to the live list: later drawing adds to it and Clear empties it.
const std::vector<CRecordedCall>& CRecordingDC::Calls() const { return Device(this)->calls; }

void CRecordingDC::Clear() { Device(this)->calls.clear(); }

// Returns copies, which stay valid after more drawing or a Clear. The name must match exactly, and
// no match gives an empty list.
std::vector<CRecordedCall> CRecordingDC::Find(std::string_view op) const {
  std::vector<CRecordedCall> out;
  for (const auto& c : Calls())
    if (c.op == op) out.push_back(c);
  return out;
}

std::vector<std::string> CRecordingDC::Texts() const {
  std::vector<std::string> out;
  for (const auto& c : Calls())
    if (c.op == "TextOut") out.push_back(c.text);
  return out;
}

// One line per call, such as: Polyline (0,0) (10,0) pen=0/1/0000FF align=0 font=-12:Arial. Brush,
// pixel colour and raster operation are left out, so calls differing only in those read alike.
std::string CRecordingDC::Dump() const {
  std::string out;
  char buf[128];
  for (const auto& c : Calls()) {
    out += c.op;
    for (const auto& p : c.points) {
      std::snprintf(buf, sizeof buf, " (%d,%d)", p.x, p.y);
      out += buf;
    }
    if (!c.rect.IsRectNull()) {
      std::snprintf(buf, sizeof buf, " [%d,%d,%d,%d]", c.rect.left, c.rect.top, c.rect.right, c.rect.bottom);
      out += buf;
    }
    // Appended directly, not through buf, so a long text is not cut at the buffer's 128 bytes.
    if (!c.text.empty()) out += " \"" + c.text + "\"";
    std::snprintf(buf, sizeof buf, " pen=%u/%d/%06X align=%u font=%d:%s", c.state.pen.lopnStyle,
                  c.state.pen.lopnWidth.x, c.state.pen.lopnColor, c.state.textAlign,
                  c.state.font.lfHeight, c.state.font.lfFaceName);
    out += buf;
    out += '\n';
  }
  return out;
}
