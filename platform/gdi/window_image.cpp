/*
 * Holds a window's picture in m_image so that drawing lands in memory and the host can show it
 * later. Devices from CreateDevice draw into it under m_mutex, while DrawAreas and ScrollAndDraw
 * draw into m_scratch and copy the rectangles across. The same m_scratch doubles as a spare white
 * page: Erase swaps it in for a large whole erase and has the outgoing page whitened on a thread.
 * Settle must therefore run before m_scratch is used. DrawWholeInParts records the calls first,
 * erases, then replays them on several threads.
 */
#include "platform/gdi/window_image.h"

#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/gdi/client_dc.h"
#include "platform/gdi/draw_list.h"
#include "platform/gdi/painter_device.h"

namespace {
// At four bytes a pixel, a picture of 512 by 512 (1,048,576 bytes) is just large enough.
constexpr qsizetype kLargePicture = 1 << 20;  // bytes: a picture drawn whole keeps more for it

// Expects 32-bit pixels. The rectangle is cut to the image first, so the parts outside it are
// skipped.
void FillRows(QImage& image, const QRect& r, QRgb rgb) {
  const QRect area = r & image.rect();
  if (area.isEmpty()) return;
  uchar* bits = image.bits();
  const qsizetype stride = image.bytesPerLine();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(bits + y * stride) + area.left();
    std::fill(line, line + area.width(), rgb);
  }
}
}  // namespace

CWindowImage::CWindowImage(RepaintFn repaint)
    : m_largeText(std::make_shared<CLargeTextCache>()), m_repaint(std::move(repaint)) {
  // One white pixel gives the size, ratio and painting calls a valid image before the first
  // Resize.
  m_image = QImage(1, 1, QImage::Format_RGB32);
  m_image.fill(Qt::white);
}

// Destroying a std::thread that is still joinable ends the program, and the whitening writes into
// m_scratch's memory, so it is waited for first.
CWindowImage::~CWindowImage() { Settle(); }

void CWindowImage::SetRepaintCallback(RepaintFn repaint) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_repaint = std::move(repaint);
}

void CWindowImage::Resize(CSize size, double dpr) {
  if (dpr <= 0) dpr = 1.0;
  // Rounded up so that a fractional last pixel is covered, and at least 1. A width of 101 at ratio
  // 1.5 needs 151.5 and gets 152, which GetSize turns back into 101 (152 / 1.5 = 101.3).
  int w = std::max(1, static_cast<int>(std::ceil(size.cx * dpr)));
  int h = std::max(1, static_cast<int>(std::ceil(size.cy * dpr)));
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_image.width() == w && m_image.height() == h && m_image.devicePixelRatioF() == dpr) return;
  QImage next(w, h, QImage::Format_RGB32);
  next.fill(Qt::white);
  next.setDevicePixelRatio(dpr);
  {
    QPainter p(&next);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPointF(0, 0), m_image);
  }
  // m_scratch keeps its old size here; Erase and DrawScratch compare size and ratio before using
  // it and replace it when they differ.
  m_image = std::move(next);
}

CSize CWindowImage::GetSize() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  double dpr = m_image.devicePixelRatioF();
  return CSize(static_cast<int>(std::lround(m_image.width() / dpr)),
               static_cast<int>(std::lround(m_image.height() / dpr)));
}

double CWindowImage::GetDevicePixelRatio() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_image.devicePixelRatioF();
}

void CWindowImage::Erase(const CRect& r, COLORREF c) {
  std::lock_guard<std::mutex> lock(m_mutex);
  const QRect area(r.left, r.top, r.Width(), r.Height());
  const double dpr = m_image.devicePixelRatioF();
  const QRect whole(0, 0, static_cast<int>(std::lround(m_image.width() / dpr)), static_cast<int>(std::lround(m_image.height() / dpr)));
  if (c == RGB(255, 255, 255) && area.contains(whole) && m_image.sizeInBytes() >= kLargePicture &&
      !m_image.paintingActive() && !m_scratch.paintingActive()) {
    // A large picture drawn whole again and again: a white second image is kept ready,
    // made white on another thread while the picture is drawn.
    Settle();
    if (m_scratchWhite && m_scratch.size() == m_image.size() && m_scratch.devicePixelRatioF() == dpr &&
        m_scratch.format() == m_image.format()) {
      // The swap costs the same for any picture size. The old picture becomes the spare and has to
      // be whitened before it can be swapped in again.
      std::swap(m_image, m_scratch);
      StartWhitening();
      return;
    }
    // Without a spare, the first whole erase counts to 1 and falls through to the plain fill
    // below. The second reaches 2, fills the image here and makes the spare, so the third can
    // swap. A spare left by DrawScratch skips the count.
    if (!m_scratch.isNull() || ++m_wholeErases >= 2) {
      FillRows(m_image, m_image.rect(), qRgb(255, 255, 255));
      if (m_scratch.size() != m_image.size() || m_scratch.devicePixelRatioF() != dpr || m_scratch.format() != m_image.format()) {
        m_scratch = QImage(m_image.size(), m_image.format());
        m_scratch.setDevicePixelRatio(dpr);
      }
      StartWhitening();
      return;
    }
  }
  if (dpr == 1.0) {
    // Whole pixels: the rows are filled directly, without a painter.
    FillRows(m_image, area, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    return;
  }
  QPainter p(&m_image);
  p.fillRect(area, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
}

// Settle must have run before: assigning to a std::thread that is still joinable ends the program.
// The white flag drops at once and is raised by the next Settle.
void CWindowImage::StartWhitening() {
  m_scratchWhite = false;
  if (m_scratch.isNull()) return;
  uchar* bits = m_scratch.bits();  // detached here, before the other thread writes
  const qsizetype bytes = m_scratch.sizeInBytes();
  auto whiten = [bits, bytes] { std::memset(bits, 0xFF, static_cast<std::size_t>(bytes)); };
  // If no thread can be started the bytes are set here, so m_whitened holds either way.
  try {
    m_whitening = std::thread(whiten);
  } catch (const std::system_error&) {
    whiten();
  }
  m_whitened = true;
}

// m_scratchWhite is raised only when a whitening ran, so a scratch that DrawScratch has drawn on
// stays marked as not white.
void CWindowImage::Settle() {
  if (m_whitening.joinable()) m_whitening.join();
  if (m_whitened) m_scratchWhite = true;
  m_whitened = false;
}

void CWindowImage::ReleaseSpare() {
  std::lock_guard<std::mutex> lock(m_mutex);
  Settle();
  m_scratch = QImage();
  m_scratchWhite = false;
  // Whole erases have to reach two again before Erase makes a new spare.
  m_wholeErases = 0;
  m_largeText->Clear();
  m_list.reset();
  m_partText.clear();
}

namespace {
// Rounds the outer edges, not the width, so neighbours neither overlap nor leave a gap. QRect's
// right is inclusive, hence the + 1 and - 1. At ratio 1.5, columns 1-2 become pixels 2-4 (1.5 to
// 2, 4.5 to 5), and a rectangle starting at column 3 begins at pixel 5.
QRect ToPixels(const QRect& r, double dpr) {
  return QRect(QPoint(static_cast<int>(std::lround(r.left() * dpr)), static_cast<int>(std::lround(r.top() * dpr))),
               QPoint(static_cast<int>(std::lround((r.right() + 1) * dpr)) - 1,
                      static_cast<int>(std::lround((r.bottom() + 1) * dpr)) - 1));
}

// Moves the pixels of a rectangle of an image (pixels), rows [first, end) of it, by d
// pixels sideways within the rectangle.
void MoveRows(uchar* bits, qsizetype stride, const QRect& r, int d, int first, int end) {
  // A shift as wide as the rectangle would push every pixel out of it, so the old ones simply
  // stay.
  if (std::abs(d) >= r.width()) return;
  // With width 10 and d = 3, 7 pixels go from columns 0-6 to 3-9, and columns 0-2 keep what they
  // had. Source and target may overlap, hence memmove.
  const std::size_t count = static_cast<std::size_t>(r.width() - std::abs(d));
  for (int y = std::max(first, r.top()); y < std::min(end, r.bottom() + 1); ++y) {
    auto* line = reinterpret_cast<QRgb*>(bits + y * stride) + r.left();
    if (d > 0) std::memmove(line + d, line, count * sizeof(QRgb));
    else std::memmove(line, line - d, count * sizeof(QRgb));
  }
}

// A picture's move in pieces of rows, which any thread may take; one that comes late finds
// nothing left to take.
struct PictureMoves {
  uchar* bits = nullptr;
  qsizetype stride = 0;
  int d = 0, rows = 0;
  std::vector<QRect> pixels;
  static constexpr int kPieces = 24;
  // next hands out piece numbers and may run past kPieces; done counts finished pieces. A piece
  // handed out may still be moving, so the end is judged by done.
  std::atomic<int> next{0}, done{0};
  bool MoveOne() {
    const int i = next.fetch_add(1, std::memory_order_relaxed);
    if (i >= kPieces) return false;
    // Multiplying before dividing makes the pieces meet exactly: 100 rows split into 0-4, 4-8 and
    // so on up to 95-100, each end row excluded.
    for (const QRect& r : pixels) MoveRows(bits, stride, r, d, rows * i / kPieces, rows * (i + 1) / kPieces);
    // Pairs with the acquire load in finishMoves, so the moved pixels are visible there before the
    // areas are copied over them.
    done.fetch_add(1, std::memory_order_release);
    return true;
  }
};
}  // namespace

bool CWindowImage::ScrollAndDraw(int dx, const std::vector<CRect>& moved, const std::vector<CRect>& areas,
                                 const std::function<void(CDC* dc)>& draw) {
  std::unique_lock<std::mutex> lock(m_mutex);
  const double dpr = m_image.devicePixelRatioF();
  const double scaled = dx * dpr;
  const int d = static_cast<int>(std::lround(scaled));
  // Tested before anything changes. At ratio 1.5, dx = 4 is 6 pixels and passes, while dx = 3 is
  // 4.5 and is refused.
  if (std::fabs(scaled - d) > 1e-9 || m_image.depth() != 32) return false;
  std::vector<QRect> pixels;
  for (const CRect& m : moved) {
    const QRect r = ToPixels(QRect(m.left, m.top, m.Width(), m.Height()), dpr) & m_image.rect();
    if (!r.isEmpty()) pixels.push_back(r);
  }
  // The picture moves in pieces of rows, taken by other threads while the areas are drawn
  // into the scratch here and by this one once they are; the image stays locked meanwhile
  // (the drawing does not touch it).
  std::shared_ptr<PictureMoves> moves;
  if (d != 0 && !pixels.empty()) {
    moves = std::make_shared<PictureMoves>();
    moves->bits = m_image.bits();  // detached here, before the other threads write
    moves->stride = m_image.bytesPerLine();
    moves->d = d;
    moves->rows = m_image.height();
    moves->pixels = pixels;
    constexpr int kMovers = 3;
    for (int i = 0; i < kMovers; ++i) {
      try {
        // Each thread shares ownership of moves, so one that starts after this function has
        // returned still finds valid counters, gets no piece and leaves bits alone. If fewer
        // threads start, finishMoves takes what is left.
        std::thread([moves] {
          while (moves->MoveOne()) {
          }
        }).detach();
      } catch (const std::system_error&) {
        break;
      }
    }
  }
  auto finishMoves = [&moves] {
    if (!moves) return;
    while (moves->MoveOne()) {
    }
    // Pieces another thread took are done soon.
    while (moves->done.load(std::memory_order_acquire) < PictureMoves::kPieces) std::this_thread::yield();
  };
  // A whitening still running would paint over what DrawScratch is about to draw.
  Settle();
  std::vector<QRect> limit;
  try {
    limit = DrawScratch(m_image.size(), dpr, areas, draw);
  } catch (...) {
    // The movers write through a raw pointer into m_image, so they must be done before the
    // exception releases the lock.
    finishMoves();
    throw;
  }
  // The areas show the picture after the move, so they are copied once no mover can overwrite
  // them.
  finishMoves();
  CopyFromScratch(limit, dpr);
  return true;
}

std::vector<QRect> CWindowImage::DrawScratch(QSize size, double dpr, const std::vector<CRect>& areas,
                                             const std::function<void(CDC* dc)>& draw) {
  // Keeps Erase from swapping in a page that has drawing on it.
  m_scratchWhite = false;
  if (m_scratch.size() != size || m_scratch.devicePixelRatioF() != dpr || m_scratch.format() != QImage::Format_RGB32) {
    m_scratch = QImage(size, QImage::Format_RGB32);
    m_scratch.setDevicePixelRatio(dpr);
  }
  // Each area white, as a paint erases it.
  std::vector<QRect> limit;
  for (const CRect& a : areas) {
    limit.emplace_back(a.left, a.top, a.Width(), a.Height());
    FillRows(m_scratch, ToPixels(limit.back(), dpr), qRgb(255, 255, 255));
  }
  auto device = std::make_unique<CPainterDevice>(&m_scratch, 96);
  device->KeepPainterOpen();
  device->LimitTo(limit);
  CDC dc(std::move(device));
  // The clip a paint of the whole image has.
  const CRect all(0, 0, static_cast<int>(std::lround(size.width() / dpr)), static_cast<int>(std::lround(size.height() / dpr)));
  dc.SelectClipRect(&all);
  draw(&dc);
  return limit;
}

void CWindowImage::CopyFromScratch(const std::vector<QRect>& areas, double dpr) {
  // DrawAreas draws with the lock released, so a Resize may have replaced the image meanwhile; the
  // drawing is then dropped.
  if (m_image.size() != m_scratch.size() || m_image.format() != m_scratch.format()) return;
  for (const QRect& r : areas) {
    const QRect px = ToPixels(r, dpr) & m_image.rect();
    if (px.isEmpty()) continue;
    const uchar* src = m_scratch.constBits();
    uchar* dst = m_image.bits();
    // One stride serves both images because their size and format were found equal.
    const qsizetype stride = m_image.bytesPerLine();
    for (int y = px.top(); y <= px.bottom(); ++y)
      std::memcpy(reinterpret_cast<QRgb*>(dst + y * stride) + px.left(),
                  reinterpret_cast<const QRgb*>(src + y * stride) + px.left(), px.width() * sizeof(QRgb));
  }
}

void CWindowImage::DrawAreas(const std::vector<CRect>& areas, const std::function<void(CDC* dc)>& draw) {
  QSize size;
  double dpr = 1.0;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    Settle();
    size = m_image.size();
    dpr = m_image.devicePixelRatioF();
  }
  // m_mutex is free while draw runs, so draw may call methods of this image that take it. The
  // ratio is compared again afterwards because Resize may have come between.
  const std::vector<QRect> limit = DrawScratch(size, dpr, areas, draw);
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_image.devicePixelRatioF() == dpr) CopyFromScratch(limit, dpr);
}

bool CWindowImage::DrawWholeInParts(const std::function<void(CDC* dc)>& draw) {
  CRect all;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The first whole paint is refused and, painted as usual, is counted by Erase; from then on
    // m_wholeErases is at least 1 and a large unscaled image passes.
    if (m_image.devicePixelRatioF() != 1.0 || m_image.depth() != 32 || m_image.sizeInBytes() < kLargePicture ||
        (m_scratch.isNull() && m_wholeErases < 1) || m_image.paintingActive())
      return false;
    all = CRect(0, 0, m_image.width(), m_image.height());
  }
  // The list is kept from paint to paint, with the room its calls took.
  if (!m_list) m_list = std::make_unique<CDrawList>();
  CDrawList& list = *m_list;
  list.Clear();
  {
    auto measure = std::make_unique<CPainterDevice>(&m_image, 96);
    measure->SetLock([this] { return std::unique_lock<std::mutex>(m_mutex); });
    CDC dc(list.Recorder(std::move(measure)));
    dc.SelectClipRect(&all);
    draw(&dc);
  }
  // The image is still as it was, so the caller can paint it as usual.
  if (!list.Complete()) return false;
  // Erase takes m_mutex itself, so it cannot be called with the lock held. The size is checked
  // again below because the lock was free in between.
  Erase(all, RGB(255, 255, 255));
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_image.width() != all.Width() || m_image.height() != all.Height() || m_image.paintingActive()) return false;
  // hardware_concurrency may return 0 when it cannot tell; the clamp gives 1 to 4 threads.
  const int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
  list.DrawInto(m_image, threads, &m_partText);
  return true;
}

void CWindowImage::Paint(QPainter& painter, const QRect& rect) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  double dpr = m_image.devicePixelRatioF();
  // drawImage takes its source rectangle in the image's own pixels, hence the scaling.
  QRectF src(rect.x() * dpr, rect.y() * dpr, rect.width() * dpr, rect.height() * dpr);
  painter.drawImage(QRectF(rect), m_image, src);
}

QImage CWindowImage::Snapshot() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  // A deep copy, so later drawing into m_image does not have to detach from a shared buffer.
  return m_image.copy();
}

// The device keeps a pointer to m_image, and its callbacks capture this, so the window image must
// outlive it.
std::unique_ptr<CDCDevice> CWindowImage::CreateDevice(bool notify) {
  auto dev = std::make_unique<CPainterDevice>(&m_image, 96);
  dev->SetLock([this] { return std::unique_lock<std::mutex>(m_mutex); });
  dev->SetLargeTextCache(m_largeText);
  // A paint draws many calls at once; drawing at other times shows each call.
  if (!notify) dev->KeepPainterOpen();
  if (notify) {
    dev->SetTouchedCallback([this](const QRect& r) {
      // The callback is copied under the lock and called after it is released, so it may call back
      // into this object without a deadlock.
      RepaintFn repaint;
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        repaint = m_repaint;
      }
      // QRect's right and bottom are the last pixels inside, CRect's the first outside: 0-9
      // becomes 0 to 10.
      if (repaint) repaint(CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1));
    });
  }
  return dev;
}

// ---- DCs on windows ----

namespace {

// A missing window or image gives the DC a null device.
std::unique_ptr<CDCDevice> DeviceOf(CWindowImage* image, bool notify) {
  return image ? image->CreateDevice(notify) : nullptr;
}

}  // namespace

CClientDC::CClientDC(CDrawTarget* window) : CClientDC(window ? window->GetWindowImage() : nullptr) {}

// A client DC draws outside a paint, so it asks for repaints; CPaintDC passes false because the
// host shows the image itself after painting.
CClientDC::CClientDC(CWindowImage* image) : CDC(DeviceOf(image, true)) {}

CPaintDC::CPaintDC(CDrawTarget* window, const CRect* paintRect)
    : CPaintDC(window ? window->GetWindowImage() : nullptr, paintRect) {}

CPaintDC::CPaintDC(CWindowImage* image, const CRect* paintRect) : CDC(DeviceOf(image, false)) {
  if (paintRect) SelectClipRect(paintRect);
}
