#include "platform/gdi/window_image.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "platform/gdi/client_dc.h"
#include "platform/gdi/painter_device.h"

CWindowImage::CWindowImage(RepaintFn repaint) : m_repaint(std::move(repaint)) {
  m_image = QImage(1, 1, QImage::Format_RGB32);
  m_image.fill(Qt::white);
}

CWindowImage::~CWindowImage() = default;

void CWindowImage::SetRepaintCallback(RepaintFn repaint) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_repaint = std::move(repaint);
}

void CWindowImage::Resize(CSize size, double dpr) {
  if (dpr <= 0) dpr = 1.0;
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
  if (m_image.devicePixelRatioF() == 1.0) {
    // Whole pixels: the rows are filled directly, without a painter.
    const QRect area = QRect(r.left, r.top, r.Width(), r.Height()) & m_image.rect();
    const QRgb rgb = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    for (int y = area.top(); y <= area.bottom(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(m_image.scanLine(y)) + area.left();
      std::fill(line, line + area.width(), rgb);
    }
    return;
  }
  QPainter p(&m_image);
  p.fillRect(QRect(r.left, r.top, r.Width(), r.Height()), QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
}

void CWindowImage::Paint(QPainter& painter, const QRect& rect) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  double dpr = m_image.devicePixelRatioF();
  QRectF src(rect.x() * dpr, rect.y() * dpr, rect.width() * dpr, rect.height() * dpr);
  painter.drawImage(QRectF(rect), m_image, src);
}

QImage CWindowImage::Snapshot() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_image.copy();
}

std::unique_ptr<CDCDevice> CWindowImage::CreateDevice(bool notify) {
  auto dev = std::make_unique<CPainterDevice>(&m_image, 96);
  dev->SetLock([this] { return std::unique_lock<std::mutex>(m_mutex); });
  // A paint draws many calls at once; drawing at other times shows each call.
  if (!notify) dev->KeepPainterOpen();
  if (notify) {
    dev->SetTouchedCallback([this](const QRect& r) {
      RepaintFn repaint;
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        repaint = m_repaint;
      }
      if (repaint) repaint(CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1));
    });
  }
  return dev;
}

// ---- DCs on windows ----

namespace {

std::unique_ptr<CDCDevice> DeviceOf(CWindowImage* image, bool notify) {
  return image ? image->CreateDevice(notify) : nullptr;
}

}  // namespace

CClientDC::CClientDC(CDrawTarget* window) : CClientDC(window ? window->GetWindowImage() : nullptr) {}

CClientDC::CClientDC(CWindowImage* image) : CDC(DeviceOf(image, true)) {}

CPaintDC::CPaintDC(CDrawTarget* window, const CRect* paintRect)
    : CPaintDC(window ? window->GetWindowImage() : nullptr, paintRect) {}

CPaintDC::CPaintDC(CWindowImage* image, const CRect* paintRect) : CDC(DeviceOf(image, false)) {
  if (paintRect) SelectClipRect(paintRect);
}
