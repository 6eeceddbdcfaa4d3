#include "platform/core/messages.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <atomic>
#include <deque>
#include <mutex>
#include <unordered_map>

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
  std::uintptr_t next = 1;
  std::atomic<bool> drainScheduled{false};
};
Hub& hub() {
  static Hub h;
  return h;
}

void ScheduleDrain() {
  auto& h = hub();
  QCoreApplication* app = QCoreApplication::instance();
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

namespace qvx {
void DispatchPostedMessages() {
  auto& h = hub();
  h.drainScheduled = false;
  // Only what was queued before this call; handlers that post again get a later round.
  std::size_t n;
  {
    std::lock_guard g(h.lock);
    n = h.queue.size();
  }
  for (std::size_t i = 0; i < n; ++i) {
    Posted p;
    {
      std::lock_guard g(h.lock);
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
  return h.queue.size();
}
}  // namespace qvx
