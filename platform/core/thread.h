#pragma once
// Worker threads with the program's priority classes. Real-time scheduling is asked for
// where the system allows it; otherwise the thread runs at normal priority.
#include <functional>
#include <thread>

enum class ThreadPriority { Normal, Highest, TimeCritical };

class CWorkerThread {
public:
  CWorkerThread() = default;
  ~CWorkerThread() { Join(); }
  CWorkerThread(const CWorkerThread&) = delete;
  CWorkerThread& operator=(const CWorkerThread&) = delete;

  // Starts body on a new thread; a thread still running is joined first.
  void Start(std::function<void()> body, ThreadPriority priority = ThreadPriority::Normal);
  void Join();
  bool IsRunning() const { return m_thread.joinable(); }
  bool IsCurrentThread() const { return m_thread.get_id() == std::this_thread::get_id(); }

private:
  std::thread m_thread;
};

// Applies a priority class to the calling thread; false when the system refused.
bool SetCurrentThreadPriority(ThreadPriority priority);
