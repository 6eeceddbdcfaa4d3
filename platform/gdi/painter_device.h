#pragma once
// The device that turns CDC calls into QPainter drawing on an image or a printer page.
// Device coordinates are the target's device-independent pixels (printer dots on a
// printer); an image with a device-pixel ratio is drawn at full resolution.
#include <QImage>
#include <QPainter>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/qt_fonts.h"

class QPaintDevice;
class CBitmapPixels;

// Glyphs too large for the painter's glyph cache are drawn from their outlines each time.
// A window keeps the pixels such a text drew on, before and after, to put back when the
// same text is drawn again at the same place on the same pixels. Used under the window's
// lock.
class CLargeTextCache {
public:
  struct Entry {
    // The text by its font record and bytes, as fonts stood (shaped glyphs are a thread's
    // own and are not held here).
    LOGFONT font;
    std::string text;
    unsigned fonts = 0;
    COLORREF color = 0;
    QTransform placement;
    QPointF origin;
    QSize imageSize;
    QImage::Format format = QImage::Format_Invalid;
    QRect area;  // pixels the text may reach
    std::vector<QRgb> before, after;  // the area's pixels, row by row
    bool Same(const Entry& o) const {
      return font == o.font && text == o.text && fonts == o.fonts && color == o.color && placement == o.placement && origin == o.origin &&
             imageSize == o.imageSize && format == o.format && area == o.area;
    }
  };
  const Entry* Find(const Entry& key) const;
  void Keep(Entry e);
  void Clear() { m_entries.clear(); }
  std::size_t Size() const { return m_entries.size(); }

private:
  static constexpr std::size_t kEntries = 24;
  std::vector<Entry> m_entries;  // the most recent last
};

class CPainterDevice : public CDCDevice {
public:
  // Draws into an image owned by the caller (it must outlive the device).
  explicit CPainterDevice(QImage* image, int dpi = 96);
  // Draws through a painter that stays open on a paint device (printers, PDF).
  CPainterDevice(QPainter* painter, QPaintDevice* device, int dpi);
  ~CPainterDevice() override;

  QImage* Image() const { return m_image; }
  // Makes the device draw into whatever bitmap is selected into its DC (memory DCs).
  void FollowSelectedBitmap() { m_memory = true; }
  void SetImage(QImage* image) { m_image = image; }
  // Called with the device rectangle each drawing call touched.
  void SetTouchedCallback(std::function<void(const QRect&)> cb) { m_touched = std::move(cb); }
  // Held while each call draws (a window's image may be drawn from another thread).
  void SetLock(std::function<std::unique_lock<std::mutex>()> lock) { m_lock = std::move(lock); }
  // Keeps one painter open on the image from the first call to the device's end (a paint),
  // instead of one per call. Another painter on the image meanwhile draws nothing.
  void KeepPainterOpen() { m_keepOpen = true; }
  // Texts in outline-drawn glyphs put back what they drew before where they can.
  void SetLargeTextCache(std::shared_ptr<CLargeTextCache> cache) { m_largeText = std::move(cache); }

  void Polyline(const CDCState& s, const CPoint* pts, int count) override;
  void Polygon(const CDCState& s, const CPoint* pts, int count) override;
  void PolyBezier(const CDCState& s, const CPoint* pts, int count) override;
  void Rectangle(const CDCState& s, const CRect& r) override;
  void RoundRect(const CDCState& s, const CRect& r, CPoint corner) override;
  void Ellipse(const CDCState& s, const CRect& r) override;
  void Arc(const CDCState& s, const CRect& r, CPoint start, CPoint end) override;
  void Pie(const CDCState& s, const CRect& r, CPoint start, CPoint end) override;
  void FillRect(const CDCState& s, const CRect& r, const LOGBRUSH& brush) override;
  void FrameRect(const CDCState& s, const CRect& r, const LOGBRUSH& brush) override;
  void InvertRect(const CDCState& s, const CRect& r) override;
  void DrawFocusRect(const CDCState& s, const CRect& r) override;
  void Path(const CDCState& s, const CDCPath& path, bool fill, bool stroke) override;
  void TextOut(const CDCState& s, CPoint p, std::string_view text, UINT options, const CRect* rect,
               const int* dx) override;
  CSize GetTextExtent(const CDCState& s, std::string_view text) override;
  void GetTextMetrics(const CDCState& s, TEXTMETRIC* tm) override;
  COLORREF SetPixel(const CDCState& s, CPoint p, COLORREF c) override;
  COLORREF GetPixel(const CDCState& s, CPoint p) override;
  BOOL BitBlt(const CDCState& s, const CRect& dst, CDC* src, CPoint srcPos, CSize srcSize,
              DWORD rop) override;
  int GetDeviceCaps(int index) const override;
  void BitmapSelected(CBitmap* bitmap) override;
  // Draws only the calls that may reach one of these device rectangles (none: every call),
  // the others left out as if clipped away; the bounds sink still hears of them. No call
  // is cut short by it, so what is drawn is what an unlimited paint draws there.
  void LimitTo(std::optional<std::vector<QRect>> areas) { m_limitTo = std::move(areas); }
  bool SetBoundsSink(CBoundsSink* sink) override {
    m_boundsSink = sink;
    return true;
  }

  // Draws the thin lines put off so far (before the image is read elsewhere).
  void FlushLines();

  // The device pixels a call may reach, wider than what it draws: lines, polygons and
  // curves through points; shapes outlined in the pen (rectangles, ellipses, arcs, pies);
  // brush fills and frames of rectangles; paths; texts.
  static QRect LinesReach(const CDCState& s, const CPoint* pts, int count);
  static QRect ShapeReach(const CDCState& s, const CRect& r);
  static QRect FillReach(const CDCState& s, const CRect& r);
  static QRect PathReach(const CDCState& s, const CDCPath& path);
  QRect TextReach(const CDCState& s, CPoint pt, std::string_view text, const int* dx);

protected:
  class Session;
  // The painter kept open, opened on first use; null when another painter holds the image.
  QPainter* OpenPainter();
  // The state's clip, raster operation and background on the painter kept open.
  void PrepareOpen(const CDCState& s, int rop);
  // Whether a line in this state joins the lines put off (a thin pen on the kept painter).
  bool PutsOffLine(const CDCState& s) const;
  void DrawPendingLines();  // the kept painter open, the lock held
  QPaintDevice* Target() const;
  bool IsRaster() const { return m_image != nullptr; }

  QImage* m_image = nullptr;
  std::shared_ptr<CBitmapPixels> m_bitmap;  // kept alive while selected into a memory DC
  QPainter* m_painter = nullptr;  // persistent painter, or null for per-call painters
  // The persistent painter is this device's alone: a call leaves its state to the next,
  // which sets again what it uses, instead of saving and restoring it (a printer writes
  // its whole state for each restore).
  bool m_painterOwned = false;
  QPaintDevice* m_device = nullptr;
  int m_dpi = 96;
  bool m_memory = false;  // draws into the selected bitmap
  bool m_keepOpen = false;
  std::unique_ptr<QPainter> m_open;  // the painter kept open
  std::optional<std::pair<LOGFONT, qvx::ResolvedFont>> m_lastFont;  // the last text's font
  std::vector<QLine> m_lines;  // thin lines put off, all in m_linesState's pen
  CDCState m_linesState;
  std::optional<CRect> m_openClip;   // the clip set on it, once m_openClipSet
  bool m_openClipSet = false;
  std::function<void(const QRect&)> m_touched;
  CBoundsSink* m_boundsSink = nullptr;
  // The last pen, brush and text pen made, and what they were made from.
  QPen CachedPen(const CDCState& s);
  QBrush CachedBrush(const LOGBRUSH& b, int rop);
  QPen TextPen(COLORREF c);
  QPen m_pen, m_textPen;
  QBrush m_brush;
  bool m_penMade = false, m_brushMade = false, m_textPenMade = false;
  UINT m_penStyle = 0;
  COLORREF m_penColor = 0, m_textPenColor = 0;
  int m_penRop = 0, m_brushRop = 0;
  double m_penWidth = 0;
  LOGBRUSH m_brushRecord;
  std::optional<std::vector<QRect>> m_limitTo;
  void AddBounds(const QRect& r);
  // True when a call reaching bounds is left out by LimitTo.
  bool Skips(const QRect& bounds);
  bool SkipsPoints(const CDCState& s, const CPoint* pts, int count);
  // Where a text goes: its font, glyphs, scale and offset from the point (reference font
  // units), cell and ink, and the transform that places it.
  struct TextPlace {
    const qvx::ResolvedFont* font = nullptr;
    std::shared_ptr<const qvx::ShapedText> shaped;
    double kx = 0, ky = 0, ox = 0, oy = 0;
    QPoint d;
    QRectF cell, covered;
    QTransform place;
  };
  bool PlaceText(const CDCState& s, CPoint pt, std::string_view text, const int* dx, TextPlace* out);
  std::function<std::unique_lock<std::mutex>()> m_lock;
  std::shared_ptr<CLargeTextCache> m_largeText;
};

// A DC that draws into an image (white until drawn on).
class CImageDC : public CDC {
public:
  explicit CImageDC(QImage* image, int dpi = 96);
  QImage* GetImage() const;
};
