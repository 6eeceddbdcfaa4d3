#pragma once
// The drawing calls of a paint, kept in order with the pixels each may reach, and drawn
// later into an image in parts that reach no common pixel, each part on a thread of its
// own. A call draws the same pixels whatever is drawn elsewhere, so the parts together
// are the paint drawn call after call.
#include <QImage>
#include <QRect>

#include <functional>
#include <memory>
#include <vector>

#include "platform/gdi/dc.h"

class CPainterDevice;
class CLargeTextCache;

class CDrawList {
public:
  CDrawList();
  ~CDrawList();
  CDrawList(const CDrawList&) = delete;
  CDrawList& operator=(const CDrawList&) = delete;

  // A device whose calls go into the list. measure answers text extents, metrics and
  // device capabilities (a device of the image the list is drawn into); it draws nothing.
  std::unique_ptr<CDCDevice> Recorder(std::unique_ptr<CPainterDevice> measure);
  // False once a call was made that the list cannot keep (a read of pixels, a copy from
  // another DC): such a paint must be drawn directly.
  bool Complete() const { return m_complete; }
  // Empties the list for another paint (what its calls held keeps its room).
  void Clear();
  std::size_t Size() const;
  // The device pixels the call at place i may reach.
  QRect Reach(std::size_t i) const;
  // The calls (their places in the list, in order) split into at most `parts` parts for
  // an image of this size, no two parts reaching a common pixel, the costliest first and
  // as even in cost as that allows.
  std::vector<std::vector<std::size_t>> Parts(QSize size, int parts) const;
  // Draws the calls into the image (32-bit pixels, device-pixel ratio 1) as one paint
  // drawing call after call would, in parts on up to `threads` threads. Part k keeps its
  // large texts in (*largeText)[k] when given, made as needed.
  void DrawInto(QImage& image, int threads, std::vector<std::shared_ptr<CLargeTextCache>>* largeText = nullptr) const;

  struct Call;

private:
  class Recording;
  Call& Next();  // the place of the next call
  void Keep();   // the next call is kept
  std::vector<Call> m_calls;  // the first m_used are the list
  std::size_t m_used = 0;
  bool m_complete = true;
};

// Runs jobs at once, in order, each taken by whichever is free of this thread and the
// threads kept for it (at most three, which end after a while without jobs). Returns once
// all are done.
void RunDrawJobs(std::vector<std::function<void()>>& jobs);
