#include "platform/core/thread.h"

#include <pthread.h>
#include <sched.h>

bool SetCurrentThreadPriority(ThreadPriority priority) {
  if (priority == ThreadPriority::Normal) return true;
  int lo = sched_get_priority_min(SCHED_FIFO);
  int hi = sched_get_priority_max(SCHED_FIFO);
  sched_param sp{};
  sp.sched_priority = priority == ThreadPriority::TimeCritical ? hi : (lo + hi) / 2;
  return pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp) == 0;
}

void CWorkerThread::Start(std::function<void()> body, ThreadPriority priority) {
  Join();
  m_thread = std::thread([body = std::move(body), priority] {
    SetCurrentThreadPriority(priority);  // falls back quietly
    body();
  });
}

void CWorkerThread::Join() {
  if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}
