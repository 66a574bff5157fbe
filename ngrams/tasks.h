// The threads the n-grams are counted on.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

// Runs task(k) for every k below `tasks` on up to `jobs` threads, the
// calling thread among them; an exception of a task is thrown again here.
template <typename Task>
void run_tasks(std::size_t tasks, unsigned jobs, Task task) {
  const std::size_t threads = std::min<std::size_t>(tasks, jobs == 0 ? 1 : jobs);
  std::vector<std::exception_ptr> failures(threads);
  auto work = [&](std::size_t index) {
    try {
      for (std::size_t k = index; k < tasks; k += threads) task(k);
    } catch (...) {
      failures[index] = std::current_exception();
    }
  };
  std::vector<std::thread> started;
  for (std::size_t t = 1; t < threads; ++t) {
    try {
      started.emplace_back(work, t);
    } catch (const std::system_error&) {
      // A thread that cannot start leaves its share to the calling thread.
      work(t);
    }
  }
  work(0);
  for (std::thread& thread : started) thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}
