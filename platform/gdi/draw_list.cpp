/*
 * Keeps the drawing calls made on a recording device in a list and later replays them into an
 * image on several threads. The recorder copies each call, with its state and the device pixels it
 * may reach, into the next free slot, and a call that can reach nothing is dropped. For a replay,
 * calls that lie close together are joined into groups, the groups are dealt out into parts of
 * similar cost, and each part becomes a job with its own painter device on the shared pixels. A
 * small pool of threads runs the jobs together with the calling thread.
 */
#include "platform/gdi/draw_list.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/gdi/painter_device.h"

// One recorded call. Slots are reused and Make sets only op and state, so a recording method must
// set each field that DrawOn reads for its op; the others may still hold values of an earlier
// call.
struct CDrawList::Call {
  enum class Op {
    Polyline, Polygon, PolyBezier, Rectangle, RoundRect, Ellipse, Arc, Pie,
    FillRect, FrameRect, InvertRect, DrawFocusRect, Path, TextOut, SetPixel
  };
  Op op = Op::Polyline;
  CDCState state;
  std::vector<CPoint> points;
  CRect rect;
  CPoint a, b;  // round corner; arc and pie ends; a pixel
  LOGBRUSH brush{};
  COLORREF color = 0;
  std::string text;
  UINT options = 0;
  std::optional<CRect> textRect;
  std::vector<int> dx;
  CDCPath path;
  bool fill = false, stroke = false;
  QRect reach;  // device pixels it may reach

  // About what drawing it takes: texts and filled shapes cost a few lines each.
  int Cost() const {
    // The weights matter only against each other: Parts balances by them, so they change the
    // timing and not the pixels. They must stay above zero, or Parts could leave a part empty.
    return op == Op::TextOut || op == Op::Polygon || op == Op::PolyBezier || op == Op::Ellipse || op == Op::Path ? 4 : 1;
  }

  // Changes nothing in the call, so several threads can replay different calls of one list at
  // once. A new op needs a case here too.
  void DrawOn(CPainterDevice& d) const {
    const CDCState& s = state;
    switch (op) {
      case Op::Polyline: d.Polyline(s, points.data(), static_cast<int>(points.size())); break;
      case Op::Polygon: d.Polygon(s, points.data(), static_cast<int>(points.size())); break;
      case Op::PolyBezier: d.PolyBezier(s, points.data(), static_cast<int>(points.size())); break;
      case Op::Rectangle: d.Rectangle(s, rect); break;
      case Op::RoundRect: d.RoundRect(s, rect, a); break;
      case Op::Ellipse: d.Ellipse(s, rect); break;
      case Op::Arc: d.Arc(s, rect, a, b); break;
      case Op::Pie: d.Pie(s, rect, a, b); break;
      case Op::FillRect: d.FillRect(s, rect, brush); break;
      case Op::FrameRect: d.FrameRect(s, rect, brush); break;
      case Op::InvertRect: d.InvertRect(s, rect); break;
      case Op::DrawFocusRect: d.DrawFocusRect(s, rect); break;
      case Op::Path: d.Path(s, path, fill, stroke); break;
      case Op::TextOut:
        d.TextOut(s, a, text, options, textRect ? &*textRect : nullptr, dx.empty() ? nullptr : dx.data());
        break;
      case Op::SetPixel: d.SetPixel(s, a, color); break;
    }
  }
};

// Keeps each call with its reach; measures through the device given.
class CDrawList::Recording : public CDCDevice {
public:
  Recording(CDrawList* list, std::unique_ptr<CPainterDevice> measure) : m_list(list), m_measure(std::move(measure)) {}

  void Polyline(const CDCState& s, const CPoint* pts, int count) override { Points(Call::Op::Polyline, s, pts, count); }
  void Polygon(const CDCState& s, const CPoint* pts, int count) override { Points(Call::Op::Polygon, s, pts, count); }
  void PolyBezier(const CDCState& s, const CPoint* pts, int count) override {
    Points(Call::Op::PolyBezier, s, pts, count);
  }
  void Rectangle(const CDCState& s, const CRect& r) override { Shape(Call::Op::Rectangle, s, r); }
  void RoundRect(const CDCState& s, const CRect& r, CPoint corner) override {
    Shape(Call::Op::RoundRect, s, r, corner);
  }
  void Ellipse(const CDCState& s, const CRect& r) override { Shape(Call::Op::Ellipse, s, r); }
  void Arc(const CDCState& s, const CRect& r, CPoint start, CPoint end) override {
    Shape(Call::Op::Arc, s, r, start, end);
  }
  void Pie(const CDCState& s, const CRect& r, CPoint start, CPoint end) override {
    Shape(Call::Op::Pie, s, r, start, end);
  }
  void FillRect(const CDCState& s, const CRect& r, const LOGBRUSH& brush) override {
    Fill(Call::Op::FillRect, s, r, &brush);
  }
  void FrameRect(const CDCState& s, const CRect& r, const LOGBRUSH& brush) override {
    Fill(Call::Op::FrameRect, s, r, &brush);
  }
  void InvertRect(const CDCState& s, const CRect& r) override { Fill(Call::Op::InvertRect, s, r, nullptr); }
  void DrawFocusRect(const CDCState& s, const CRect& r) override { Fill(Call::Op::DrawFocusRect, s, r, nullptr); }
  void Path(const CDCState& s, const CDCPath& path, bool fill, bool stroke) override {
    Call& c = Make(Call::Op::Path, s);
    c.path.elements.assign(path.elements.begin(), path.elements.end());
    c.fill = fill;
    c.stroke = stroke;
    c.reach = CPainterDevice::PathReach(s, path);
    Keep(c);
  }
  void TextOut(const CDCState& s, CPoint p, std::string_view text, UINT options, const CRect* rect,
               const int* dx) override {
    Call& c = Make(Call::Op::TextOut, s);
    c.a = p;
    c.text.assign(text);
    c.options = options;
    // The slot may hold the rectangle and advances of an earlier text; without the resets, a call
    // given null would replay with those.
    c.textRect.reset();
    if (rect) c.textRect = *rect;
    c.dx.clear();
    // dx must hold one advance per byte: a text of 5 bytes reads dx[0] to dx[4].
    if (dx) c.dx.assign(dx, dx + text.size());
    c.reach = m_measure->TextReach(s, p, text, dx);
    Keep(c);
  }
  CSize GetTextExtent(const CDCState& s, std::string_view text) override { return m_measure->GetTextExtent(s, text); }
  void GetTextMetrics(const CDCState& s, TEXTMETRIC* tm) override { m_measure->GetTextMetrics(s, tm); }
  COLORREF SetPixel(const CDCState& s, CPoint p, COLORREF color) override {
    Call& c = Make(Call::Op::SetPixel, s);
    c.a = p;
    c.color = color;
    const CPoint d = LogicalToDevice(s, p);
    c.reach = QRect(d.x, d.y, 1, 1);
    Keep(c);
    return color;
  }
  COLORREF GetPixel(const CDCState&, CPoint) override {
    // A list has no pixels to read, so the answer is fixed and the list is marked incomplete;
    // Clear sets the mark back.
    m_list->m_complete = false;
    return 0xFFFFFFFF;
  }
  BOOL BitBlt(const CDCState&, const CRect&, CDC*, CPoint, CSize, DWORD) override {
    // The copy is not recorded; the mark tells that a replay would lack it.
    m_list->m_complete = false;
    return FALSE;
  }
  void BitmapSelected(CBitmap*) override { m_list->m_complete = false; }
  int GetDeviceCaps(int index) const override { return m_measure->GetDeviceCaps(index); }
  bool SetBoundsSink(CBoundsSink* sink) override {
    m_sink = sink;
    return true;
  }

private:
  // The next call's place in the list, filled in there (what it holds keeps its room).
  Call& Make(Call::Op op, const CDCState& s) {
    // Next does not advance the list. The slot counts only once Keep takes it, so each recording
    // method must fill it and call Keep before another Make.
    Call& c = m_list->Next();
    c.op = op;
    c.state = s;
    return c;
  }
  void Points(Call::Op op, const CDCState& s, const CPoint* pts, int count) {
    if (count <= 0) return;
    Call& c = Make(op, s);
    c.points.assign(pts, pts + count);
    c.reach = CPainterDevice::LinesReach(s, pts, count);
    Keep(c);
  }
  void Shape(Call::Op op, const CDCState& s, const CRect& r, CPoint a = {}, CPoint b = {}) {
    Call& c = Make(op, s);
    c.rect = r;
    c.a = a;
    c.b = b;
    c.reach = CPainterDevice::ShapeReach(s, r);
    Keep(c);
  }
  void Fill(Call::Op op, const CDCState& s, const CRect& r, const LOGBRUSH* brush) {
    Call& c = Make(op, s);
    c.rect = r;
    c.brush = brush ? *brush : LOGBRUSH{};
    c.reach = CPainterDevice::FillReach(s, r);
    Keep(c);
  }
  void Keep(const Call& c) {
    // The right() and bottom() of a QRect are the last pixel inside, those of the box lie one past
    // it: a pixel at (5, 7) is told as (5, 7, 6, 8). The sink hears of the call before the list
    // tests the clip, so calls dropped for their clip are told too.
    if (m_sink && !c.reach.isEmpty())
      m_sink->Add(CRect(c.reach.left(), c.reach.top(), c.reach.right() + 1, c.reach.bottom() + 1));
    m_list->Keep();
  }
  CDrawList* m_list;
  std::unique_ptr<CPainterDevice> m_measure;
  CBoundsSink* m_sink = nullptr;
};

CDrawList::CDrawList() = default;
CDrawList::~CDrawList() = default;

std::size_t CDrawList::Size() const { return m_used; }

// Past the calls kept it gives an empty rectangle, even where a slot still holds an older call.
QRect CDrawList::Reach(std::size_t i) const { return i < m_used ? m_calls[i].reach : QRect(); }

// The recorder keeps a plain pointer to this list, which must outlive it, and owns the measuring
// device.
std::unique_ptr<CDCDevice> CDrawList::Recorder(std::unique_ptr<CPainterDevice> measure) {
  return std::make_unique<Recording>(this, std::move(measure));
}

// Only the count goes back; the slots stay, so the next recording can refill their strings and
// vectors without allocating them anew.
void CDrawList::Clear() {
  m_used = 0;
  m_complete = true;
}

CDrawList::Call& CDrawList::Next() {
  if (m_used == m_calls.size()) m_calls.emplace_back();
  return m_calls[m_used];
}

void CDrawList::Keep() {
  // A call that reaches no pixel draws nothing; a clip only narrows what it draws.
  const Call& call = m_calls[m_used];
  if (call.reach.isEmpty()) return;
  // Reach and clip are both in device pixels. A reach over columns 0 to 9 and a clip whose left is
  // 10 share none, so the call is dropped and the next one overwrites its slot.
  if (call.state.clip) {
    const CRect& c = *call.state.clip;
    if ((call.reach & QRect(c.left, c.top, c.Width(), c.Height())).isEmpty()) return;
  }
  ++m_used;
}

// Splits the calls into at most the given number of index lists that can be drawn at the same
// time. Overlapping calls must be painted in their recorded order, so union-find joins them into
// one group that is never split. The result is empty when no call touches the image.
std::vector<std::vector<std::size_t>> CDrawList::Parts(QSize size, int parts) const {
  std::vector<std::vector<std::size_t>> out;
  if (m_used == 0 || size.isEmpty()) return out;
  // Calls whose reaches share a cell of a coarse grid stay together (union by cell); no
  // two parts then reach a common pixel.
  constexpr int kCell = 16;
  // Rounded up, so that a partial cell at the edge counts: a width of 100 gives 115 / 16 = 7
  // columns.
  const int columns = (size.width() + kCell - 1) / kCell, cellRows = (size.height() + kCell - 1) / kCell;
  std::vector<std::size_t> owner(static_cast<std::size_t>(columns) * cellRows, SIZE_MAX);
  std::vector<std::size_t> parent(m_used);
  for (std::size_t i = 0; i < m_used; ++i) parent[i] = i;
  // Finds the first call of a group, as joins make the lower index the parent. It shortens the
  // path on the way, which keeps later searches quick.
  auto root = [&parent](std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  const QRect all(QPoint(0, 0), size);
  for (std::size_t i = 0; i < m_used; ++i) {
    // Cut to the image, so that the cell numbers below stay inside owner.
    const QRect r = m_calls[i].reach & all;
    if (r.isEmpty()) continue;
    for (int cy = r.top() / kCell; cy <= r.bottom() / kCell; ++cy)
      for (int cx = r.left() / kCell; cx <= r.right() / kCell; ++cx) {
        // The latest call in a cell is enough to remember, since the earlier ones are already
        // joined to it. With call 0 in cell 0, call 1 in cell 5 and call 2 across cells 0 to 5,
        // cell 0 joins 2 to 0 and cell 5 joins 1 to 0: one group.
        std::size_t& o = owner[static_cast<std::size_t>(cy) * columns + cx];
        if (o != SIZE_MAX) {
          const std::size_t a = root(o), b = root(i);
          if (a != b) parent[std::max(a, b)] = std::min(a, b);
        }
        o = i;
      }
  }
  // The groups, each in the order of the calls, with their cost.
  std::vector<std::size_t> groupOf(m_used, SIZE_MAX);
  std::vector<std::vector<std::size_t>> groups;
  std::vector<long long> costs;
  for (std::size_t i = 0; i < m_used; ++i) {
    if ((m_calls[i].reach & all).isEmpty()) continue;
    const std::size_t r = root(i);
    if (groupOf[r] == SIZE_MAX) {
      groupOf[r] = groups.size();
      groups.emplace_back();
      costs.push_back(0);
    }
    groups[groupOf[r]].push_back(i);
    costs[groupOf[r]] += m_calls[i].Cost();
  }
  // The costliest groups first, each into the part that costs least so far.
  std::vector<std::size_t> order(groups.size());
  for (std::size_t g = 0; g < order.size(); ++g) order[g] = g;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return costs[a] > costs[b]; });
  // A number below 1 counts as 1, and there are never more parts than groups, so each part gets at
  // least one.
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(std::max(1, parts)), groups.size());
  out.resize(count);
  std::vector<long long> load(count, 0);
  // Costs of 8, 4, 4 and 1 over two parts: the 8 goes to the first, both 4s to the second, and at
  // 8 each the tie gives the 1 to the first, ending at 9 and 8.
  for (std::size_t g : order) {
    const std::size_t k = static_cast<std::size_t>(std::min_element(load.begin(), load.end()) - load.begin());
    out[k].insert(out[k].end(), groups[g].begin(), groups[g].end());
    load[k] += costs[g];
  }
  // Groups were added by cost, so the indexes are put back into the order of recording.
  for (std::vector<std::size_t>& part : out) std::sort(part.begin(), part.end());
  // The costliest part first, so that the last to end are short.
  std::vector<std::size_t> byLoad(count);
  for (std::size_t k = 0; k < count; ++k) byLoad[k] = k;
  std::sort(byLoad.begin(), byLoad.end(), [&](std::size_t a, std::size_t b) { return load[a] > load[b]; });
  std::vector<std::vector<std::size_t>> sorted;
  for (std::size_t k : byLoad) sorted.push_back(std::move(out[k]));
  return sorted;
}

void CDrawList::DrawInto(QImage& image, int threads, std::vector<std::shared_ptr<CLargeTextCache>>* largeText) const {
  const std::vector<std::vector<std::size_t>> parts = Parts(image.size(), threads);
  // Each part draws through its own image of the same pixels.
  uchar* bits = image.bits();
  const int w = image.width(), h = image.height();
  const qsizetype stride = image.bytesPerLine();
  const QImage::Format format = image.format();
  std::vector<std::function<void()>> jobs;
  // Part k uses cache k, so jobs running together each take their own entry. The caller's vector
  // keeps the caches for the next replay.
  if (largeText && largeText->size() < parts.size()) largeText->resize(parts.size());
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const std::vector<std::size_t>& part = parts[k];
    std::shared_ptr<CLargeTextCache> cache;
    if (largeText) {
      if (!(*largeText)[k]) (*largeText)[k] = std::make_shared<CLargeTextCache>();
      cache = (*largeText)[k];
    }
    // The job holds the raw pixel pointer and a reference into parts, so both must stay valid
    // until RunDrawJobs returns. The pointer is fetched once, before any job, because bits() may
    // detach the image and move its pixels.
    jobs.emplace_back([this, &part, cache, bits, w, h, stride, format] {
      // Wraps the buffer without copying it, so the painting lands in the caller's image.
      QImage pixels(bits, w, h, stride, format);
      CPainterDevice device(&pixels);
      device.KeepPainterOpen();
      device.SetLargeTextCache(cache);
      for (std::size_t i : part) m_calls[i].DrawOn(device);
    });
  }
  RunDrawJobs(jobs);
}

namespace {

// m_mutex guards the queue, the count, the error and the list of workers. Threads are started on
// demand.
class DrawWorkers {
public:
  static DrawWorkers& Get() {
    // Stopped before the application goes: the threads' fonts go with them.
    static DrawWorkers* workers = [] {
      auto* w = new DrawWorkers;
      // Get() is called only when the routine runs, not here, where the static is still being set.
      qAddPostRoutine([] { Get().Stop(); });
      return w;
    }();
    return *workers;
  }

  // Returns only when every job has ended, also after an error, because the queue points into the
  // caller's vector.
  void Run(std::vector<std::function<void()>>& jobs) {
    if (jobs.empty()) return;
    // One caller's jobs at a time.
    std::lock_guard<std::mutex> caller(m_callerMutex);
    std::unique_lock<std::mutex> lock(m_mutex);
    JoinFinished();
    // Jobs are taken in order by whichever thread is free, this one among them.
    for (auto it = jobs.rbegin(); it != jobs.rend(); ++it) m_queue.push_back(&*it);
    m_pending += static_cast<int>(jobs.size());
    // The caller works too: 1 job needs no helper, 3 jobs need two, and 10 jobs still get three.
    const int wanted = std::min<int>(kThreads, static_cast<int>(jobs.size()) - 1);
    while (!m_stop && static_cast<int>(m_workers.size()) < wanted) {
      auto worker = std::make_unique<Worker>();
      Worker* self = worker.get();
      try {
        worker->thread = std::thread([this, self] { Loop(self); });
      } catch (const std::system_error&) {
        // With no further thread to be had, those already there and the caller finish the jobs.
        break;
      }
      m_workers.push_back(std::move(worker));
    }
    m_wake.notify_all();
    while (!m_queue.empty()) TakeOne(lock);
    // An empty queue is not the end: workers may still be running the jobs they took.
    m_done.wait(lock, [this] { return m_pending == 0; });
    std::exception_ptr error = m_error;
    // Cleared so that the next run starts without it. If several jobs threw, the last error stored
    // is the one passed on.
    m_error = nullptr;
    lock.unlock();
    if (error) std::rethrow_exception(error);
  }

  // Joins with the lock let go, since a worker needs it to see m_stop and leave. The local vector
  // keeps each Worker alive until then, as Loop still writes to it. A later Run starts no threads
  // and the caller does the work.
  void Stop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_stop = true;
    m_wake.notify_all();
    std::vector<std::unique_ptr<Worker>> workers = std::move(m_workers);
    m_workers.clear();
    lock.unlock();
    for (auto& w : workers) w->thread.join();
  }

private:
  static constexpr int kThreads = 3;
  struct Worker {
    std::thread thread;
    bool finished = false;
  };

  // Runs the next job in the queue, the lock let go meanwhile.
  void TakeOne(std::unique_lock<std::mutex>& lock) {
    // Run queued the jobs in reverse, so the back is the earliest one left.
    std::function<void()>* job = m_queue.back();
    m_queue.pop_back();
    lock.unlock();
    std::exception_ptr error;
    try {
      (*job)();
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    if (error) m_error = error;
    // Counted down even when the job threw, or Run would wait forever.
    if (--m_pending == 0) m_done.notify_all();
  }

  void Loop(Worker* self) {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      // Jobs still queued at a stop are left to the thread in Run, which empties the queue itself.
      if (m_stop) break;
      if (!m_queue.empty()) {
        TakeOne(lock);
        continue;
      }
      // A thread without work for a while ends, and what it holds goes with it.
      if (m_wake.wait_for(lock, std::chrono::seconds(1)) == std::cv_status::timeout && m_queue.empty()) break;
    }
    // Set under the lock as the last step, so JoinFinished, which holds the same lock, joins only
    // threads that no longer need it.
    self->finished = true;
  }

  void JoinFinished() {
    for (auto it = m_workers.begin(); it != m_workers.end();) {
      if ((*it)->finished) {
        (*it)->thread.join();
        it = m_workers.erase(it);
      } else {
        ++it;
      }
    }
  }

  std::mutex m_callerMutex, m_mutex;
  std::condition_variable m_wake, m_done;
  std::vector<std::function<void()>*> m_queue;
  int m_pending = 0;
  std::exception_ptr m_error;
  std::vector<std::unique_ptr<Worker>> m_workers;
  bool m_stop = false;
};

}  // namespace

// A job must not call this itself: it would wait for m_callerMutex, which is held until that very
// job ends.
void RunDrawJobs(std::vector<std::function<void()>>& jobs) { DrawWorkers::Get().Run(jobs); }
