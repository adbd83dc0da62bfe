#include "cli/batch/run_files.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cli/platform/command_line.h"
#include "cli/batch/console.h"
#include "cli/convert/convert_file.h"
#include "cli/command/outcome_texts.h"
#include "cli/batch/ordered_messages.h"
#include "cli/platform/output_folder.h"
#include "cli/batch/progress_line.h"
#include "cli/batch/run_order.h"
#include "cli/batch/run_summary.h"
#include "cli/platform/terminal.h"
#include "cli/platform/wildcards.h"

namespace quolvex {
namespace {

// Hands out the files whose turn it is, the earliest first, so that the
// messages go out as soon as they can and few are held.
class Schedule {
 public:
  explicit Schedule(const RunOrder& order)
      : waiting_(order.waitsFor.size()), unblocks_(order.waitsFor.size()) {
    for (std::size_t k = 0; k < order.waitsFor.size(); ++k) {
      std::vector<std::size_t> waits = order.waitsFor[k];
      std::sort(waits.begin(), waits.end());
      waits.erase(std::unique(waits.begin(), waits.end()), waits.end());
      waiting_[k] = waits.size();
      for (const std::size_t earlier : waits) unblocks_[earlier].push_back(k);
      if (waits.empty()) ready_.insert(k);
    }
  }

  // The next file to convert, or false when none is left.
  bool Next(std::size_t& file) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return !ready_.empty() || handedOut_ == waiting_.size(); });
    if (ready_.empty()) return false;
    file = *ready_.begin();
    ready_.erase(ready_.begin());
    ++handedOut_;
    return true;
  }

  void Done(std::size_t file) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      for (const std::size_t later : unblocks_[file]) {
        if (--waiting_[later] == 0) ready_.insert(later);
      }
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::size_t> waiting_;
  std::vector<std::vector<std::size_t>> unblocks_;
  std::set<std::size_t> ready_;
  std::size_t handedOut_ = 0;
};

// Conversion after conversion allocates the same buffers of a megabyte or
// so. Kept by the allocator once freed, they are not faulted in and zeroed
// by the system afresh for every file; each thread's arena keeps at most
// what one conversion needed.
void KeepFreedBuffers() {
#if defined(__GLIBC__)
  constexpr int kLargestFromTheHeap = 32 << 20;
  constexpr int kKeptOnceFreed = 256 << 20;
  mallopt(M_MMAP_THRESHOLD, kLargestFromTheHeap);
  mallopt(M_TRIM_THRESHOLD, kKeptOnceFreed);
#endif
}

std::size_t ThreadsFor(int jobs, std::size_t files) {
  std::size_t threads = static_cast<std::size_t>(jobs);
  if (jobs == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  return std::max<std::size_t>(1, std::min(threads, files));
}

struct Run {
  std::vector<std::string> inputs;
  std::vector<FileProgress> progress;
  std::vector<FileResult> results;
};

void Convert(Run& run, const Options& options, std::size_t file, OrderedMessages& messages) {
  FileJob job;
  job.input = run.inputs[file];
  job.outputFolder = options.outputFolder;
  job.keepPreviousOnStop = options.keepPreviousOnStop;
  job.mayBeOption = !options.optionsEnded;
  job.progress = &run.progress[file];
  run.progress[file].running.store(true);
  run.results[file] = ConvertFile(job, messages.For(file));
  run.progress[file].finished.store(true);
  messages.Finished(file);
}

}  // namespace

int ConvertFiles(const Options& options) {
  Run run;
  run.inputs = options.batch() ? ExpandWildcards(options.files) : options.files;
  const std::size_t files = run.inputs.size();
  if (!options.outputFolder.empty()) {
    std::string reason;
    if (!MakeOutputFolder(PathFromArgument(options.outputFolder), reason)) {
      Print(stderr, "quolvex: " + options.outputFolder + ": " + reason + "\n");
      Print(stdout, "err savefile: " + options.outputFolder + "\n");
      return kRejected;
    }
  }
  std::vector<std::string> outputNames;
  outputNames.reserve(files);
  for (const std::string& input : run.inputs) {
    outputNames.push_back(OutputNameOf(input, options.outputFolder));
  }
  const RunOrder order = OrderOf(run.inputs, outputNames);
  if (files > 1) KeepFreedBuffers();
  run.progress = std::vector<FileProgress>(files);
  run.results.resize(files);

  const bool progressShown = StandardErrorIsTerminal();
  Console console(progressShown, progressShown ? StandardErrorColumns() : 80);
  OrderedMessages messages(console, files);
  const std::size_t threads = ThreadsFor(options.batch() ? options.jobs : 1, files);
  // A signal that ends the process ends the run as it ends a single run:
  // its handler removes every conversion's temporary file (process setup).
  {
    const ProgressLine line(progressShown, console, run.inputs, run.progress);
    Schedule schedule(order);
    const auto work = [&] {
      std::size_t file = 0;
      while (schedule.Next(file)) {
        Convert(run, options, file, messages);
        schedule.Done(file);
      }
    };
    std::vector<std::thread> workers;
    for (std::size_t k = 1; k < threads; ++k) workers.emplace_back(work);
    work();
    for (std::thread& worker : workers) worker.join();
  }

  int status = kSuccess;
  for (const FileResult& result : run.results) status = std::max(status, result.status);
  if (files > 1) console.Print(stderr, RunSummary(run.inputs, run.results, order.outputKeys));
  return status;
}

}  // namespace quolvex
