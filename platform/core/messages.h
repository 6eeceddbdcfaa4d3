#pragma once
// Window messages: a target registers under a handle that is never reused. PostMessage
// may be called from any thread; the message is delivered on the UI thread to the target's
// WindowProc, or dropped when the target is gone by then.
#include <atomic>
#include <cstddef>
#include <memory>

#include "platform/core/types.h"

struct HWND__;
using HWND = HWND__*;

constexpr UINT WM_USER = 0x0400;

class CMessageTarget {
public:
  CMessageTarget();
  virtual ~CMessageTarget();
  CMessageTarget(const CMessageTarget&) = delete;
  CMessageTarget& operator=(const CMessageTarget&) = delete;

  HWND GetSafeHwnd() const { return m_hWnd; }
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) { return 0; }

  bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

private:
  HWND m_hWnd;
};

// Thread-safe; false when the handle names no live target.
bool PostMessage(HWND target, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the target's handler at once (UI thread); 0 when the target is gone.
LRESULT SendMessage(HWND target, UINT message, WPARAM wParam, LPARAM lParam);
// The target behind a handle, or null (UI thread only).
CMessageTarget* TargetFromHandle(HWND target);

// Posting for one thread that must never wait (a playback thread): each message goes into
// a ring of fixed size, without a lock or an allocation, and joins the posted messages
// when the UI thread next dispatches; the UI thread is woken without a lock. A full ring
// falls back to PostMessage. One posting thread at a time; made and destroyed on the UI
// thread, after the posting thread has ended.
class CPostRing {
public:
  explicit CPostRing(std::size_t capacity = 4096);
  ~CPostRing();
  CPostRing(const CPostRing&) = delete;
  CPostRing& operator=(const CPostRing&) = delete;

  // Makes sure the UI thread's event loop is woken by posts (UI thread, before posting).
  void Arm();
  // From the posting thread. Whether the target lives is looked at on delivery.
  void Post(HWND target, UINT message, WPARAM wParam, LPARAM lParam);

  struct Item {
    HWND target;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  // Takes what was posted so far, in order (UI thread).
  template <class F>
  void Drain(F&& take) {
    const std::size_t end = m_tail.load(std::memory_order_acquire);
    std::size_t head = m_head.load(std::memory_order_relaxed);
    for (; head != end; ++head) take(m_items[head & m_mask]);
    m_head.store(head, std::memory_order_release);
  }
  std::size_t Size() const { return m_tail.load() - m_head.load(); }

private:
  std::unique_ptr<Item[]> m_items;
  std::size_t m_mask;
  std::atomic<std::size_t> m_head{0};  // next to take, written by the UI thread
  std::atomic<std::size_t> m_tail{0};  // next to fill, written by the posting thread
};

namespace qvx {
// Delivers every message posted so far; the Qt event loop calls it on its own, tests
// without one may call it directly. Runs on the UI thread only.
void DispatchPostedMessages();
// Messages waiting for delivery.
std::size_t PendingMessageCount();
}
