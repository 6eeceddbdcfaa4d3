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
#include <thread>
#include <vector>

#include "platform/gdi/dc.h"

class QPainter;
class QRect;
class CLargeTextCache;
class CDrawList;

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
  // Lets go of the second image that scrolls and whole paints keep (the host calls it once
  // the window has not been drawn for a while).
  void ReleaseSpare();
  // Draws device rectangles of the image again as a paint of the whole image would: draw
  // paints through a DC without a clip of its own into a second image of the same size,
  // where calls that reach none of the rectangles are left out and none is cut at their
  // edges, and the rectangles are copied in. With no rectangles nothing is drawn: a bounds
  // sink on the DC hears what each call would reach.
  void DrawAreas(const std::vector<CRect>& areas, const std::function<void(CDC* dc)>& draw);
  // Moves the picture inside each of the moved rectangles (device-independent pixels) dx
  // to the right (left when negative), what leaves a rectangle dropped and what it
  // uncovers keeping its old pixels, and draws areas of the moved picture as DrawAreas
  // does. The move runs on other threads while the areas are drawn, and draw must not use
  // this image. False, changing nothing, when dx is not a whole number of the image's
  // pixels.
  bool ScrollAndDraw(int dx, const std::vector<CRect>& moved, const std::vector<CRect>& areas,
                     const std::function<void(CDC* dc)>& draw);
  // Draws the whole image again as a paint after Erase of all of it in white would: draw's
  // calls are kept first, then drawn in parts that reach no common pixel, on several
  // threads. False, drawing nothing, when the image is small, scaled or drawn whole for
  // the first time, or when draw made a call that cannot be kept; it must then be painted
  // as usual. Called on the window's thread.
  bool DrawWholeInParts(const std::function<void(CDC* dc)>& draw);
  // Shows the part of the image in rect (device-independent pixels) on the painter.
  void Paint(QPainter& painter, const QRect& rect) const;
  // A copy of the image as it is now.
  QImage Snapshot() const;

  // A device drawing into the image; with notify, each call schedules a repaint.
  std::unique_ptr<CDCDevice> CreateDevice(bool notify);

private:
  // Erases the areas of the scratch image (made size and dpr) and draws them there; the
  // areas as rectangles. The caller has settled the whitening.
  std::vector<QRect> DrawScratch(QSize size, double dpr, const std::vector<CRect>& areas,
                                 const std::function<void(CDC* dc)>& draw);
  // The areas of the scratch into the image (locked by the caller).
  void CopyFromScratch(const std::vector<QRect>& areas, double dpr);
  // m_scratch made white on another thread; Settle waits for it (the lock held).
  void StartWhitening();
  void Settle();
  mutable std::mutex m_mutex;
  QImage m_image;
  // The second image: DrawAreas draws here first, and a whole paint swaps it in when white.
  QImage m_scratch;
  std::thread m_whitening;
  bool m_whitened = false;      // a whitening ran since the last Settle
  bool m_scratchWhite = false;  // m_scratch is white (after Settle)
  int m_wholeErases = 0;
  // Shared with the devices drawing into m_image, used under m_mutex.
  std::shared_ptr<CLargeTextCache> m_largeText;
  std::unique_ptr<CDrawList> m_list;  // the calls of the last whole paint in parts
  std::vector<std::shared_ptr<CLargeTextCache>> m_partText;  // the large texts of its parts
  RepaintFn m_repaint;
};
