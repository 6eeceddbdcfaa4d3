#include "platform/gdi/painter_device.h"

#include <QPainterPath>
#include <QPaintDevice>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

#include "platform/gdi/bitmap_pixels.h"
#include "platform/gdi/qt_fonts.h"

namespace {

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

COLORREF FromQRgb(QRgb c) { return RGB(qRed(c), qGreen(c), qBlue(c)); }

// Device x scale of the mapping (device units per logical unit).
double ScaleX(const CDCState& s) { return static_cast<double>(s.viewportExt.cx) / s.windowExt.cx; }
double ScaleY(const CDCState& s) { return static_cast<double>(s.viewportExt.cy) / s.windowExt.cy; }

QPoint Dev(const CDCState& s, CPoint p) {
  CPoint d = LogicalToDevice(s, p);
  return QPoint(d.x, d.y);
}

// A logical rectangle on the device, normalised; right and bottom stay exclusive.
QRect DevRect(const CDCState& s, const CRect& r) {
  CPoint a = LogicalToDevice(s, r.TopLeft()), b = LogicalToDevice(s, r.BottomRight());
  CRect d(a, b);
  d.NormalizeRect();
  return QRect(d.left, d.top, d.Width(), d.Height());
}

QPainter::CompositionMode Rop2Mode(int rop) {
  switch (rop) {
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTXORPEN: return QPainter::RasterOp_NotSourceXorDestination;
    case R2_NOT: return QPainter::RasterOp_NotDestination;
    case R2_NOTCOPYPEN: return QPainter::RasterOp_NotSource;
    case R2_MASKPEN: return QPainter::RasterOp_SourceAndDestination;
    case R2_MERGEPEN: return QPainter::RasterOp_SourceOrDestination;
    case R2_NOTMASKPEN: return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_NOTMERGEPEN: return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_MASKNOTPEN: return QPainter::RasterOp_NotSourceAndDestination;
    case R2_MASKPENNOT: return QPainter::RasterOp_SourceAndNotDestination;
    case R2_MERGENOTPEN: return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MERGEPENNOT: return QPainter::RasterOp_SourceOrNotDestination;
    default: return QPainter::CompositionMode_SourceOver;
  }
}

// The colour a raster operation draws with when it ignores the pen's own colour.
QColor RopColor(int rop, COLORREF c) {
  if (rop == R2_BLACK) return Qt::black;
  if (rop == R2_WHITE) return Qt::white;
  if (rop == R2_NOT) return Qt::white;
  return ToQColor(c);
}

// Pen width on the device: logical width through the x scale, at least one pixel.
double DevicePenWidth(const CDCState& s) {
  if (s.pen.lopnWidth.x <= 0) return 1.0;
  double w = std::fabs(s.pen.lopnWidth.x * ScaleX(s));
  return std::max(1.0, std::round(w));
}

QPen MakePen(const CDCState& s) {
  int style = static_cast<int>(s.pen.lopnStyle & PS_STYLE_MASK);
  if (style == PS_NULL) return QPen(Qt::NoPen);
  double w = DevicePenWidth(s);
  QPen pen(RopColor(s.rop2, s.pen.lopnColor));
  pen.setWidthF(w);
  if (w <= 1.0) {
    // One-pixel lines leave out their last pixel, as the program's lines always did.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
  } else {
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
  }
  // Styled lines exist only one pixel wide; wider ones are solid.
  if (w <= 1.0) {
    switch (style) {
      case PS_DASH: pen.setDashPattern({18, 6}); break;
      case PS_DOT: pen.setDashPattern({3, 3}); break;
      case PS_DASHDOT: pen.setDashPattern({9, 6, 3, 6}); break;
      case PS_DASHDOTDOT: pen.setDashPattern({9, 3, 3, 3, 3, 3}); break;
      default: break;
    }
  }
  return pen;
}

QBrush MakeBrush(const LOGBRUSH& b, int rop) {
  if (b.lbStyle == BS_NULL) return QBrush(Qt::NoBrush);
  QColor c = RopColor(rop, b.lbColor);
  if (b.lbStyle == BS_HATCHED) {
    switch (b.lbHatch) {
      case HS_HORIZONTAL: return QBrush(c, Qt::HorPattern);
      case HS_VERTICAL: return QBrush(c, Qt::VerPattern);
      case HS_FDIAGONAL: return QBrush(c, Qt::FDiagPattern);
      case HS_BDIAGONAL: return QBrush(c, Qt::BDiagPattern);
      case HS_CROSS: return QBrush(c, Qt::CrossPattern);
      case HS_DIAGCROSS: return QBrush(c, Qt::DiagCrossPattern);
      default: return QBrush(c, Qt::HorPattern);
    }
  }
  return QBrush(c);
}

bool PenIsNull(const CDCState& s) { return (s.pen.lopnStyle & PS_STYLE_MASK) == PS_NULL; }

// An image whose pixels are device pixels of 32 bits, written in place.
bool PlainPixels(QImage& image) {
  return image.devicePixelRatio() == 1.0 && image.isDetached() &&
         (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32 ||
          image.format() == QImage::Format_ARGB32_Premultiplied);
}

const QRgb* Row(const QImage& image, int y) { return reinterpret_cast<const QRgb*>(image.constScanLine(y)); }

// The pixels of an area, row by row.
std::vector<QRgb> Pixels(const QImage& image, const QRect& area) {
  std::vector<QRgb> out(static_cast<std::size_t>(area.width()) * area.height());
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const QRgb* row = Row(image, y) + area.left();
    std::copy(row, row + area.width(), out.data() + static_cast<std::size_t>(y - area.top()) * area.width());
  }
  return out;
}

bool PixelsAre(const QImage& image, const QRect& area, const std::vector<QRgb>& pixels) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const QRgb* row = Row(image, y) + area.left();
    if (!std::equal(row, row + area.width(), pixels.data() + static_cast<std::size_t>(y - area.top()) * area.width()))
      return false;
  }
  return true;
}

// Whether the outer `width` pixels of the area are as before (the area's pixels).
bool EdgeKept(const QImage& image, const QRect& area, int width, const std::vector<QRgb>& before) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const QRgb* row = Row(image, y) + area.left();
    const QRgb* was = before.data() + static_cast<std::size_t>(y - area.top()) * area.width();
    const bool edgeRow = y < area.top() + width || y > area.bottom() - width;
    for (int x = 0; x < area.width(); ++x) {
      if (!edgeRow && x == width) x = std::max(width, area.width() - width);
      if (x < area.width() && row[x] != was[x]) return false;
    }
  }
  return true;
}

// Whether the painter draws these glyphs from their outlines rather than its glyph cache
// (glyphs of 64 pixels and more), det being the determinant of the text's transform.
bool DrawnFromOutlines(const qvx::ShapedText& shaped, double det) {
  constexpr double kLargestCached = 64.0;
  for (const QGlyphRun& run : shaped.runs) {
    const double px = run.rawFont().pixelSize();
    if (px * px * std::fabs(det) >= kLargestCached * kLargestCached) return true;
  }
  return false;
}

}  // namespace

const CLargeTextCache::Entry* CLargeTextCache::Find(const Entry& key) const {
  for (const Entry& e : m_entries)
    if (e.Same(key)) return &e;
  return nullptr;
}

void CLargeTextCache::Keep(Entry e) {
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
    if (it->Same(e)) {
      m_entries.erase(it);
      break;
    }
  if (m_entries.size() >= kEntries) m_entries.erase(m_entries.begin());
  m_entries.push_back(std::move(e));
}

// One drawing call: a painter on the target with the state's clip and raster operation.
class CPainterDevice::Session {
public:
  // ownTransform: the call sets the whole transform itself where it may (Absolute()).
  Session(CPainterDevice& dev, const CDCState& s, bool useRop = true, bool ownTransform = false) : m_dev(dev) {
    if (dev.m_lock) m_lock = dev.m_lock();
    m_rop = useRop ? s.rop2 : R2_COPYPEN;
    m_clip = s.clip;
    if (dev.m_painter) {
      m_p = dev.m_painter;
      if (dev.m_painterOwned) {
        m_reset = true;
      } else {
        m_p->save();
        m_saved = true;
      }
    } else if (dev.m_keepOpen && dev.m_image && !dev.m_image->isNull() && !dev.m_memory) {
      if (QPainter* open = dev.OpenPainter()) {
        // The painter kept open is this device's alone: each call sets what it uses and
        // what is already so stays; lines put off by earlier calls go first.
        dev.DrawPendingLines();
        m_p = open;
        m_kept = true;
        if (!ownTransform && !m_p->transform().isIdentity()) m_p->resetTransform();
        dev.PrepareOpen(s, m_rop);
      }
      return;
    } else if (dev.m_image && !dev.m_image->isNull() && !dev.m_image->paintingActive()) {
      m_own.emplace(dev.m_image);
      m_p = &*m_own;
    }
    if (!m_p) return;
    m_p->setRenderHint(QPainter::Antialiasing, false);
    m_p->setClipping(false);
    if (s.clip) m_p->setClipRect(QRect(s.clip->left, s.clip->top, s.clip->Width(), s.clip->Height()));
    if (dev.IsRaster()) m_p->setCompositionMode(Rop2Mode(m_rop));
    m_p->setBackgroundMode(s.bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    m_p->setBackground(ToQColor(s.bkColor));
  }
  ~Session() {
    if (!m_p) return;
    if (m_saved) m_p->restore();
    else if (m_reset) {
      // Each call places its own text; nothing else it sets outlasts the next call's.
      if (!m_p->transform().isIdentity()) m_p->resetTransform();
    } else if (m_own) m_own->end();
    // The repaint request runs after the image is released, so it may even paint at once.
    if (m_lock.owns_lock()) m_lock.unlock();
    if (m_dev.m_boundsSink) m_dev.AddBounds(m_bounds);  // the clip left out
    if (m_dev.m_touched && !m_bounds.isEmpty()) {
      QRect b = m_bounds;
      if (m_clip) b &= QRect(m_clip->left, m_clip->top, m_clip->Width(), m_clip->Height());
      if (!b.isEmpty()) m_dev.m_touched(b);
    }
  }
  QPainter* operator->() { return m_p; }
  explicit operator bool() const { return m_p != nullptr && m_rop != R2_NOP; }
  // The painter's transform is the call's to set outright (the painter kept open).
  bool Absolute() const { return m_kept; }
  // Raster operations that ignore the source draw on printers as a plain copy; on images
  // they act on the pixels.
  void Smooth(bool on) {
    if (!m_p) return;
    const bool smooth = on && m_rop == R2_COPYPEN;
    if (m_p->testRenderHint(QPainter::Antialiasing) != smooth) m_p->setRenderHint(QPainter::Antialiasing, smooth);
  }
  void Touch(const QRect& r) {
    if (m_dev.m_touched || m_dev.m_boundsSink) m_bounds |= r;
  }
  void Touch(const QRectF& r) {
    if (m_dev.m_touched || m_dev.m_boundsSink) m_bounds |= r.toAlignedRect();
  }

private:
  CPainterDevice& m_dev;
  std::unique_lock<std::mutex> m_lock;
  std::optional<QPainter> m_own;
  QPainter* m_p = nullptr;
  bool m_saved = false;
  bool m_reset = false;
  bool m_kept = false;
  int m_rop = R2_COPYPEN;
  QRect m_bounds;
  std::optional<CRect> m_clip;
};

void CPainterDevice::AddBounds(const QRect& r) {
  if (r.isEmpty()) return;
  m_boundsSink->Add(CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1));
}

QPen CPainterDevice::CachedPen(const CDCState& s) {
  // A paint draws call after call in the same few pens: the last one made is kept.
  const double width = DevicePenWidth(s);
  if (!m_penMade || m_penStyle != s.pen.lopnStyle || m_penColor != s.pen.lopnColor || m_penRop != s.rop2 ||
      m_penWidth != width) {
    m_pen = MakePen(s);
    m_penMade = true;
    m_penStyle = s.pen.lopnStyle;
    m_penColor = s.pen.lopnColor;
    m_penRop = s.rop2;
    m_penWidth = width;
  }
  return m_pen;
}

QBrush CPainterDevice::CachedBrush(const LOGBRUSH& b, int rop) {
  if (!m_brushMade || m_brushRecord.lbStyle != b.lbStyle || m_brushRecord.lbColor != b.lbColor ||
      m_brushRecord.lbHatch != b.lbHatch || m_brushRop != rop) {
    m_brush = MakeBrush(b, rop);
    m_brushMade = true;
    m_brushRecord = b;
    m_brushRop = rop;
  }
  return m_brush;
}

QPen CPainterDevice::TextPen(COLORREF c) {
  if (!m_textPenMade || m_textPenColor != c) {
    m_textPen = QPen(ToQColor(c));
    m_textPenMade = true;
    m_textPenColor = c;
  }
  return m_textPen;
}

bool CPainterDevice::Skips(const QRect& bounds) {
  if (!m_limitTo) return false;
  for (const QRect& r : *m_limitTo)
    if (r.intersects(bounds)) return false;
  if (m_boundsSink) AddBounds(bounds);
  return true;
}

QRect CPainterDevice::LinesReach(const CDCState& s, const CPoint* pts, int count) {
  if (count <= 0) return QRect();
  QPoint lo = Dev(s, pts[0]), hi = lo;
  for (int i = 1; i < count; ++i) {
    const QPoint q = Dev(s, pts[i]);
    lo = QPoint(std::min(lo.x(), q.x()), std::min(lo.y(), q.y()));
    hi = QPoint(std::max(hi.x(), q.x()), std::max(hi.y(), q.y()));
  }
  const int grow = static_cast<int>(std::ceil(DevicePenWidth(s))) + 2;
  return QRect(lo, hi).adjusted(-grow, -grow, grow, grow);
}

QRect CPainterDevice::ShapeReach(const CDCState& s, const CRect& r) {
  const int grow = static_cast<int>(std::ceil(DevicePenWidth(s))) + 2;
  return DevRect(s, r).normalized().adjusted(-grow, -grow, grow, grow);
}

QRect CPainterDevice::FillReach(const CDCState& s, const CRect& r) { return DevRect(s, r).normalized(); }

QRect CPainterDevice::PathReach(const CDCState& s, const CDCPath& path) {
  std::vector<CPoint> pts;
  for (const auto& e : path.elements) {
    const int n = e.op == CDCPath::Op::Bezier ? 3 : e.op == CDCPath::Op::Close ? 0 : 1;
    pts.insert(pts.end(), e.pts, e.pts + n);
  }
  return LinesReach(s, pts.data(), static_cast<int>(pts.size()));
}

bool CPainterDevice::SkipsPoints(const CDCState& s, const CPoint* pts, int count) {
  if (!m_limitTo || count <= 0) return false;
  return Skips(LinesReach(s, pts, count));
}

QPainter* CPainterDevice::OpenPainter() {
  if (!m_open) m_open = std::make_unique<QPainter>(m_image);
  return m_open->isActive() ? m_open.get() : nullptr;
}

void CPainterDevice::PrepareOpen(const CDCState& s, int rop) {
  QPainter* p = m_open.get();
  if (p->testRenderHint(QPainter::Antialiasing)) p->setRenderHint(QPainter::Antialiasing, false);
  if (!m_openClipSet || m_openClip != s.clip) {
    // A clip is given in the painter's coordinates: the device's own.
    if (!p->transform().isIdentity()) p->resetTransform();
    p->setClipping(false);
    // A clip that holds the whole image clips nothing; without it the painter need not
    // carry the clip over each text's own transform.
    const QRect clip = s.clip ? QRect(s.clip->left, s.clip->top, s.clip->Width(), s.clip->Height()) : QRect();
    const double dpr = m_image->devicePixelRatio();
    const QRect whole(0, 0, static_cast<int>(std::lround(m_image->width() / dpr)),
                      static_cast<int>(std::lround(m_image->height() / dpr)));
    if (s.clip && !clip.contains(whole)) p->setClipRect(clip);
    m_openClip = s.clip;
    m_openClipSet = true;
  }
  const QPainter::CompositionMode mode = Rop2Mode(rop);
  if (p->compositionMode() != mode) p->setCompositionMode(mode);
  const Qt::BGMode bg = s.bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode;
  if (p->backgroundMode() != bg) p->setBackgroundMode(bg);
  const QColor color = ToQColor(s.bkColor);
  if (p->background().style() != Qt::SolidPattern || p->background().color() != color) p->setBackground(color);
}

bool CPainterDevice::PutsOffLine(const CDCState& s) const {
  if (!m_keepOpen || m_memory || m_painter || m_touched || !m_image || m_image->isNull()) return false;
  // Solid lines that paint over: dashes and raster operations depend on the call's own run.
  if ((s.pen.lopnStyle & PS_STYLE_MASK) != PS_SOLID || s.rop2 != R2_COPYPEN || DevicePenWidth(s) > 1.0) return false;
  if (m_lines.empty()) return true;
  const CDCState& l = m_linesState;
  return l.pen.lopnColor == s.pen.lopnColor && l.clip == s.clip;
}

void CPainterDevice::DrawPendingLines() {
  if (m_lines.empty()) return;
  // Solid thin lines of one opaque colour, drawn as each would be alone.
  QPainter* p = m_open.get();
  if (!p->transform().isIdentity()) p->resetTransform();
  PrepareOpen(m_linesState, m_linesState.rop2);
  // Level and upright lines are the rows or columns a thin line covers, from the lower end
  // up to the pixel before the higher one: filled at once.
  const QColor color = ToQColor(m_linesState.pen.lopnColor);
  // An opaque colour over whole pixels is a plain store: the rows go straight into the
  // image (the painter draws into the same pixels, with nothing held between calls).
  const bool direct = m_image->devicePixelRatio() == 1.0 && m_image->isDetached() &&
                      (m_image->format() == QImage::Format_RGB32 || m_image->format() == QImage::Format_ARGB32 ||
                       m_image->format() == QImage::Format_ARGB32_Premultiplied);
  QRect bounds = m_image->rect();
  if (m_linesState.clip)
    bounds &= QRect(m_linesState.clip->left, m_linesState.clip->top, m_linesState.clip->Width(), m_linesState.clip->Height());
  const QRgb rgb = color.rgb();
  uchar* const bits = direct ? m_image->bits() : nullptr;
  const qsizetype stride = m_image->bytesPerLine();
  auto fill = [&](const QRect& r) {
    if (!direct) {
      p->fillRect(r, color);
      return;
    }
    const QRect area = r & bounds;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(bits + y * stride) + area.left();
      std::fill(row, row + area.width(), rgb);
    }
  };
  std::size_t others = 0;
  for (const QLine& l : m_lines) {
    if (l.y1() == l.y2() && l.x1() != l.x2())
      fill(QRect(std::min(l.x1(), l.x2()), l.y1(), std::abs(l.dx()), 1));
    else if (l.x1() == l.x2() && l.y1() != l.y2())
      fill(QRect(l.x1(), std::min(l.y1(), l.y2()), 1, std::abs(l.dy())));
    else
      m_lines[others++] = l;
  }
  if (others > 0) {
    p->setPen(CachedPen(m_linesState));
    p->setBrush(Qt::NoBrush);
    // Each on its own: lines drawn in one call leave out pixels where one meets the last.
    for (std::size_t i = 0; i < others; ++i) p->drawLine(m_lines[i]);
  }
  m_lines.clear();
}

void CPainterDevice::FlushLines() {
  if (m_lines.empty()) return;
  std::unique_lock<std::mutex> lock;
  if (m_lock) lock = m_lock();
  if (OpenPainter()) DrawPendingLines();
  m_lines.clear();
}

CPainterDevice::CPainterDevice(QImage* image, int dpi) : m_image(image), m_dpi(dpi) {}

CPainterDevice::CPainterDevice(QPainter* painter, QPaintDevice* device, int dpi)
    : m_painter(painter), m_device(device), m_dpi(dpi) {}

CPainterDevice::~CPainterDevice() {
  if (!m_open && m_lines.empty()) return;
  std::unique_lock<std::mutex> lock;
  if (m_lock) lock = m_lock();
  if (!m_lines.empty() && OpenPainter()) DrawPendingLines();
  m_open.reset();
}

QPaintDevice* CPainterDevice::Target() const {
  if (m_device) return m_device;
  return m_image;
}

void CPainterDevice::BitmapSelected(CBitmap* bitmap) {
  if (!m_memory) return;
  m_bitmap = bitmap ? bitmap->SharedPixels() : nullptr;
  m_image = m_bitmap ? &m_bitmap->image : nullptr;
}

int CPainterDevice::GetDeviceCaps(int index) const {
  std::unique_lock<std::mutex> lock;
  if (m_lock) lock = m_lock();
  QPaintDevice* t = Target();
  double dpr = t ? t->devicePixelRatioF() : 1.0;
  int w = t ? static_cast<int>(t->width()) : 0, h = t ? static_cast<int>(t->height()) : 0;
  if (m_image) {
    w = static_cast<int>(std::lround(m_image->width() / dpr));
    h = static_cast<int>(std::lround(m_image->height() / dpr));
  }
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return m_dpi;
    case HORZRES: return w;
    case VERTRES: return h;
    case HORZSIZE: return static_cast<int>(std::lround(w * 25.4 / m_dpi));
    case VERTSIZE: return static_cast<int>(std::lround(h * 25.4 / m_dpi));
    case BITSPIXEL: return 32;
    case PHYSICALWIDTH: return w;
    case PHYSICALHEIGHT: return h;
    default: return 0;
  }
}

void CPainterDevice::Polyline(const CDCState& s, const CPoint* pts, int count) {
  if (m_limitTo && SkipsPoints(s, pts, count)) return;
  if (count == 2 && PutsOffLine(s)) {
    // Thin lines in one pen are drawn together, before the next call of another kind. The
    // painter opens with the first, as for any call, so that the paint holds the image.
    if (!m_open) {
      std::unique_lock<std::mutex> lock;
      if (m_lock) lock = m_lock();
      OpenPainter();
    }
    if (!m_open->isActive()) return;
    if (m_lines.empty()) m_linesState = s;
    m_lines.emplace_back(Dev(s, pts[0]), Dev(s, pts[1]));
    if (m_boundsSink) AddBounds(QRect(m_lines.back().p1(), m_lines.back().p2()).normalized().adjusted(-2, -2, 2, 2));
    return;
  }
  Session p(*this, s);
  if (!p || PenIsNull(s)) return;
  QPen pen = CachedPen(s);
  p->setPen(pen);
  p->setBrush(Qt::NoBrush);
  if (count == 2 && pen.widthF() <= 1.0) {
    // A single line, the commonest call, without a polygon on the heap.
    const QPoint a = Dev(s, pts[0]), b = Dev(s, pts[1]);
    p->drawLine(a, b);
    p.Touch(QRect(a, b).normalized().adjusted(-2, -2, 2, 2));
    return;
  }
  QPolygon poly;
  for (int i = 0; i < count; ++i) poly << Dev(s, pts[i]);
  if (pen.widthF() <= 1.0) {
    if (poly.size() == 2) p->drawLine(poly[0], poly[1]);
    else p->drawPolyline(poly);
  } else {
    // A wide pen is centred on the pixels of its path.
    QPolygonF centred;
    for (const QPoint& q : poly) centred << QPointF(q.x() + 0.5, q.y() + 0.5);
    p->drawPolyline(centred);
  }
  int grow = static_cast<int>(std::ceil(pen.widthF())) + 1;
  p.Touch(poly.boundingRect().adjusted(-grow, -grow, grow, grow));
}

void CPainterDevice::Polygon(const CDCState& s, const CPoint* pts, int count) {
  if (m_limitTo && SkipsPoints(s, pts, count)) return;
  Session p(*this, s);
  if (!p) return;
  QPolygon poly;
  for (int i = 0; i < count; ++i) poly << Dev(s, pts[i]);
  QPen pen = CachedPen(s);
  p->setPen(pen);
  p->setBrush(CachedBrush(s.brush, s.rop2));
  p.Smooth(true);
  p->drawPolygon(poly, s.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  int grow = static_cast<int>(std::ceil(pen.widthF())) + 1;
  p.Touch(poly.boundingRect().adjusted(-grow, -grow, grow, grow));
}

void CPainterDevice::PolyBezier(const CDCState& s, const CPoint* pts, int count) {
  // A curve stays inside the hull of its points.
  if (m_limitTo && SkipsPoints(s, pts, count)) return;
  Session p(*this, s);
  if (!p || PenIsNull(s)) return;
  QPainterPath path(Dev(s, pts[0]));
  for (int i = 1; i + 2 < count; i += 3) path.cubicTo(Dev(s, pts[i]), Dev(s, pts[i + 1]), Dev(s, pts[i + 2]));
  QPen pen = CachedPen(s);
  p->setPen(pen);
  p->setBrush(Qt::NoBrush);
  p.Smooth(true);
  p->drawPath(path);
  double grow = pen.widthF() + 1;
  p.Touch(path.boundingRect().adjusted(-grow, -grow, grow, grow));
}

void CPainterDevice::Path(const CDCState& s, const CDCPath& cdcPath, bool fill, bool stroke) {
  Session p(*this, s);
  if (!p) return;
  QPainterPath path;
  for (const auto& e : cdcPath.elements) {
    switch (e.op) {
      case CDCPath::Op::Move: path.moveTo(Dev(s, e.pts[0])); break;
      case CDCPath::Op::Line: path.lineTo(Dev(s, e.pts[0])); break;
      case CDCPath::Op::Bezier: path.cubicTo(Dev(s, e.pts[0]), Dev(s, e.pts[1]), Dev(s, e.pts[2])); break;
      case CDCPath::Op::Close: path.closeSubpath(); break;
    }
  }
  path.setFillRule(s.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  QPen pen = stroke ? CachedPen(s) : QPen(Qt::NoPen);
  p->setPen(pen);
  p->setBrush(fill ? CachedBrush(s.brush, s.rop2) : QBrush(Qt::NoBrush));
  p.Smooth(true);
  p->drawPath(path);
  double grow = pen.widthF() + 1;
  p.Touch(path.boundingRect().adjusted(-grow, -grow, grow, grow));
}

// The outline runs on the rectangle's inside pixels; with no pen the filled area is one
// pixel narrower and lower, as the program's rectangles always were.
void CPainterDevice::Rectangle(const CDCState& s, const CRect& r) {
  Session p(*this, s);
  if (!p) return;
  QRect d = DevRect(s, r);
  if (d.width() <= 0 || d.height() <= 0) return;
  QBrush brush = CachedBrush(s.brush, s.rop2);
  if (PenIsNull(s)) {
    QRect f(d.left(), d.top(), d.width() - 1, d.height() - 1);
    if (f.width() > 0 && f.height() > 0 && brush.style() != Qt::NoBrush) p->fillRect(f, brush);
    p.Touch(d);
    return;
  }
  QPen pen = CachedPen(s);
  double w = pen.widthF();
  if (brush.style() != Qt::NoBrush) {
    int inset = w <= 1.0 ? 1 : 0;
    QRect inner = d.adjusted(inset, inset, -inset, -inset);
    if (inner.width() > 0 && inner.height() > 0) p->fillRect(inner, brush);
  }
  p->setPen(pen);
  p->setBrush(Qt::NoBrush);
  if (w <= 1.0) {
    pen.setCapStyle(Qt::SquareCap);
    p->setPen(pen);
    if (d.width() == 1 || d.height() == 1) p->drawLine(d.topLeft(), d.bottomRight());
    else p->drawRect(QRect(d.left(), d.top(), d.width() - 1, d.height() - 1));
  } else {
    QRectF o(d.left() + 0.5, d.top() + 0.5, d.width() - 1.0, d.height() - 1.0);
    if ((s.pen.lopnStyle & PS_STYLE_MASK) == PS_INSIDEFRAME) o.adjust(w / 2, w / 2, -w / 2, -w / 2);
    pen.setJoinStyle(Qt::MiterJoin);
    p->setPen(pen);
    p->drawRect(o);
  }
  int grow = static_cast<int>(std::ceil(w));
  p.Touch(d.adjusted(-grow, -grow, grow, grow));
}

void CPainterDevice::RoundRect(const CDCState& s, const CRect& r, CPoint corner) {
  Session p(*this, s);
  if (!p) return;
  QRect d = DevRect(s, r);
  CSize c(corner.x, corner.y);
  double rx = std::fabs(c.cx * ScaleX(s)) / 2, ry = std::fabs(c.cy * ScaleY(s)) / 2;
  p->setPen(CachedPen(s));
  p->setBrush(CachedBrush(s.brush, s.rop2));
  p.Smooth(true);
  p->drawRoundedRect(QRectF(d.left() + 0.5, d.top() + 0.5, d.width() - 1.0, d.height() - 1.0), rx, ry);
  p.Touch(d.adjusted(-2, -2, 2, 2));
}

void CPainterDevice::Ellipse(const CDCState& s, const CRect& r) {
  if (m_limitTo && Skips(ShapeReach(s, r))) return;
  Session p(*this, s);
  if (!p) return;
  QRect d = DevRect(s, r);
  QPen pen = CachedPen(s);
  p->setPen(pen);
  p->setBrush(CachedBrush(s.brush, s.rop2));
  p.Smooth(true);
  QRectF e(d.left() + 0.5, d.top() + 0.5, d.width() - 1.0, d.height() - 1.0);
  if ((s.pen.lopnStyle & PS_STYLE_MASK) == PS_INSIDEFRAME) {
    double w = pen.widthF();
    e.adjust(w / 2, w / 2, -w / 2, -w / 2);
  }
  p->drawEllipse(e);
  int grow = static_cast<int>(std::ceil(pen.widthF())) + 1;
  p.Touch(d.adjusted(-grow, -grow, grow, grow));
}

namespace {

// Angle of a point seen from the centre of a device rectangle, in degrees counter-clockwise
// on the screen.
double DeviceAngle(const QRectF& box, QPointF p) {
  QPointF c = box.center();
  return std::atan2(-(p.y() - c.y()), p.x() - c.x()) * 180.0 / M_PI;
}

void ArcAngles(const QRectF& box, QPointF a, QPointF b, int* start16, int* span16) {
  double s = DeviceAngle(box, a), e = DeviceAngle(box, b);
  double span = e - s;
  while (span <= 0) span += 360.0;
  *start16 = static_cast<int>(std::lround(s * 16));
  *span16 = static_cast<int>(std::lround(span * 16));
}

}  // namespace

void CPainterDevice::Arc(const CDCState& s, const CRect& r, CPoint start, CPoint end) {
  Session p(*this, s);
  if (!p || PenIsNull(s)) return;
  QRect d = DevRect(s, r);
  QRectF box(d.left() + 0.5, d.top() + 0.5, d.width() - 1.0, d.height() - 1.0);
  int a, span;
  ArcAngles(box, Dev(s, start), Dev(s, end), &a, &span);
  p->setPen(CachedPen(s));
  p.Smooth(true);
  p->drawArc(box, a, span);
  p.Touch(d.adjusted(-2, -2, 2, 2));
}

void CPainterDevice::Pie(const CDCState& s, const CRect& r, CPoint start, CPoint end) {
  Session p(*this, s);
  if (!p) return;
  QRect d = DevRect(s, r);
  QRectF box(d.left() + 0.5, d.top() + 0.5, d.width() - 1.0, d.height() - 1.0);
  int a, span;
  ArcAngles(box, Dev(s, start), Dev(s, end), &a, &span);
  p->setPen(CachedPen(s));
  p->setBrush(CachedBrush(s.brush, s.rop2));
  p.Smooth(true);
  p->drawPie(box, a, span);
  p.Touch(d.adjusted(-2, -2, 2, 2));
}

// Brush fills of rectangles copy the brush whatever the raster operation.
void CPainterDevice::FillRect(const CDCState& s, const CRect& r, const LOGBRUSH& brush) {
  if (m_limitTo && Skips(FillReach(s, r))) return;
  Session p(*this, s, false);
  if (!p) return;
  QRect d = DevRect(s, r);
  if (d.isEmpty()) return;
  QBrush b = CachedBrush(brush, R2_COPYPEN);
  if (b.style() == Qt::NoBrush) return;
  p->fillRect(d, b);
  p.Touch(d);
}

void CPainterDevice::FrameRect(const CDCState& s, const CRect& r, const LOGBRUSH& brush) {
  Session p(*this, s, false);
  if (!p) return;
  QRect d = DevRect(s, r);
  if (d.isEmpty()) return;
  QBrush b = CachedBrush(brush, R2_COPYPEN);
  if (b.style() == Qt::NoBrush) return;
  p->fillRect(QRect(d.left(), d.top(), d.width(), 1), b);
  p->fillRect(QRect(d.left(), d.bottom(), d.width(), 1), b);
  p->fillRect(QRect(d.left(), d.top(), 1, d.height()), b);
  p->fillRect(QRect(d.right(), d.top(), 1, d.height()), b);
  p.Touch(d);
}

void CPainterDevice::InvertRect(const CDCState& s, const CRect& r) {
  Session p(*this, s, false);
  if (!p || !IsRaster()) return;
  QRect d = DevRect(s, r);
  if (d.isEmpty()) return;
  p->setCompositionMode(QPainter::RasterOp_NotDestination);
  p->fillRect(d, Qt::white);
  p.Touch(d);
}

// A dotted frame drawn by inverting, so drawing it again removes it.
void CPainterDevice::DrawFocusRect(const CDCState& s, const CRect& r) {
  Session p(*this, s, false);
  if (!p || !IsRaster()) return;
  QRect d = DevRect(s, r);
  if (d.isEmpty()) return;
  p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  auto dot = [&](int x, int y) {
    if (((x + y) & 1) == 0) p->fillRect(QRectF(x, y, 1, 1), Qt::white);
  };
  for (int x = d.left(); x <= d.right(); ++x) { dot(x, d.top()); if (d.height() > 1) dot(x, d.bottom()); }
  for (int y = d.top() + 1; y < d.bottom(); ++y) { dot(d.left(), y); if (d.width() > 1) dot(d.right(), y); }
  p.Touch(d);
}

CSize CPainterDevice::GetTextExtent(const CDCState& s, std::string_view text) {
  qvx::ResolvedFont f = qvx::ResolveFont(s.font);
  double adv = qvx::ShapeBytes(f, s.font, text)->advance * f.Scale() * f.xStretch;
  double h = (f.metrics.ascent + f.metrics.descent) * f.Scale();
  return CSize(static_cast<int>(std::lround(adv)), static_cast<int>(std::lround(h)));
}

void CPainterDevice::GetTextMetrics(const CDCState& s, TEXTMETRIC* tm) {
  qvx::ResolvedFont f = qvx::ResolveFont(s.font);
  double k = f.Scale();
  *tm = TEXTMETRIC{};
  tm->tmAscent = static_cast<LONG>(std::lround(f.metrics.ascent * k));
  tm->tmDescent = static_cast<LONG>(std::lround(f.metrics.descent * k));
  tm->tmHeight = tm->tmAscent + tm->tmDescent;
  tm->tmInternalLeading = std::max<LONG>(0, tm->tmHeight - static_cast<LONG>(std::lround(f.em)));
  tm->tmExternalLeading = static_cast<LONG>(std::lround(std::max(0.0, f.metrics.leading) * k));
  tm->tmAveCharWidth = static_cast<LONG>(std::lround(f.metrics.averageWidth * k * f.xStretch));
  tm->tmMaxCharWidth = static_cast<LONG>(std::lround(f.metrics.maxWidth * k * f.xStretch));
  tm->tmWeight = s.font.lfWeight;
  tm->tmItalic = s.font.lfItalic;
  tm->tmUnderlined = s.font.lfUnderline;
  tm->tmPitchAndFamily = s.font.lfPitchAndFamily;
  tm->tmCharSet = s.font.lfCharSet;
}

bool CPainterDevice::PlaceText(const CDCState& s, CPoint pt, std::string_view text, const int* dx, TextPlace* out) {
  // A paint draws many texts in few fonts: the last one resolved is kept.
  if (!m_lastFont || !(m_lastFont->first == s.font)) m_lastFont.emplace(s.font, qvx::ResolveFont(s.font));
  const qvx::ResolvedFont& f = m_lastFont->second;
  TextPlace& t = *out;
  t.font = &f;
  // Logical -> device size of the em along y; glyph widths follow x.
  t.ky = std::fabs(ScaleY(s)) * f.Scale();
  t.kx = std::fabs(ScaleX(s)) * f.Scale() * f.xStretch;
  if (t.ky <= 0 || t.kx <= 0) return false;
  t.shaped = qvx::ShapeBytes(f, s.font, text);
  double width = t.shaped->advance;
  if (dx) {
    double sum = 0;
    for (size_t i = 0; i < text.size(); ++i) sum += dx[i];
    width = sum * std::fabs(ScaleX(s)) / t.kx;
  }
  const double ascent = f.metrics.ascent, descent = f.metrics.descent;
  t.ox = 0;  // reference-font offset of the baseline start from the point
  t.oy = 0;
  UINT h = s.textAlign & TA_HORZ_MASK, v = s.textAlign & TA_VERT_MASK;
  if (h == TA_RIGHT) t.ox = -width;
  else if (h == TA_CENTER) t.ox = -width / 2;
  if (v == TA_TOP) t.oy = ascent;
  else if (v == TA_BOTTOM) t.oy = -descent;
  t.d = Dev(s, pt);
  t.cell = QRectF(t.ox, t.oy - ascent, width, ascent + descent);
  // The glyphs' ink may reach past the cell (music glyphs do); characters placed one by
  // one may each reach past their place by as much as the text's ink is wide.
  const QRectF ink = t.shaped->ink.translated(t.ox, t.oy - t.shaped->ascent);
  t.covered = t.cell | (dx ? ink.adjusted(-ink.width(), 0, ink.width(), 0) : ink);
  if (s.font.lfEscapement == 0) {
    t.place = QTransform(t.kx, 0, 0, t.ky, t.d.x(), t.d.y());
  } else {
    t.place = QTransform();
    t.place.translate(t.d.x(), t.d.y());
    t.place.rotate(-s.font.lfEscapement / 10.0);
    t.place.scale(t.kx, t.ky);
  }
  return true;
}

QRect CPainterDevice::TextReach(const CDCState& s, CPoint pt, std::string_view text, const int* dx) {
  TextPlace t;
  if (!PlaceText(s, pt, text, dx, &t)) return QRect();
  return t.place.mapRect(t.covered).toAlignedRect().adjusted(-2, -2, 2, 2);
}

// Text is laid out in the reference font and scaled onto the device: it stays upright and
// reads left to right whatever the signs of the mapping, and turns by the escapement.
void CPainterDevice::TextOut(const CDCState& s, CPoint pt, std::string_view text, UINT options,
                             const CRect* rect, const int* dx) {
  Session p(*this, s, false, true);
  if (!p) return;
  TextPlace t;
  if (!PlaceText(s, pt, text, dx, &t)) return;
  const qvx::ResolvedFont& f = *t.font;
  const std::shared_ptr<const qvx::ShapedText>& shaped = t.shaped;
  const double kx = t.kx, ky = t.ky, ox = t.ox, oy = t.oy;
  const QPoint d = t.d;
  const QRectF& cell = t.cell;
  const QRectF& covered = t.covered;
  if (m_limitTo && Skips(t.place.mapRect(covered).toAlignedRect().adjusted(-2, -2, 2, 2))) return;
  // Large glyphs drawn again over what they were drawn on: what they drew comes back.
  std::optional<CLargeTextCache::Entry> large;
  if (m_largeText && p.Absolute() && s.font.lfEscapement == 0 && !dx && s.bkMode != OPAQUE && !m_limitTo &&
      PlainPixels(*m_image) && !p->hasClipping() && p->compositionMode() == QPainter::CompositionMode_SourceOver &&
      DrawnFromOutlines(*shaped, kx * ky)) {
    large.emplace();
    large->font = s.font;
    large->text.assign(text);
    large->fonts = qvx::FontGeneration();
    large->color = s.textColor;
    large->placement = t.place;
    large->origin = QPointF(ox, oy - shaped->ascent);
    large->imageSize = m_image->size();
    large->format = m_image->format();
    large->area = large->placement.mapRect(covered).toAlignedRect().adjusted(-4, -4, 4, 4) & m_image->rect();
    if (large->area.isEmpty()) {
      large.reset();
    } else if (const CLargeTextCache::Entry* e = m_largeText->Find(*large); e && PixelsAre(*m_image, e->area, e->before)) {
      const QRect& a = e->area;
      for (int y = a.top(); y <= a.bottom(); ++y) {
        const QRgb* from = e->after.data() + static_cast<std::size_t>(y - a.top()) * a.width();
        std::copy(from, from + a.width(), reinterpret_cast<QRgb*>(m_image->scanLine(y)) + a.left());
      }
      p.Touch(large->placement.mapRect(covered).adjusted(-2, -2, 2, 2));
      return;
    } else {
      large->before = Pixels(*m_image, large->area);
    }
  }
  if (!p->testRenderHint(QPainter::Antialiasing)) p->setRenderHint(QPainter::Antialiasing, true);
  if (!p->testRenderHint(QPainter::TextAntialiasing)) p->setRenderHint(QPainter::TextAntialiasing, true);
  if (p.Absolute() && s.font.lfEscapement == 0) {
    // The same matrix as translate then scale, set at once.
    p->setTransform(QTransform(kx, 0, 0, ky, d.x(), d.y()));
  } else {
    if (p.Absolute() && !p->transform().isIdentity()) p->resetTransform();
    p->translate(d);
    if (s.font.lfEscapement != 0) p->rotate(-s.font.lfEscapement / 10.0);
    p->scale(kx, ky);
  }
  if (s.bkMode == OPAQUE) p->fillRect(cell, ToQColor(s.bkColor));
  p->setPen(TextPen(s.textColor));
  p->setBackgroundMode(Qt::TransparentMode);
  if (dx) {
    // Glyph runs carry their font; text drawn by characters takes the painter's.
    p->setFont(f.font);
    const QString str = qvx::FontText(s.font, text);
    double x = ox;
    double perLogical = std::fabs(ScaleX(s)) / kx;
    for (int i = 0; i < str.size() && i < static_cast<int>(text.size()); ++i) {
      p->drawText(QPointF(x, oy), QString(str[i]));
      x += dx[i] * perLogical;
    }
  } else {
    for (const QGlyphRun& run : shaped->runs) p->drawGlyphRun(QPointF(ox, oy - shaped->ascent), run);
  }
  p.Touch(p->transform().mapRect(covered).adjusted(-2, -2, 2, 2));
  // Kept only when its edge stayed as it was: all it drew lies inside.
  if (large && EdgeKept(*m_image, large->area, 2, large->before)) {
    large->after = Pixels(*m_image, large->area);
    m_largeText->Keep(std::move(*large));
  }
}

COLORREF CPainterDevice::SetPixel(const CDCState& s, CPoint pt, COLORREF c) {
  if (!m_image) return 0xFFFFFFFF;
  Session p(*this, s, false);
  if (!p) return 0xFFFFFFFF;
  QPoint d = Dev(s, pt);
  p->fillRect(QRect(d, QSize(1, 1)), ToQColor(c));
  p.Touch(QRect(d, QSize(1, 1)));
  return c;
}

COLORREF CPainterDevice::GetPixel(const CDCState& s, CPoint pt) {
  if (!m_image) return 0xFFFFFFFF;
  FlushLines();
  std::unique_lock<std::mutex> lock;
  if (m_lock) lock = m_lock();
  QPoint d = Dev(s, pt);
  double dpr = m_image->devicePixelRatioF();
  int x = static_cast<int>(std::floor(d.x() * dpr)), y = static_cast<int>(std::floor(d.y() * dpr));
  if (!m_image->rect().contains(x, y)) return 0xFFFFFFFF;
  if (s.clip && !s.clip->PtInRect(CPoint(d.x(), d.y()))) return 0xFFFFFFFF;
  return FromQRgb(m_image->pixel(x, y));
}

BOOL CPainterDevice::BitBlt(const CDCState& s, const CRect& dst, CDC* src, CPoint srcPos, CSize srcSize,
                            DWORD rop) {
  auto* sd = src ? dynamic_cast<CPainterDevice*>(src->GetDevice()) : nullptr;
  if (sd && sd != this) sd->FlushLines();
  Session p(*this, s, false);
  if (!p) return FALSE;
  QRect d = DevRect(s, dst);
  if (rop == BLACKNESS || rop == WHITENESS) {
    p->fillRect(d, rop == BLACKNESS ? Qt::black : Qt::white);
    p.Touch(d);
    return TRUE;
  }
  if (rop == DSTINVERT) {
    if (!IsRaster()) return FALSE;
    p->setCompositionMode(QPainter::RasterOp_NotDestination);
    p->fillRect(d, Qt::white);
    p.Touch(d);
    return TRUE;
  }
  if (rop == PATCOPY) {
    QBrush b = CachedBrush(s.brush, R2_COPYPEN);
    if (b.style() != Qt::NoBrush) p->fillRect(d, b);
    p.Touch(d);
    return TRUE;
  }
  if (!sd || !sd->m_image || sd->m_image->isNull()) return FALSE;
  const CDCState& ss = src->GetState();
  QRect sr = DevRect(ss, CRect(srcPos, srcSize));
  double sdpr = sd->m_image->devicePixelRatioF();
  QRectF srcPixels(sr.left() * sdpr, sr.top() * sdpr, sr.width() * sdpr, sr.height() * sdpr);
  QPainter::CompositionMode mode = QPainter::CompositionMode_Source;
  switch (rop) {
    case SRCCOPY: mode = QPainter::CompositionMode_Source; break;
    case SRCAND: mode = QPainter::RasterOp_SourceAndDestination; break;
    case SRCPAINT: mode = QPainter::RasterOp_SourceOrDestination; break;
    case SRCINVERT: mode = QPainter::RasterOp_SourceXorDestination; break;
    case NOTSRCCOPY: mode = QPainter::RasterOp_NotSource; break;
    default: break;
  }
  if (!IsRaster() && mode != QPainter::CompositionMode_Source) mode = QPainter::CompositionMode_SourceOver;
  // Copying within one image goes through a copy of the source part.
  QImage part = sd->m_image->copy(srcPixels.toRect());
  p->setCompositionMode(mode);
  p->drawImage(QRectF(d), part);
  p.Touch(d);
  return TRUE;
}

std::unique_ptr<CDCDevice> CreateMemoryDevice(int dpi) {
  auto dev = std::make_unique<CPainterDevice>(static_cast<QImage*>(nullptr), dpi);
  dev->FollowSelectedBitmap();
  return dev;
}

CImageDC::CImageDC(QImage* image, int dpi) : CDC(std::make_unique<CPainterDevice>(image, dpi)) {}

QImage* CImageDC::GetImage() const { return static_cast<CPainterDevice*>(GetDevice())->Image(); }
