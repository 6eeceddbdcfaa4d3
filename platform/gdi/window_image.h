#pragma once
// A window's retained image, independent of any widget. The host widget:
//   - on resize and before painting: Resize(client size, devicePixelRatioF());
//   - in its paint event: draws through a CPaintDC (optionally after Erase), then
//     shows the image with Paint(painter, exposed rectangle);
//   - gives the image a repaint callback that asks the widget to repaint a rectangle
//     (device-independent pixels). It runs on the thread that drew (a client DC may draw
//     from another thread), outside the image's lock; the host queues it to the widget's
//     thread when it is not that thread.
#include <QImage>

#include <functional>
#include <memory>
#include <mutex>

#include "platform/gdi/dc.h"

class QPainter;
class QRect;

class CWindowImage {
public:
  using RepaintFn = std::function<void(const CRect& deviceRect)>;
  explicit CWindowImage(RepaintFn repaint = {});
  ~CWindowImage();
  CWindowImage(const CWindowImage&) = delete;
  CWindowImage& operator=(const CWindowImage&) = delete;

  void SetRepaintCallback(RepaintFn repaint);
  // Size in device-independent pixels and the screen's device-pixel ratio. What overlaps
  // the old image is kept; new parts are white.
  void Resize(CSize size, double devicePixelRatio);
  CSize GetSize() const;
  double GetDevicePixelRatio() const;
  // Fills a device rectangle with a colour (the window background before painting).
  void Erase(const CRect& deviceRect, COLORREF color);
  // Shows the part of the image in rect (device-independent pixels) on the painter.
  void Paint(QPainter& painter, const QRect& rect) const;
  // A copy of the image as it is now.
  QImage Snapshot() const;

  // A device drawing into the image; with notify, each call schedules a repaint.
  std::unique_ptr<CDCDevice> CreateDevice(bool notify);

private:
  mutable std::mutex m_mutex;
  QImage m_image;
  RepaintFn m_repaint;
};
