#pragma once
// CDC: the drawing surface everything draws through. It keeps the drawing state
// (mapping mode, origins and extents, selected objects, colours, text alignment, raster
// operation, current position, clip) and hands each call, in logical coordinates, to a
// device: a painter on an image, window or printer page, a recorder for tests, or none.
// A CDC without a device keeps its state and draws nothing.
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/gdi/gdi_objects.h"

// Mapping modes.
constexpr int MM_TEXT = 1;
constexpr int MM_LOMETRIC = 2;
constexpr int MM_HIMETRIC = 3;
constexpr int MM_LOENGLISH = 4;
constexpr int MM_HIENGLISH = 5;
constexpr int MM_TWIPS = 6;
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;

// Text alignment (SetTextAlign): one horizontal, one vertical, and the update flag.
constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
constexpr UINT TA_HORZ_MASK = TA_RIGHT | TA_CENTER;
constexpr UINT TA_VERT_MASK = TA_BOTTOM | TA_BASELINE;

// DrawText formats.
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_TABSTOP = 0x0080;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_EXTERNALLEADING = 0x0200;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_PATH_ELLIPSIS = 0x4000;
constexpr UINT DT_END_ELLIPSIS = 0x8000;
constexpr UINT DT_WORD_ELLIPSIS = 0x40000;

// ExtTextOut options.
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

// Raster operations for pens (SetROP2).
constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

// Raster operations for bitmap copies (BitBlt).
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;
constexpr DWORD PATCOPY = 0x00F00021;

// Background modes and polygon fill modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

// Clip results.
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

// GetDeviceCaps indexes.
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;

// Everything a device needs to know to carry out a call; SaveDC saves it whole.
struct CDCState {
  int mapMode = MM_TEXT;
  CPoint windowOrg;
  CSize windowExt{1, 1};
  CPoint viewportOrg;
  CSize viewportExt{1, 1};

  LOGPEN pen;          // selected pen (copied at selection)
  LOGBRUSH brush;      // selected brush
  LOGFONT font;        // selected font
  CPen* penObject = nullptr;
  CBrush* brushObject = nullptr;
  CFont* fontObject = nullptr;
  CBitmap* bitmapObject = nullptr;

  COLORREF textColor = 0x000000;
  COLORREF bkColor = 0xFFFFFF;
  int bkMode = OPAQUE;
  UINT textAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
  int rop2 = R2_COPYPEN;
  int polyFillMode = ALTERNATE;
  CPoint currentPos;           // logical
  std::optional<CRect> clip;   // device coordinates; none = the whole surface
};

// A path recorded between BeginPath and EndPath, in logical coordinates.
struct CDCPath {
  enum class Op { Move, Line, Bezier, Close };
  struct Element {
    Op op;
    CPoint pts[3];  // Move/Line: pts[0]; Bezier: two control points and the end
  };
  std::vector<Element> elements;
  void Clear() { elements.clear(); }
};

// The mapping of a state, rounded to nearest as the device does.
CPoint LogicalToDevice(const CDCState& s, CPoint p);
CPoint DeviceToLogical(const CDCState& s, CPoint p);

// Hears the device box (pixels, right and bottom exclusive) of each drawing call.
class CBoundsSink {
public:
  virtual ~CBoundsSink() = default;
  virtual void Add(const CRect& box) = 0;
};

// The union of the boxes.
class CUnionBounds : public CBoundsSink {
public:
  void Add(const CRect& box) override { m_box |= box; }
  const CRect& Box() const { return m_box; }

private:
  CRect m_box;
};

// The device behind a CDC. Coordinates are logical; the state says how to map them.
class CDCDevice {
public:
  virtual ~CDCDevice() = default;
  virtual void Polyline(const CDCState& s, const CPoint* pts, int count) {}
  virtual void Polygon(const CDCState& s, const CPoint* pts, int count) {}
  virtual void PolyBezier(const CDCState& s, const CPoint* pts, int count) {}
  virtual void Rectangle(const CDCState& s, const CRect& r) {}
  virtual void RoundRect(const CDCState& s, const CRect& r, CPoint corner) {}
  virtual void Ellipse(const CDCState& s, const CRect& r) {}
  virtual void Arc(const CDCState& s, const CRect& r, CPoint start, CPoint end) {}
  virtual void Pie(const CDCState& s, const CRect& r, CPoint start, CPoint end) {}
  virtual void FillRect(const CDCState& s, const CRect& r, const LOGBRUSH& brush) {}
  virtual void FrameRect(const CDCState& s, const CRect& r, const LOGBRUSH& brush) {}
  virtual void InvertRect(const CDCState& s, const CRect& r) {}
  virtual void DrawFocusRect(const CDCState& s, const CRect& r) {}
  virtual void Path(const CDCState& s, const CDCPath& path, bool fill, bool stroke) {}
  // One line of text at p, placed by s.textAlign. dx: optional advance per byte (logical).
  virtual void TextOut(const CDCState& s, CPoint p, std::string_view text, UINT options,
                       const CRect* rect, const int* dx) {}
  // Extent of one line of text in logical units.
  virtual CSize GetTextExtent(const CDCState& s, std::string_view text);
  virtual void GetTextMetrics(const CDCState& s, TEXTMETRIC* tm);
  virtual COLORREF SetPixel(const CDCState& s, CPoint p, COLORREF c) { return c; }
  virtual COLORREF GetPixel(const CDCState& s, CPoint p) { return 0xFFFFFFFF; }
  virtual BOOL BitBlt(const CDCState& s, const CRect& dst, CDC* src, CPoint srcPos, CSize srcSize,
                      DWORD rop) { return TRUE; }
  virtual int GetDeviceCaps(int index) const;
  virtual bool IsPrinting() const { return false; }
  virtual int StartDoc(const char* name) { return 1; }
  virtual int EndDoc() { return 1; }
  virtual int AbortDoc() { return 1; }
  virtual int StartPage() { return 1; }
  virtual int EndPage() { return 1; }
  // The selected bitmap changed (memory DCs draw into it).
  virtual void BitmapSelected(CBitmap* bitmap) {}
  // From now on tells sink (null: stops) the device box of what each call draws or would
  // draw without the clip. False when the device cannot tell.
  virtual bool SetBoundsSink(CBoundsSink* sink) { return false; }
};

class CDC {
public:
  CDC();
  explicit CDC(std::unique_ptr<CDCDevice> device);
  virtual ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  // Makes this a memory DC: it draws into the bitmap selected into it.
  BOOL CreateCompatibleDC(CDC* other);
  BOOL DeleteDC();
  CDCDevice* GetDevice() const { return m_device.get(); }
  // See CDCDevice::SetBoundsSink.
  bool SetBoundsSink(CBoundsSink* sink) { return m_device && m_device->SetBoundsSink(sink); }
  void SetDevice(std::unique_ptr<CDCDevice> device);
  const CDCState& GetState() const { return m_state; }

  int GetDeviceCaps(int index) const;
  BOOL IsPrinting() const;
  int StartDoc(const char* docName);
  int EndDoc();
  int AbortDoc();
  int StartPage();
  int EndPage();

  // State stack: SaveDC returns a level; RestoreDC(n) goes back to it (-1 = the last one).
  int SaveDC();
  BOOL RestoreDC(int savedDC);

  // Mapping.
  int SetMapMode(int mode);
  int GetMapMode() const { return m_state.mapMode; }
  CPoint SetWindowOrg(int x, int y);
  CPoint SetWindowOrg(CPoint p) { return SetWindowOrg(p.x, p.y); }
  CPoint GetWindowOrg() const { return m_state.windowOrg; }
  CPoint OffsetWindowOrg(int dx, int dy);
  CSize SetWindowExt(int cx, int cy);
  CSize SetWindowExt(CSize s) { return SetWindowExt(s.cx, s.cy); }
  CSize GetWindowExt() const { return m_state.windowExt; }
  CPoint SetViewportOrg(int x, int y);
  CPoint SetViewportOrg(CPoint p) { return SetViewportOrg(p.x, p.y); }
  CPoint GetViewportOrg() const { return m_state.viewportOrg; }
  CPoint OffsetViewportOrg(int dx, int dy);
  CSize SetViewportExt(int cx, int cy);
  CSize SetViewportExt(CSize s) { return SetViewportExt(s.cx, s.cy); }
  CSize GetViewportExt() const { return m_state.viewportExt; }
  void LPtoDP(CPoint* pts, int count = 1) const;
  void LPtoDP(CRect* rect) const;
  void LPtoDP(CSize* size) const;  // scaled by the extents' magnitudes; a size keeps its sign
  void DPtoLP(CPoint* pts, int count = 1) const;
  void DPtoLP(CRect* rect) const;
  void DPtoLP(CSize* size) const;
  // Logical <-> device of one point, rounded to nearest as the device does.
  CPoint ToDevice(CPoint p) const;
  CPoint ToLogical(CPoint p) const;

  // Objects. Each returns what was selected before.
  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  CFont* SelectObject(CFont* font);
  CBitmap* SelectObject(CBitmap* bitmap);
  CGdiObject* SelectObject(CGdiObject* object);
  CGdiObject* SelectStockObject(int index);
  CPen* GetCurrentPen() const { return m_state.penObject; }
  CBrush* GetCurrentBrush() const { return m_state.brushObject; }
  CFont* GetCurrentFont() const { return m_state.fontObject; }
  CBitmap* GetCurrentBitmap() const { return m_state.bitmapObject; }

  // Attributes.
  COLORREF SetTextColor(COLORREF c);
  COLORREF GetTextColor() const { return m_state.textColor; }
  COLORREF SetBkColor(COLORREF c);
  COLORREF GetBkColor() const { return m_state.bkColor; }
  int SetBkMode(int mode);
  int GetBkMode() const { return m_state.bkMode; }
  UINT SetTextAlign(UINT flags);
  UINT GetTextAlign() const { return m_state.textAlign; }
  int SetROP2(int rop);
  int GetROP2() const { return m_state.rop2; }
  int SetPolyFillMode(int mode);
  int GetPolyFillMode() const { return m_state.polyFillMode; }

  // Lines and shapes.
  CPoint MoveTo(int x, int y);
  CPoint MoveTo(CPoint p) { return MoveTo(p.x, p.y); }
  BOOL LineTo(int x, int y);
  BOOL LineTo(CPoint p) { return LineTo(p.x, p.y); }
  CPoint GetCurrentPosition() const { return m_state.currentPos; }
  BOOL Polyline(const CPoint* pts, int count);
  BOOL Polygon(const CPoint* pts, int count);
  BOOL PolyBezier(const CPoint* pts, int count);  // 1 + 3n points
  BOOL Rectangle(int l, int t, int r, int b);
  BOOL Rectangle(const CRect& r) { return Rectangle(r.left, r.top, r.right, r.bottom); }
  BOOL RoundRect(int l, int t, int r, int b, int w, int h);
  BOOL RoundRect(const CRect& r, CPoint corner) { return RoundRect(r.left, r.top, r.right, r.bottom, corner.x, corner.y); }
  BOOL Ellipse(int l, int t, int r, int b);
  BOOL Ellipse(const CRect& r) { return Ellipse(r.left, r.top, r.right, r.bottom); }
  // Counter-clockwise from the ray through (x3,y3) to the ray through (x4,y4).
  BOOL Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  BOOL Arc(const CRect& r, CPoint start, CPoint end) { return Arc(r.left, r.top, r.right, r.bottom, start.x, start.y, end.x, end.y); }
  BOOL Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  BOOL Pie(const CRect& r, CPoint start, CPoint end) { return Pie(r.left, r.top, r.right, r.bottom, start.x, start.y, end.x, end.y); }
  void FillRect(const CRect& r, CBrush* brush);
  void FillSolidRect(const CRect& r, COLORREF c);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF c) { FillSolidRect(CRect(x, y, x + cx, y + cy), c); }
  void FrameRect(const CRect& r, CBrush* brush);
  void InvertRect(const CRect& r);
  void DrawFocusRect(const CRect& r);
  // A frame one unit wide: top and left in one colour, bottom and right in the other.
  void Draw3dRect(const CRect& r, COLORREF topLeft, COLORREF bottomRight);
  COLORREF SetPixel(int x, int y, COLORREF c);
  COLORREF SetPixel(CPoint p, COLORREF c) { return SetPixel(p.x, p.y, c); }
  COLORREF GetPixel(int x, int y) const;
  COLORREF GetPixel(CPoint p) const { return GetPixel(p.x, p.y); }
  BOOL BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop);
  BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, DWORD rop);

  // Paths: between BeginPath and EndPath the line and shape calls build a path instead of
  // drawing; FillPath, StrokePath and StrokeAndFillPath then draw it and discard it.
  BOOL BeginPath();
  BOOL EndPath();
  BOOL AbortPath();
  BOOL CloseFigure();
  BOOL FillPath();
  BOOL StrokePath();
  BOOL StrokeAndFillPath();

  // Text. Bytes are 8-bit text; the music font maps each byte to its glyph.
  BOOL TextOut(int x, int y, std::string_view text);
  BOOL TextOut(int x, int y, const char* text, int count) { return TextOut(x, y, std::string_view(text, count < 0 ? 0 : count)); }
  BOOL ExtTextOut(int x, int y, UINT options, const CRect* rect, std::string_view text, const int* dx = nullptr);
  // Draws text formatted in a rectangle; returns the height of the text (logical).
  // With DT_CALCRECT it draws nothing and sets the rectangle's right and bottom.
  int DrawText(std::string_view text, CRect* rect, UINT format);
  int DrawText(const char* text, int count, CRect* rect, UINT format);
  CSize GetTextExtent(std::string_view text) const;
  CSize GetTextExtent(const char* text, int count) const { return GetTextExtent(std::string_view(text, count < 0 ? 0 : count)); }
  CSize GetOutputTextExtent(std::string_view text) const { return GetTextExtent(text); }
  BOOL GetTextMetrics(TEXTMETRIC* tm) const;

  // Clipping, kept in device coordinates.
  int IntersectClipRect(int l, int t, int r, int b);
  int IntersectClipRect(const CRect& r) { return IntersectClipRect(r.left, r.top, r.right, r.bottom); }
  int ExcludeClipRect(int l, int t, int r, int b);
  int ExcludeClipRect(const CRect& r) { return ExcludeClipRect(r.left, r.top, r.right, r.bottom); }
  // Sets the clip to a device rectangle (null: no clip).
  int SelectClipRect(const CRect* deviceRect);
  int GetClipBox(CRect* rect) const;  // logical
  BOOL PtVisible(int x, int y) const;
  BOOL PtVisible(CPoint p) const { return PtVisible(p.x, p.y); }
  BOOL RectVisible(const CRect& r) const;

private:
  void FixIsotropic();
  bool InPath() const { return m_pathOpen; }
  void PathMove(CPoint p);
  void PathLine(CPoint p);
  BOOL DrawPath(bool fill, bool stroke);
  CRect DeviceBounds() const;

  CDCState m_state;
  std::vector<CDCState> m_saved;
  std::unique_ptr<CDCDevice> m_device;
  CDCPath m_path;
  bool m_pathOpen = false;
  bool m_pathReady = false;
  bool m_figureOpen = false;
};
