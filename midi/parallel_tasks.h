#pragma once
// Runs a few independent pieces of one job at once: the first on the calling thread, each
// other on a thread of its own, and returns when all are done.
#include <algorithm>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace midi_tasks {
// How many threads a job is split over at most.
inline std::size_t MostTasks() {
  const unsigned hardware = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(hardware, 1, 8);
}

// task(i) for i in [0, count). The first exception a task throws is rethrown here once all
// have ended; a thread that cannot be started leaves its task to the calling thread.
template <class Task>
void RunTasks(std::size_t count, Task&& task) {
  std::exception_ptr failure;
  std::mutex failureMutex;
  auto run = [&](std::size_t i) {
    try {
      task(i);
    } catch (...) {
      std::lock_guard lock(failureMutex);
      if (!failure) failure = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  std::vector<std::size_t> left;
  if (count > 1) threads.reserve(count - 1);
  for (std::size_t i = 1; i < count; ++i) {
    try {
      threads.emplace_back(run, i);
    } catch (const std::system_error&) {
      left.push_back(i);
    }
  }
  if (count > 0) run(0);
  for (std::size_t i : left) run(i);
  for (std::thread& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
}
}  // namespace midi_tasks
