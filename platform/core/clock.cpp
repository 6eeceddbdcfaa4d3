/*
 * Reads time and sleeps through the standard library.
 */
#include "platform/core/clock.h"

#include <chrono>
#include <thread>

DWORD timeGetTime() {
  using namespace std::chrono;
  // The cast keeps the low 32 bits: 4294967301 ms gives 5.
  return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Sleep(DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
