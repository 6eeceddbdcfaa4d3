/*
 * Carries messages from any thread to their targets on the UI thread. PostMessage appends to the
 * hub's queue and schedules a call through Qt's event loop, while CPostRing::Post fills its own
 * ring and wakes that loop through an eventfd. DispatchPostedMessages moves the rings' contents
 * behind the queue and delivers one message at a time. The hub's lock is not recursive, so it is
 * released before each WindowProc call, leaving handlers free to post and to create or delete
 * targets.
 */
#include "platform/core/messages.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {
struct Posted {
  HWND target;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

struct Hub {
  std::mutex lock;
  std::unordered_map<std::uintptr_t, CMessageTarget*> live;
  std::deque<Posted> queue;
  // Starts at 1 so that no handle is null.
  std::uintptr_t next = 1;
  // True while a queued drain has yet to run, so a burst of posts costs one event.
  std::atomic<bool> drainScheduled{false};
  std::vector<CPostRing*> rings;
  // Wakes the UI thread for the rings: an eventfd that a socket notifier watches.
  std::atomic<int> wakeFd{-1};
  // Does the same for the eventfd: only the first post after a wake writes to it.
  std::atomic<bool> wakePending{false};
  // Becomes null when the application deletes the notifier, so Arm can make a new one.
  QPointer<QSocketNotifier> notifier;
};
Hub& hub() {
  static Hub h;
  return h;
}

void ScheduleDrain() {
  auto& h = hub();
  QCoreApplication* app = QCoreApplication::instance();
  // Without an application the messages stay queued until someone calls DispatchPostedMessages.
  if (!app) return;
  if (h.drainScheduled.exchange(true)) return;
  QMetaObject::invokeMethod(app, [] { qvx::DispatchPostedMessages(); }, Qt::QueuedConnection);
}
}  // namespace

CMessageTarget::CMessageTarget() {
  auto& h = hub();
  std::lock_guard g(h.lock);
  m_hWnd = reinterpret_cast<HWND>(h.next++);
  h.live[reinterpret_cast<std::uintptr_t>(m_hWnd)] = this;
}

CMessageTarget::~CMessageTarget() {
  auto& h = hub();
  std::lock_guard g(h.lock);
  h.live.erase(reinterpret_cast<std::uintptr_t>(m_hWnd));
}

bool CMessageTarget::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::PostMessage(m_hWnd, message, wParam, lParam);
}

LRESULT CMessageTarget::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return WindowProc(message, wParam, lParam);
}

bool PostMessage(HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& h = hub();
  {
    std::lock_guard g(h.lock);
    if (!h.live.count(reinterpret_cast<std::uintptr_t>(target))) return false;
    h.queue.push_back({target, message, wParam, lParam});
  }
  ScheduleDrain();
  return true;
}

CMessageTarget* TargetFromHandle(HWND target) {
  auto& h = hub();
  std::lock_guard g(h.lock);
  auto it = h.live.find(reinterpret_cast<std::uintptr_t>(target));
  return it == h.live.end() ? nullptr : it->second;
}

LRESULT SendMessage(HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
  CMessageTarget* t = TargetFromHandle(target);
  return t ? t->WindowProc(message, wParam, lParam) : 0;
}

// Moves what the rings hold behind the queued messages (hub lock held).
static void TakeRings(Hub& h) {
  for (CPostRing* ring : h.rings)
    ring->Drain([&](const CPostRing::Item& i) { h.queue.push_back({i.target, i.message, i.wParam, i.lParam}); });
}

CPostRing::CPostRing(std::size_t capacity) {
  // A power of two lets a mask stand in for the remainder: 5000 becomes 8192 slots with mask 8191.
  const std::size_t size = std::bit_ceil(std::max<std::size_t>(capacity, 2));
  // Left uninitialised: only the slots a song uses are ever touched.
  m_items.reset(new Item[size]);
  m_mask = size - 1;
  auto& h = hub();
  std::lock_guard g(h.lock);
  h.rings.push_back(this);
}

CPostRing::~CPostRing() {
  auto& h = hub();
  bool left = false;
  {
    std::lock_guard g(h.lock);
    // What was posted is still delivered.
    left = Size() != 0;
    Drain([&](const Item& i) { h.queue.push_back({i.target, i.message, i.wParam, i.lParam}); });
    h.rings.erase(std::remove(h.rings.begin(), h.rings.end(), this), h.rings.end());
  }
  if (left) ScheduleDrain();
}

void CPostRing::Arm() {
  auto& h = hub();
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread() || h.notifier) return;
  if (h.wakeFd.load() < 0) h.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  const int fd = h.wakeFd.load();
  if (fd < 0) return;
  h.notifier = new QSocketNotifier(fd, QSocketNotifier::Read, app);
  QObject::connect(h.notifier.data(), &QSocketNotifier::activated, app, [fd] {
    std::uint64_t count = 0;
    (void)!read(fd, &count, sizeof count);
    // Cleared before the rings are taken, so a post that comes during the dispatch writes a new
    // wake. Clearing it afterwards could leave such a message waiting.
    hub().wakePending = false;
    qvx::DispatchPostedMessages();
  });
}

void CPostRing::Post(HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
  const std::size_t tail = m_tail.load(std::memory_order_relaxed);
  // Head and tail only count up, and their difference is the number held. With 4096 slots the mask
  // is 4095, so a difference of 4096 means full.
  if (tail - m_head.load(std::memory_order_acquire) > m_mask) {
    ::PostMessage(target, message, wParam, lParam);
    return;
  }
  m_items[tail & m_mask] = {target, message, wParam, lParam};
  // The release pairs with the acquire in Drain: whoever sees the new tail also sees the finished
  // item.
  m_tail.store(tail + 1, std::memory_order_release);
  auto& h = hub();
  // Before Arm has run this is -1, and the item waits for the next dispatch.
  const int fd = h.wakeFd.load();
  if (fd >= 0 && !h.wakePending.exchange(true)) {
    const std::uint64_t one = 1;
    (void)!write(fd, &one, sizeof one);
  }
}

namespace qvx {
void DispatchPostedMessages() {
  auto& h = hub();
  // Reset before the queue is looked at, so a post from here on schedules its own drain.
  h.drainScheduled = false;
  // Only what was queued before this call; handlers that post again get a later round.
  std::size_t n;
  {
    std::lock_guard g(h.lock);
    TakeRings(h);
    n = h.queue.size();
  }
  for (std::size_t i = 0; i < n; ++i) {
    Posted p;
    {
      std::lock_guard g(h.lock);
      // A handler may dispatch messages itself and leave fewer than n.
      if (h.queue.empty()) break;
      p = h.queue.front();
      h.queue.pop_front();
    }
    // Looked up at delivery: a target deleted after the post never sees the message.
    if (CMessageTarget* t = TargetFromHandle(p.target)) t->WindowProc(p.message, p.wParam, p.lParam);
  }
  std::lock_guard g(h.lock);
  if (!h.queue.empty()) ScheduleDrain();
}

std::size_t PendingMessageCount() {
  auto& h = hub();
  std::lock_guard g(h.lock);
  std::size_t n = h.queue.size();
  // Ring items are added because they join the queue only at a dispatch.
  for (const CPostRing* ring : h.rings) n += ring->Size();
  return n;
}
}  // namespace qvx
