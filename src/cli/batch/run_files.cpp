#include "cli/batch/run_files.h"

#include <algorithm>
#include <thread>

#include "cli/batch/schedule.h"

namespace quolvex {

std::size_t ThreadsFor(int jobs, std::size_t files) {
  std::size_t threads = static_cast<std::size_t>(jobs);
  if (jobs == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  return std::max<std::size_t>(1, std::min(threads, files));
}

std::vector<FileResult> RunFiles(const std::vector<FileJob>& jobs, const RunOrder& order,
                                 std::size_t threads, RunEvents& events) {
  std::vector<FileResult> results(jobs.size());
  Schedule schedule(order);
  const auto work = [&] {
    std::size_t file = 0;
    while (schedule.Next(file)) {
      FileProgress* progress = jobs[file].progress;
      if (progress != nullptr) progress->running.store(true);
      results[file] = ConvertFile(jobs[file], events.For(file));
      if (progress != nullptr) progress->finished.store(true);
      schedule.Done(file);
    }
  };
  std::vector<std::thread> workers;
  for (std::size_t k = 1; k < threads; ++k) workers.emplace_back(work);
  work();
  for (std::thread& worker : workers) worker.join();
  return results;
}

}  // namespace quolvex
