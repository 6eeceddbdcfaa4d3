#pragma once
#include "platform/core/types.h"

// Milliseconds from a monotonic clock; wraps like the 32-bit system timer.
DWORD timeGetTime();
void Sleep(DWORD milliseconds);
