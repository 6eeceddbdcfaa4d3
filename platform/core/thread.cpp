#include "platform/core/thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>

namespace {
// Real-time levels below the top, where the kernel's own threads run; a playback thread
// only needs to come before every normal thread.
constexpr int kTimeCriticalLevel = 80;
constexpr int kHighestLevel = 60;

// The real-time level the system lets this process set without privileges (RLIMIT_RTPRIO,
// e.g. "@audio - rtprio 95" in /etc/security/limits.conf).
int RealtimeLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_RTPRIO, &limit) != 0) return 0;
  return limit.rlim_cur == RLIM_INFINITY ? sched_get_priority_max(SCHED_FIFO) : static_cast<int>(limit.rlim_cur);
}

bool TrySchedFifo(int level) {
  sched_param sp{};
  sp.sched_priority = std::clamp(level, sched_get_priority_min(SCHED_FIFO), sched_get_priority_max(SCHED_FIFO));
  // Threads and processes started from a real-time thread start as normal ones.
  return pthread_setschedparam(pthread_self(), SCHED_FIFO | SCHED_RESET_ON_FORK, &sp) == 0;
}
}  // namespace

bool SetCurrentThreadPriority(ThreadPriority priority) {
  if (priority == ThreadPriority::Normal) return true;
  const int wanted = priority == ThreadPriority::TimeCritical ? kTimeCriticalLevel : kHighestLevel;
  // Privileged processes may take the level they want; others up to their limit.
  if (TrySchedFifo(wanted)) return true;
  const int limit = RealtimeLimit();
  if (limit > 0 && TrySchedFifo(std::min(wanted, limit))) return true;
  return false;
}

void CWorkerThread::Start(std::function<void()> body, ThreadPriority priority) {
  Join();
  m_thread = std::thread([body = std::move(body), priority] {
    SetCurrentThreadPriority(priority);  // falls back quietly to normal scheduling
    body();
  });
}

void CWorkerThread::Join() {
  if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}
