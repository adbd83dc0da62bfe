#include "cli/batch/run_files.h"

#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <utility>

#include "cli/batch/placement_queue.h"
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

// A run of one file: nothing runs beside it, so that no try is repeated
// (Schedule::Again) and no output is handed to a placing thread.
FileResult RunAlone(const FileJob& job, FileEvents& events) {
  if (job.progress != nullptr) job.progress->running.store(true);
  FileResult result = ConvertFile(job, events);
  if (job.progress != nullptr) job.progress->finished.store(true);
  return result;
}

}  // namespace

std::vector<FileResult> RunFiles(const std::vector<FileJob>& jobs, const RunOrder& order,
                                 std::size_t threads, RunEvents& events) {
  std::vector<FileResult> results;
  if (jobs.size() == 1) {
    results.push_back(RunAlone(jobs.front(), events.For(0)));
    return results;
  }
  results.resize(jobs.size());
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
  // The end of a file whose output is in place: reported, and then the
  // files that wait for it may go.
  const auto end = [&](std::size_t file, FileResult result) {
    const FileJob& job = jobs[file];
    try {
      events.For(file).Ended(job, result);
    } catch (const std::bad_alloc&) {
      if (schedule.Again(file, Schedule::Want::kMemory)) return;
      throw;
    }
    results[file] = std::move(result);
    if (job.progress != nullptr) job.progress->finished.store(true);
    schedule.Done(file);
  };
  // With more than one file, outputs that replace old ones are put in
  // place by threads of their own, as many as convert where the budget
  // allows, while the converting threads go on.
  PlacementQueue placements(threads);
  std::vector<std::thread> placers(PlacersFor(threads, jobs.size()));
  const auto place = [&] {
    PlacementQueue::Entry entry;
    while (placements.Pop(entry)) {
      try {
        PlaceOutput(jobs[entry.file], entry.converted);
        end(entry.file, std::move(entry.converted.result));
      } catch (...) {
        fail();
      }
    }
  };
  bool placing = false;
  for (std::thread& placer : placers) {
    if (!TryStartThread(placer, place)) break;
    placing = true;
  }
  const auto convert = [&](std::size_t file) {
    const FileJob& job = jobs[file];
    FileProgress* progress = job.progress;
    if (progress != nullptr) progress->running.store(true);
    Attempt attempt(events.For(file), started[file]);
    ConvertedFile converted = ConvertUntilPlaced(job, attempt);
    if (const auto want = WantOf(converted.result); want && schedule.Again(file, *want)) return;
    // Only an output that replaces an old file is handed on: that rename is
    // what waits on the disk; a new name is linked in place at once, and
    // handing it on would cost more than it spares.
    if (converted.output && converted.output->ReplacesAFile() && placing &&
        placements.Push(file, converted)) {
      return;
    }
    PlaceOutput(job, converted);
    if (const auto want = WantOf(converted.result); want && schedule.Again(file, *want)) return;
    end(file, std::move(converted.result));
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
  placements.Close();
  for (std::thread& placer : placers) {
    if (placer.joinable()) placer.join();
  }
  if (failure) std::rethrow_exception(failure);
  return results;
}

}  // namespace quolvex
