#include "cli/batch/run_files.h"

#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <utility>

#include "cli/batch/schedule.h"
#include "cli/platform/process_limits.h"

namespace quolvex {
namespace {

// What a failed conversion lacked that others may have held, if anything.
std::optional<Schedule::Want> WantOf(const FileResult& result) {
  const bool memory = result.outOfMemory ||
                      (result.outcome && result.outcome->ending == Outcome::Ending::kOutOfMemory);
  if (memory) return Schedule::Want::kMemory;
  if (result.error && OutOfDescriptors(result.error->error)) return Schedule::Want::kDescriptors;
  return std::nullopt;
}

// One try of a file: its start is told once over all its tries, its end
// only by the caller, once the try is known to be the last.
class Attempt final : public FileEvents {
 public:
  Attempt(FileEvents& events, bool& started) : events_(events), started_(started) {}
  void Started(const FileJob& job) override {
    if (started_) return;
    events_.Started(job);  // may run out of memory, and then be told again
    started_ = true;
  }
  void Ended(const FileJob&, const FileResult&) override {}

 private:
  FileEvents& events_;
  bool& started_;
};

}  // namespace

std::vector<FileResult> RunFiles(const std::vector<FileJob>& jobs, const RunOrder& order,
                                 std::size_t threads, RunEvents& events) {
  std::vector<FileResult> results(jobs.size());
  // Each file is on one thread at a time; the schedule orders its tries.
  const std::unique_ptr<bool[]> started(new bool[jobs.size()]());
  Schedule schedule(order);
  // What a thread could not get past, even alone (memory to report in): the
  // run stops and the caller is given it.
  std::mutex failureMutex;
  std::exception_ptr failure;
  const auto fail = [&] {
    {
      const std::lock_guard<std::mutex> lock(failureMutex);
      if (!failure) failure = std::current_exception();
    }
    schedule.Stop();
  };
  const auto convert = [&](std::size_t file) {
    const FileJob& job = jobs[file];
    FileProgress* progress = job.progress;
    if (progress != nullptr) progress->running.store(true);
    Attempt attempt(events.For(file), started[file]);
    FileResult result = ConvertFile(job, attempt);
    if (const auto want = WantOf(result); want && schedule.Again(file, *want)) return;
    try {
      events.For(file).Ended(job, result);
    } catch (const std::bad_alloc&) {
      if (schedule.Again(file, Schedule::Want::kMemory)) return;
      throw;
    }
    results[file] = std::move(result);
    if (progress != nullptr) progress->finished.store(true);
    schedule.Done(file);
  };
  const auto work = [&] {
    std::size_t file = 0;
    try {
      while (schedule.Next(file)) convert(file);
    } catch (...) {
      fail();
    }
  };
  std::vector<std::thread> workers(threads > 0 ? threads - 1 : 0);
  for (std::thread& worker : workers) {
    if (!TryStartThread(worker, work)) break;
  }
  work();
  for (std::thread& worker : workers) {
    if (worker.joinable()) worker.join();
  }
  if (failure) std::rethrow_exception(failure);
  return results;
}

}  // namespace quolvex
