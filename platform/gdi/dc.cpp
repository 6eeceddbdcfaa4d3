/*
 * Keeps the drawing state (mapping, selected objects, colours, clip) in a CDCState and passes it,
 * with logical coordinates, to a CDCDevice that does the drawing. While a path is open, lines,
 * polygons, Bezier curves and rectangles are collected in m_path instead, and a fill or stroke
 * call after EndPath hands them over. Without a device the state still changes, and measurements
 * come from the estimates of a plain CDCDevice. The clip is held in device pixels, so a later
 * mapping change does not move it.
 */
#include "platform/gdi/dc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/gdi/memory_device.h"
#include <utility>

namespace {

// Halves go upwards for negative values too: 2.5 gives 3 and -2.5 gives -2. Moving an origin by
// whole pixels therefore does not alter how a coordinate rounds.
int RoundHalfUp(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// a * b / c rounded half away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  // The product is formed in 64 bits so that two large ints cannot overflow it.
  long long n = static_cast<long long>(a) * b;
  long long q = n / c, r = n % c;
  // Doubling the remainder avoids halving an odd c. For 7 * 1 / 2, q is 3 and r is 1, so 2 >= 2
  // lifts q to 4; for -7 the result is -4.
  if (2 * std::llabs(r) >= std::llabs(static_cast<long long>(c))) q += ((n < 0) != (c < 0)) ? -1 : 1;
  return static_cast<int>(q);
}

// Em height of a font in logical units.
int EmHeight(const LOGFONT& lf) {
  // A negative lfHeight is the em height itself, a positive one a cell height taken as 1.2 em. So
  // -12 gives 12, and 12 gives 10.
  if (lf.lfHeight < 0) return -lf.lfHeight;
  if (lf.lfHeight > 0) return std::max(1, RoundHalfUp(lf.lfHeight / 1.2));
  return 13;
}

}  // namespace

// Without a real font the extent is a fixed share of the em per byte.
CSize CDCDevice::GetTextExtent(const CDCState& s, std::string_view text) {
  // An em of 10 and four bytes of text give 20 by 12.
  int em = EmHeight(s.font);
  return CSize(RoundHalfUp(em * 0.5 * static_cast<double>(text.size())), RoundHalfUp(em * 1.2));
}

void CDCDevice::GetTextMetrics(const CDCState& s, TEXTMETRIC* tm) {
  int em = EmHeight(s.font);
  *tm = TEXTMETRIC{};
  tm->tmHeight = RoundHalfUp(em * 1.2);
  tm->tmAscent = RoundHalfUp(em * 0.95);
  // Derived by subtraction so that ascent and descent add up to the height after rounding. An em
  // of 20 gives height 24, ascent 19, descent 5 and internal leading 4.
  tm->tmDescent = tm->tmHeight - tm->tmAscent;
  tm->tmInternalLeading = tm->tmHeight - em;
  tm->tmAveCharWidth = RoundHalfUp(em * 0.5);
  tm->tmMaxCharWidth = em;
  tm->tmWeight = s.font.lfWeight;
  tm->tmItalic = s.font.lfItalic;
  tm->tmUnderlined = s.font.lfUnderline;
  tm->tmPitchAndFamily = s.font.lfPitchAndFamily;
  tm->tmCharSet = s.font.lfCharSet;
}

int CDCDevice::GetDeviceCaps(int index) const {
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case HORZRES: return 1024;
    case VERTRES: return 768;
    // The millimetre sizes agree with the pixel counts at 96 dpi: 1024 / 96 * 25.4 is about 271,
    // and 768 / 96 * 25.4 about 203.
    case HORZSIZE: return 271;
    case VERTSIZE: return 203;
    case BITSPIXEL: return 32;
    default: return 0;
  }
}

CDC::CDC() : CDC(nullptr) {}

CDC::CDC(std::unique_ptr<CDCDevice> device) : m_device(std::move(device)) {
  // Stock objects are in place from the start, so the first pen, brush or font selected returns an
  // old one that the caller can select back.
  m_state.penObject = static_cast<CPen*>(CGdiObject::GetStockObject(BLACK_PEN));
  m_state.brushObject = static_cast<CBrush*>(CGdiObject::GetStockObject(WHITE_BRUSH));
  m_state.fontObject = static_cast<CFont*>(CGdiObject::GetStockObject(SYSTEM_FONT));
  m_state.pen = m_state.penObject->GetLog();
  m_state.brush = m_state.brushObject->GetLog();
  m_state.font = m_state.fontObject->GetLog();
}

CDC::~CDC() = default;

void CDC::SetDevice(std::unique_ptr<CDCDevice> device) { m_device = std::move(device); }

BOOL CDC::CreateCompatibleDC(CDC* other) {
  m_device = CreateMemoryDevice(other ? other->GetDeviceCaps(LOGPIXELSX) : 96);
  // SelectObject cannot tell a device about a bitmap when there is none yet, so a bitmap selected
  // earlier is announced here.
  if (m_state.bitmapObject) m_device->BitmapSelected(m_state.bitmapObject);
  return TRUE;
}

BOOL CDC::DeleteDC() {
  m_device.reset();
  // Cleared with the device, otherwise a later CreateCompatibleDC would hand this bitmap to the
  // new one. The other selections, the mapping and the saved states stay.
  m_state.bitmapObject = nullptr;
  return TRUE;
}

int CDC::GetDeviceCaps(int index) const {
  if (m_device) return m_device->GetDeviceCaps(index);
  return CDCDevice().GetDeviceCaps(index);
}

BOOL CDC::IsPrinting() const { return m_device && m_device->IsPrinting(); }
int CDC::StartDoc(const char* docName) { return m_device ? m_device->StartDoc(docName) : -1; }
int CDC::EndDoc() { return m_device ? m_device->EndDoc() : -1; }
int CDC::AbortDoc() { return m_device ? m_device->AbortDoc() : -1; }
int CDC::StartPage() { return m_device ? m_device->StartPage() : -1; }
int CDC::EndPage() { return m_device ? m_device->EndPage() : -1; }

int CDC::SaveDC() {
  m_saved.push_back(m_state);
  return static_cast<int>(m_saved.size());
}

BOOL CDC::RestoreDC(int savedDC) {
  // Negative values count back from the latest save: with three saved states, -1 means level 3 and
  // -3 means level 1. A value of 0 fails the range check below.
  int level = savedDC < 0 ? static_cast<int>(m_saved.size()) + 1 + savedDC : savedDC;
  if (level < 1 || level > static_cast<int>(m_saved.size())) return FALSE;
  CBitmap* before = m_state.bitmapObject;
  m_state = m_saved[static_cast<size_t>(level - 1)];
  // Drops the restored level and those above it, so restoring level 1 of 3 leaves nothing saved.
  m_saved.resize(static_cast<size_t>(level - 1));
  // The device is told about bitmap changes separately from the state, so a restore that brings
  // back another bitmap has to announce it.
  if (m_device && before != m_state.bitmapObject) m_device->BitmapSelected(m_state.bitmapObject);
  return TRUE;
}

// ---- mapping ----

int CDC::SetMapMode(int mode) {
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  int old = m_state.mapMode;
  int dpiX = GetDeviceCaps(LOGPIXELSX), dpiY = GetDeviceCaps(LOGPIXELSY);
  // The negative y extent makes logical y grow upwards. In MM_LOENGLISH at 96 dpi, 100 units cover
  // 96 pixels, so y = 100 lies 96 pixels above the origin.
  auto fixed = [&](int unitsPerInch) {
    m_state.windowExt = CSize(unitsPerInch, unitsPerInch);
    m_state.viewportExt = CSize(dpiX, -dpiY);
  };
  switch (mode) {
    case MM_TEXT:
      m_state.windowExt = CSize(1, 1);
      m_state.viewportExt = CSize(1, 1);
      break;
    case MM_LOMETRIC: fixed(254); break;
    case MM_HIMETRIC: fixed(2540); break;
    case MM_LOENGLISH: fixed(100); break;
    case MM_HIENGLISH: fixed(1000); break;
    case MM_TWIPS: fixed(1440); break;
    case MM_ISOTROPIC:
      // Starts from the device's size in tenths of a millimetre against its pixels, and
      // keeps units equal from then on.
      m_state.windowExt = CSize(std::max(1, GetDeviceCaps(HORZSIZE) * 10), std::max(1, GetDeviceCaps(VERTSIZE) * 10));
      m_state.viewportExt = CSize(std::max(1, GetDeviceCaps(HORZRES)), -std::max(1, GetDeviceCaps(VERTRES)));
      m_state.mapMode = mode;
      FixIsotropic();
      return old;
    case MM_ANISOTROPIC:
      // Keeps the extents of the previous mode.
      break;
  }
  m_state.mapMode = mode;
  return old;
}

CPoint CDC::SetWindowOrg(int x, int y) {
  CPoint old = m_state.windowOrg;
  m_state.windowOrg = CPoint(x, y);
  return old;
}

CPoint CDC::OffsetWindowOrg(int dx, int dy) {
  CPoint old = m_state.windowOrg;
  m_state.windowOrg.Offset(dx, dy);
  return old;
}

CPoint CDC::SetViewportOrg(int x, int y) {
  CPoint old = m_state.viewportOrg;
  m_state.viewportOrg = CPoint(x, y);
  return old;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy) {
  CPoint old = m_state.viewportOrg;
  m_state.viewportOrg.Offset(dx, dy);
  return old;
}

CSize CDC::SetWindowExt(int cx, int cy) {
  CSize old = m_state.windowExt;
  // The other modes fix their own extents: a call there changes nothing and returns the current
  // value.
  if (m_state.mapMode != MM_ISOTROPIC && m_state.mapMode != MM_ANISOTROPIC) return old;
  // The coordinate conversions divide by both extents, so a zero is refused here and in
  // SetViewportExt, with (0, 0) as the sign of failure.
  if (cx == 0 || cy == 0) return CSize(0, 0);
  m_state.windowExt = CSize(cx, cy);
  if (m_state.mapMode == MM_ISOTROPIC) FixIsotropic();
  return old;
}

CSize CDC::SetViewportExt(int cx, int cy) {
  CSize old = m_state.viewportExt;
  if (m_state.mapMode != MM_ISOTROPIC && m_state.mapMode != MM_ANISOTROPIC) return old;
  if (cx == 0 || cy == 0) return CSize(0, 0);
  m_state.viewportExt = CSize(cx, cy);
  // This may shrink the viewport extent just stored. In isotropic mode, set the window extent
  // before the viewport extent; the other way round, SetWindowExt works from a viewport that has
  // already been shrunk to the old ratio.
  if (m_state.mapMode == MM_ISOTROPIC) FixIsotropic();
  return old;
}

// Isotropic mode: the axis whose logical unit would come out larger is shrunk so one
// logical unit has the same physical length on both axes. Signs are kept.
void CDC::FixIsotropic() {
  CSize& ve = m_state.viewportExt;
  const CSize& we = m_state.windowExt;
  double xdim = std::fabs(static_cast<double>(ve.cx) / we.cx) / GetDeviceCaps(LOGPIXELSX);
  double ydim = std::fabs(static_cast<double>(ve.cy) / we.cy) / GetDeviceCaps(LOGPIXELSY);
  // With 96 dpi and the default sizes, MM_ISOTROPIC starts with 2710 by 2030 units on 1024 by -768
  // pixels. The y unit is slightly larger, so the y extent shrinks to -767 and x stays.
  if (xdim > ydim) {
    int v = RoundHalfUp(ve.cx * ydim / xdim);
    // An extent that rounds to 0 becomes 1 or -1, since the conversions divide by it; the sign
    // keeps the axis direction.
    ve.cx = v ? v : (ve.cx >= 0 ? 1 : -1);
  } else if (ydim > xdim) {
    int v = RoundHalfUp(ve.cy * xdim / ydim);
    ve.cy = v ? v : (ve.cy >= 0 ? 1 : -1);
  }
}

CPoint CDC::ToDevice(CPoint p) const { return LogicalToDevice(m_state, p); }
CPoint CDC::ToLogical(CPoint p) const { return DeviceToLogical(m_state, p); }

CPoint LogicalToDevice(const CDCState& s, CPoint p) {
  // Works in double and rounds once at the end. In MM_LOENGLISH at 96 dpi with both origins at 0,
  // (50, 100) becomes (48, -96).
  double x = static_cast<double>(p.x - s.windowOrg.x) * s.viewportExt.cx / s.windowExt.cx + s.viewportOrg.x;
  double y = static_cast<double>(p.y - s.windowOrg.y) * s.viewportExt.cy / s.windowExt.cy + s.viewportOrg.y;
  return CPoint(RoundHalfUp(x), RoundHalfUp(y));
}

CPoint DeviceToLogical(const CDCState& s, CPoint p) {
  double x = static_cast<double>(p.x - s.viewportOrg.x) * s.windowExt.cx / s.viewportExt.cx + s.windowOrg.x;
  double y = static_cast<double>(p.y - s.viewportOrg.y) * s.windowExt.cy / s.viewportExt.cy + s.windowOrg.y;
  return CPoint(RoundHalfUp(x), RoundHalfUp(y));
}

void CDC::LPtoDP(CPoint* pts, int count) const {
  for (int i = 0; pts && i < count; ++i) pts[i] = ToDevice(pts[i]);
}

void CDC::LPtoDP(CRect* rect) const {
  // The corners are converted one by one and not sorted, so an axis that changes direction swaps
  // its two edges. Callers that compare edges normalise the result.
  if (!rect) return;
  *rect = CRect(ToDevice(rect->TopLeft()), ToDevice(rect->BottomRight()));
}

void CDC::LPtoDP(CSize* size) const {
  if (!size) return;
  // A size has no origin or direction, so the extents enter as absolute values: a height of 50 in
  // MM_LOENGLISH at 96 dpi gives 48, not -48.
  size->cx = MulDiv(size->cx, std::abs(m_state.viewportExt.cx), std::abs(m_state.windowExt.cx));
  size->cy = MulDiv(size->cy, std::abs(m_state.viewportExt.cy), std::abs(m_state.windowExt.cy));
}

void CDC::DPtoLP(CPoint* pts, int count) const {
  for (int i = 0; pts && i < count; ++i) pts[i] = ToLogical(pts[i]);
}

void CDC::DPtoLP(CRect* rect) const {
  if (!rect) return;
  *rect = CRect(ToLogical(rect->TopLeft()), ToLogical(rect->BottomRight()));
}

void CDC::DPtoLP(CSize* size) const {
  if (!size) return;
  size->cx = MulDiv(size->cx, std::abs(m_state.windowExt.cx), std::abs(m_state.viewportExt.cx));
  size->cy = MulDiv(size->cy, std::abs(m_state.windowExt.cy), std::abs(m_state.viewportExt.cy));
}

// ---- objects ----

CPen* CDC::SelectObject(CPen* pen) {
  // A null or uncreated object leaves the selection as it was, in this and the other overloads.
  // Callers must not take the null result for an old object to put back.
  if (!pen || !pen->IsCreated()) return nullptr;
  CPen* old = m_state.penObject;
  m_state.penObject = pen;
  m_state.pen = pen->GetLog();
  return old;
}

CBrush* CDC::SelectObject(CBrush* brush) {
  if (!brush || !brush->IsCreated()) return nullptr;
  CBrush* old = m_state.brushObject;
  m_state.brushObject = brush;
  m_state.brush = brush->GetLog();
  return old;
}

CFont* CDC::SelectObject(CFont* font) {
  if (!font || !font->IsCreated()) return nullptr;
  CFont* old = m_state.fontObject;
  m_state.fontObject = font;
  // The LOGFONT is copied at selection, so a font object that is changed afterwards has to be
  // selected again to take effect.
  m_state.font = font->GetLog();
  return old;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  if (!bitmap || !bitmap->IsCreated()) return nullptr;
  CBitmap* old = m_state.bitmapObject;
  m_state.bitmapObject = bitmap;
  if (m_device) m_device->BitmapSelected(bitmap);
  return old;
}

CGdiObject* CDC::SelectObject(CGdiObject* object) {
  if (!object) return nullptr;
  // The casts are unchecked and rely on GetKind() matching the object's real class.
  switch (object->GetKind()) {
    case CGdiObject::Kind::Pen: return SelectObject(static_cast<CPen*>(object));
    case CGdiObject::Kind::Brush: return SelectObject(static_cast<CBrush*>(object));
    case CGdiObject::Kind::Font: return SelectObject(static_cast<CFont*>(object));
    case CGdiObject::Kind::Bitmap: return SelectObject(static_cast<CBitmap*>(object));
  }
  return nullptr;
}

CGdiObject* CDC::SelectStockObject(int index) { return SelectObject(CGdiObject::GetStockObject(index)); }

// ---- attributes ----

COLORREF CDC::SetTextColor(COLORREF c) { return std::exchange(m_state.textColor, c & 0xFFFFFF); }
// Dropping the top byte keeps stored colours in the 0x00BBGGRR form.
COLORREF CDC::SetBkColor(COLORREF c) { return std::exchange(m_state.bkColor, c & 0xFFFFFF); }

int CDC::SetBkMode(int mode) {
  // Here, in SetROP2 and in SetPolyFillMode, 0 means the value was refused and the old one still
  // applies.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return std::exchange(m_state.bkMode, mode);
}

UINT CDC::SetTextAlign(UINT flags) { return std::exchange(m_state.textAlign, flags); }

int CDC::SetROP2(int rop) {
  if (rop < R2_BLACK || rop > R2_WHITE) return 0;
  return std::exchange(m_state.rop2, rop);
}

int CDC::SetPolyFillMode(int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  return std::exchange(m_state.polyFillMode, mode);
}

// ---- lines and shapes ----

CPoint CDC::MoveTo(int x, int y) {
  if (InPath()) PathMove(CPoint(x, y));
  return std::exchange(m_state.currentPos, CPoint(x, y));
}

BOOL CDC::LineTo(int x, int y) {
  CPoint pts[2] = {m_state.currentPos, CPoint(x, y)};
  if (InPath()) {
    // No figure is open after BeginPath or CloseFigure, so the line first starts one at the
    // current position. A MoveTo made before BeginPath therefore still sets where the path begins.
    if (!m_figureOpen) PathMove(pts[0]);
    PathLine(pts[1]);
  } else if (m_device) {
    m_device->Polyline(m_state, pts, 2);
  }
  m_state.currentPos = pts[1];
  return TRUE;
}

BOOL CDC::Polyline(const CPoint* pts, int count) {
  // Polyline brings its own start point: it neither reads nor moves the current position.
  if (!pts || count < 2) return FALSE;
  if (InPath()) {
    PathMove(pts[0]);
    for (int i = 1; i < count; ++i) PathLine(pts[i]);
    return TRUE;
  }
  if (m_device) m_device->Polyline(m_state, pts, count);
  return TRUE;
}

BOOL CDC::Polygon(const CPoint* pts, int count) {
  if (!pts || count < 2) return FALSE;
  if (InPath()) {
    PathMove(pts[0]);
    for (int i = 1; i < count; ++i) PathLine(pts[i]);
    CloseFigure();
    return TRUE;
  }
  if (m_device) m_device->Polygon(m_state, pts, count);
  return TRUE;
}

BOOL CDC::PolyBezier(const CPoint* pts, int count) {
  // One start point and three more per curve: 4, 7, 10 and so on. With 7 points, the second curve
  // starts at pts[3], where the first one ends.
  if (!pts || count < 4 || (count - 1) % 3 != 0) return FALSE;
  if (InPath()) {
    PathMove(pts[0]);
    for (int i = 1; i + 2 < count; i += 3)
      m_path.elements.push_back({CDCPath::Op::Bezier, {pts[i], pts[i + 1], pts[i + 2]}});
    return TRUE;
  }
  if (m_device) m_device->PolyBezier(m_state, pts, count);
  return TRUE;
}

BOOL CDC::Rectangle(int l, int t, int r, int b) {
  if (InPath()) {
    PathMove(CPoint(l, t));
    PathLine(CPoint(r, t));
    PathLine(CPoint(r, b));
    PathLine(CPoint(l, b));
    return CloseFigure();
  }
  if (m_device) m_device->Rectangle(m_state, CRect(l, t, r, b));
  return TRUE;
}

BOOL CDC::RoundRect(int l, int t, int r, int b, int w, int h) {
  if (m_device) m_device->RoundRect(m_state, CRect(l, t, r, b), CPoint(w, h));
  return TRUE;
}

BOOL CDC::Ellipse(int l, int t, int r, int b) {
  if (m_device) m_device->Ellipse(m_state, CRect(l, t, r, b));
  return TRUE;
}

BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  if (m_device) m_device->Arc(m_state, CRect(x1, y1, x2, y2), CPoint(x3, y3), CPoint(x4, y4));
  return TRUE;
}

BOOL CDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  if (m_device) m_device->Pie(m_state, CRect(x1, y1, x2, y2), CPoint(x3, y3), CPoint(x4, y4));
  return TRUE;
}

void CDC::FillRect(const CRect& r, CBrush* brush) {
  if (!brush || !brush->IsCreated()) return;
  if (m_device) m_device->FillRect(m_state, r, brush->GetLog());
}

// Like the framework's: the background colour stays set to c afterwards.
void CDC::FillSolidRect(const CRect& r, COLORREF c) {
  SetBkColor(c);
  if (m_device) m_device->FillRect(m_state, r, LOGBRUSH{BS_SOLID, c & 0xFFFFFF, 0});
}

void CDC::FrameRect(const CRect& r, CBrush* brush) {
  if (!brush || !brush->IsCreated()) return;
  if (m_device) m_device->FrameRect(m_state, r, brush->GetLog());
}

void CDC::InvertRect(const CRect& r) {
  if (m_device) m_device->InvertRect(m_state, r);
}

void CDC::Draw3dRect(const CRect& r, COLORREF topLeft, COLORREF bottomRight) {
  // A negative width or height reaches back inside the rectangle. For 10 by 10 at (0, 0), the
  // right strip runs from x = 10 back to 9. The top and left strips stop one unit short, which
  // leaves the top-right and bottom-left corners to bottomRight. FillSolidRect also leaves the
  // background colour set to bottomRight.
  int w = r.Width(), h = r.Height();
  FillSolidRect(r.left, r.top, w - 1, 1, topLeft);
  FillSolidRect(r.left, r.top, 1, h - 1, topLeft);
  FillSolidRect(r.left + w, r.top, -1, h, bottomRight);
  FillSolidRect(r.left, r.top + h, w, -1, bottomRight);
}

void CDC::DrawFocusRect(const CRect& r) {
  if (m_device) m_device->DrawFocusRect(m_state, r);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF c) {
  // 0xFFFFFFFF cannot be mistaken for a colour, because colours here have a zero top byte.
  return m_device ? m_device->SetPixel(m_state, CPoint(x, y), c & 0xFFFFFF) : 0xFFFFFFFF;
}

COLORREF CDC::GetPixel(int x, int y) const {
  return m_device ? m_device->GetPixel(m_state, CPoint(x, y)) : 0xFFFFFFFF;
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop) {
  if (!m_device) return FALSE;
  // Uses the same device call as StretchBlt, with equal source and destination sizes.
  return m_device->BitBlt(m_state, CRect(x, y, x + width, y + height), src, CPoint(xSrc, ySrc),
                          CSize(width, height), rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth,
                     int srcHeight, DWORD rop) {
  if (!m_device) return FALSE;
  return m_device->BitBlt(m_state, CRect(x, y, x + width, y + height), src, CPoint(xSrc, ySrc),
                          CSize(srcWidth, srcHeight), rop);
}

// ---- paths ----

BOOL CDC::BeginPath() {
  // Starting again throws away a path that is still open or was finished but not drawn.
  m_path.Clear();
  m_pathOpen = true;
  m_pathReady = false;
  m_figureOpen = false;
  return TRUE;
}

BOOL CDC::EndPath() {
  if (!m_pathOpen) return FALSE;
  m_pathOpen = false;
  m_pathReady = true;
  return TRUE;
}

BOOL CDC::AbortPath() {
  m_path.Clear();
  m_pathOpen = m_pathReady = m_figureOpen = false;
  return TRUE;
}

BOOL CDC::CloseFigure() {
  if (!m_pathOpen || !m_figureOpen) return FALSE;
  m_path.elements.push_back({CDCPath::Op::Close, {}});
  m_figureOpen = false;
  return TRUE;
}

void CDC::PathMove(CPoint p) {
  m_path.elements.push_back({CDCPath::Op::Move, {p}});
  m_figureOpen = true;
}

void CDC::PathLine(CPoint p) { m_path.elements.push_back({CDCPath::Op::Line, {p}}); }

BOOL CDC::DrawPath(bool fill, bool stroke) {
  // Drawing uses the path up: EndPath must come first, and a second fill or stroke fails until
  // another path has been built. StrokeAndFillPath exists for doing both.
  if (!m_pathReady) return FALSE;
  if (m_device) m_device->Path(m_state, m_path, fill, stroke);
  m_path.Clear();
  m_pathReady = false;
  return TRUE;
}

BOOL CDC::FillPath() { return DrawPath(true, false); }
BOOL CDC::StrokePath() { return DrawPath(false, true); }
BOOL CDC::StrokeAndFillPath() { return DrawPath(true, true); }

// ---- text ----

BOOL CDC::TextOut(int x, int y, std::string_view text) { return ExtTextOut(x, y, 0, nullptr, text); }

BOOL CDC::ExtTextOut(int x, int y, UINT options, const CRect* rect, std::string_view text, const int* dx) {
  bool updateCp = (m_state.textAlign & TA_UPDATECP) != 0;
  // With TA_UPDATECP the text starts at the current position, and x and y are ignored.
  CPoint p = updateCp ? m_state.currentPos : CPoint(x, y);
  if (m_device) {
    // ETO_CLIPPED narrows the clip for this call alone, so the old one is put back at the end. The
    // opaque background is filled before that narrowing and before the text, which would otherwise
    // be covered; it is painted for empty text too.
    std::optional<CRect> savedClip = m_state.clip;
    if (rect && (options & ETO_OPAQUE)) m_device->FillRect(m_state, *rect, LOGBRUSH{BS_SOLID, m_state.bkColor, 0});
    if (rect && (options & ETO_CLIPPED)) IntersectClipRect(*rect);
    if (!text.empty()) m_device->TextOut(m_state, p, text, options, rect, dx);
    m_state.clip = savedClip;
  }
  if (updateCp) {
    int width = 0;
    if (dx) {
      // dx needs one entry per byte of text.
      for (size_t i = 0; i < text.size(); ++i) width += dx[i];
    } else {
      width = GetTextExtent(text).cx;
    }
    // The position moves along the text, in the direction the text runs on the device.
    int sign = (m_state.viewportExt.cx < 0) != (m_state.windowExt.cx < 0) ? -1 : 1;
    // With positive extents, a start at x = 100 and a width of 30, left-aligned text moves the
    // position to 130 and right-aligned text to 70. Centred text leaves it alone.
    UINT h = m_state.textAlign & TA_HORZ_MASK;
    if (h == TA_LEFT) m_state.currentPos.x = p.x + sign * width;
    else if (h == TA_RIGHT) m_state.currentPos.x = p.x - sign * width;
  }
  return TRUE;
}

CSize CDC::GetTextExtent(std::string_view text) const {
  if (m_device) return m_device->GetTextExtent(m_state, text);
  return CDCDevice().GetTextExtent(m_state, text);
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* tm) const {
  if (!tm) return FALSE;
  if (m_device) m_device->GetTextMetrics(m_state, tm);
  else CDCDevice().GetTextMetrics(m_state, tm);
  return TRUE;
}

int CDC::DrawText(const char* text, int count, CRect* rect, UINT format) {
  if (!text) return 0;
  // A negative count takes the text up to its terminating zero.
  std::string_view sv = count < 0 ? std::string_view(text) : std::string_view(text, static_cast<size_t>(count));
  return DrawText(sv, rect, format);
}

namespace {

std::string StripPrefixes(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      // The byte after '&' is copied without being looked at, so "&File" gives "File" and "A&&B"
      // gives "A&B". An '&' at the very end is dropped.
      if (i + 1 < s.size()) out += s[++i];
      continue;
    }
    out += s[i];
  }
  return out;
}

std::string ExpandTabs(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\t') {
      // Adds at least one space: after "abc" a tab adds five, and at column 8 it adds eight to
      // reach 16.
      do out += ' '; while (out.size() % 8 != 0);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// Lines are laid out on the device, so text runs downwards on the screen whatever the
// mapping; each line is drawn from its device top-left corner.
int CDC::DrawText(std::string_view textIn, CRect* rect, UINT format) {
  if (!rect) return 0;
  std::string text(textIn);
  // Prefixes go before tabs are expanded, so that a removed '&' does not count towards a tab
  // column.
  if (!(format & DT_NOPREFIX)) text = StripPrefixes(text);
  if (format & DT_EXPANDTABS) text = ExpandTabs(text);

  CRect dev = *rect;
  LPtoDP(&dev);
  bool flipX = dev.left > dev.right, flipY = dev.top > dev.bottom;
  dev.NormalizeRect();

  auto deviceWidth = [&](std::string_view s) {
    CSize e = GetTextExtent(s);
    LPtoDP(&e);
    return e.cx;
  };
  TEXTMETRIC tm;
  GetTextMetrics(&tm);
  CSize lineSize(0, tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0));
  LPtoDP(&lineSize);
  // At least one pixel, so that lines still advance when the mapping shrinks a line to nothing.
  int lineHeight = std::max(1, lineSize.cy);

  // Break into lines.
  std::vector<std::string> lines;
  if (format & DT_SINGLELINE) {
    lines.push_back(text);
  } else {
    size_t start = 0;
    while (true) {
      // "\r\n" counts as one break, a lone '\r' or '\n' as one too. Text that ends in a break
      // yields a last empty line, which counts towards the height.
      size_t nl = text.find_first_of("\r\n", start);
      std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
      if (format & DT_WORDBREAK) {
        std::string line;
        size_t i = 0;
        while (i <= para.size()) {
          size_t sp = para.find(' ', i);
          std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
          std::string trial = line.empty() ? word : line + " " + word;
          // Breaks before the word that would overflow and drops the space there. At 10 pixels per
          // character and a width of 50, "ab cd ef" gives "ab cd" and "ef". A word too wide for
          // the rectangle is kept whole, because an empty line accepts whatever comes.
          if (!line.empty() && deviceWidth(trial) > dev.Width()) {
            lines.push_back(line);
            line = word;
          } else {
            line = trial;
          }
          if (sp == std::string::npos) break;
          i = sp + 1;
        }
        lines.push_back(line);
      } else {
        lines.push_back(para);
      }
      if (nl == std::string::npos) break;
      start = nl + 1;
      if (text[nl] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
  }

  if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
    for (auto& line : lines) {
      // Bytes are taken off the end until the line fits with its dots: at 10 pixels per character
      // and a width of 80, "Allegretto" becomes "Alleg...". If nothing fits, the dots alone
      // remain.
      if (deviceWidth(line) <= dev.Width()) continue;
      while (!line.empty() && deviceWidth(line + "...") > dev.Width()) line.pop_back();
      line += "...";
    }
  }

  int maxWidth = 0;
  for (auto& line : lines) maxWidth = std::max(maxWidth, deviceWidth(line));
  int totalHeight = lineHeight * static_cast<int>(lines.size());

  int top = dev.top;
  if (format & DT_SINGLELINE) {
    // Vertical placement applies to single lines: a 12-pixel line in a 20-pixel rectangle starts 4
    // pixels down.
    if (format & DT_VCENTER) top = dev.top + (dev.Height() - lineHeight) / 2;
    else if (format & DT_BOTTOM) top = dev.bottom - lineHeight;
  }

  if (format & DT_CALCRECT) {
    CRect out(dev.left, dev.top, dev.left + maxWidth, dev.top + totalHeight);
    if (flipX) std::swap(out.left, out.right);
    if (flipY) std::swap(out.top, out.bottom);
    DPtoLP(&out);
    // Left and top are not written back, so rounding in the conversion cannot shift the caller's
    // origin. Nothing is drawn in this mode.
    rect->right = out.right;
    rect->bottom = out.bottom;
    CSize h(0, totalHeight);
    DPtoLP(&h);
    return h.cy;
  }

  std::optional<CRect> savedClip = m_state.clip;
  UINT savedAlign = m_state.textAlign;
  if (!(format & DT_NOCLIP)) IntersectClipRect(*rect);
  // The loop works out the top-left corner of each line itself, so the caller's alignment must not
  // be applied on top of it.
  m_state.textAlign = TA_LEFT | TA_TOP;
  int y = top;
  for (auto& line : lines) {
    int w = deviceWidth(line);
    int x = dev.left;
    // A line wider than the rectangle gets a negative offset and sticks out equally on both sides:
    // 130 in 100 starts 15 pixels to the left.
    if (format & DT_CENTER) x = dev.left + (dev.Width() - w) / 2;
    else if (format & DT_RIGHT) x = dev.right - w;
    // Text stays upright, so its left-top reference is the line's device top-left.
    CPoint p = ToLogical(CPoint(x, y));
    // Goes to the device directly, not through ExtTextOut, so the current position stays put.
    // Empty lines draw nothing but still take up their height.
    if (m_device && !line.empty()) m_device->TextOut(m_state, p, line, 0, nullptr, nullptr);
    y += lineHeight;
  }
  m_state.textAlign = savedAlign;
  m_state.clip = savedClip;
  // For centred or bottom-aligned single lines the result reaches from the top of the rectangle to
  // the bottom of the line: 4 + 12 = 16 in the example above, then converted to logical units.
  CSize h(0, (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)) ? top - dev.top + lineHeight : totalHeight);
  DPtoLP(&h);
  return h.cy;
}

// ---- clipping ----

CRect CDC::DeviceBounds() const {
  int w = GetDeviceCaps(HORZRES), h = GetDeviceCaps(VERTRES);
  return CRect(0, 0, w, h);
}

int CDC::IntersectClipRect(int l, int t, int r, int b) {
  CRect d(l, t, r, b);
  LPtoDP(&d);
  d.NormalizeRect();
  CRect cur = m_state.clip ? *m_state.clip : DeviceBounds();
  CRect out;
  out.IntersectRect(cur, d);
  // Stored even when empty, because an unset clip would mean no clipping at all.
  m_state.clip = out;
  return out.IsRectEmpty() ? NULLREGION : SIMPLEREGION;
}

// The clip is one rectangle: excluding a band across a whole side trims it; any other
// exclusion leaves it as it is.
int CDC::ExcludeClipRect(int l, int t, int r, int b) {
  CRect d(l, t, r, b);
  LPtoDP(&d);
  d.NormalizeRect();
  CRect c = m_state.clip ? *m_state.clip : DeviceBounds();
  // With a clip from 0 to 100 on both axes, a full-height band from -5 to 30 moves the left edge
  // to 30. A band from 40 to 60 touches neither side and changes nothing. The min and max stop an
  // edge from passing the opposite one, so a band over everything leaves an empty clip.
  if (d.top <= c.top && d.bottom >= c.bottom) {
    if (d.left <= c.left && d.right > c.left) c.left = std::min(d.right, c.right);
    else if (d.right >= c.right && d.left < c.right) c.right = std::max(d.left, c.left);
  } else if (d.left <= c.left && d.right >= c.right) {
    if (d.top <= c.top && d.bottom > c.top) c.top = std::min(d.bottom, c.bottom);
    else if (d.bottom >= c.bottom && d.top < c.bottom) c.bottom = std::max(d.top, c.top);
  }
  m_state.clip = c;
  return c.IsRectEmpty() ? NULLREGION : SIMPLEREGION;
}

int CDC::SelectClipRect(const CRect* deviceRect) {
  if (!deviceRect) {
    m_state.clip.reset();
    return SIMPLEREGION;
  }
  // Taken as device pixels, unlike the rectangles given to IntersectClipRect and ExcludeClipRect,
  // and it replaces the old clip without intersecting.
  CRect d = *deviceRect;
  d.NormalizeRect();
  m_state.clip = d;
  return d.IsRectEmpty() ? NULLREGION : SIMPLEREGION;
}

int CDC::GetClipBox(CRect* rect) const {
  if (!rect) return ERROR;
  CRect d = m_state.clip ? *m_state.clip : DeviceBounds();
  *rect = d;
  DPtoLP(rect);
  // Judged on the device rectangle, since conversion to logical units can swap edges or round a
  // thin clip to nothing.
  return d.IsRectEmpty() ? NULLREGION : SIMPLEREGION;
}

BOOL CDC::PtVisible(int x, int y) const {
  if (!m_state.clip) return TRUE;
  // PtInRect leaves out the right and bottom edges, so a point exactly on them is not visible.
  return m_state.clip->PtInRect(ToDevice(CPoint(x, y)));
}

BOOL CDC::RectVisible(const CRect& r) const {
  if (!m_state.clip) return TRUE;
  CRect d = r;
  LPtoDP(&d);
  d.NormalizeRect();
  CRect out;
  // True when the two share some area; rectangles that merely touch do not count.
  return out.IntersectRect(d, *m_state.clip);
}
