#pragma once
// Window messages: a target registers under a handle that is never reused. PostMessage
// may be called from any thread; the message is delivered on the UI thread to the target's
// WindowProc, or dropped when the target is gone by then.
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

namespace qvx {
// Delivers every message posted so far; the Qt event loop calls it on its own, tests
// without one may call it directly. Runs on the UI thread only.
void DispatchPostedMessages();
// Messages waiting for delivery.
std::size_t PendingMessageCount();
}
