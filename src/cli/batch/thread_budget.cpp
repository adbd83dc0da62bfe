#include "cli/batch/thread_budget.h"

#include <algorithm>

#include "cli/platform/process_limits.h"

namespace quolvex {
namespace {

// A conversion holds its input, its output and the output's folder open,
// and two more for a moment as it follows the output's path; a few are
// left for the rest of the process.
constexpr std::size_t kDescriptorsPerConversion = 5;
constexpr std::size_t kDescriptorsKept = 4;

std::size_t Budget() {
  const std::size_t descriptors = FreeDescriptors();
  std::size_t most = descriptors > kDescriptorsKept
                         ? (descriptors - kDescriptorsKept) / kDescriptorsPerConversion
                         : 0;
  if (const std::size_t threads = MostThreads(); threads != 0) most = std::min(most, threads);
  return std::max<std::size_t>(1, most);
}

}  // namespace

std::size_t ConcurrentConversions() {
  static const std::size_t budget = Budget();
  return budget;
}

std::size_t ThreadsFor(int jobs, std::size_t files) {
  if (jobs == 1 || files <= 1) return 1;
  const std::size_t wanted = jobs == 0 ? UsableProcessors() : static_cast<std::size_t>(jobs);
  return std::max<std::size_t>(1, std::min({wanted, files, ConcurrentConversions()}));
}

std::size_t PlacersFor(std::size_t threads, std::size_t files) {
  // Under a limit of address space the memory is the conversions': a file
  // tried again alone must have it all.
  if (files <= 1 || MostThreads() != 0) return 0;
  const std::size_t budget = ConcurrentConversions();
  return budget > threads ? std::min(threads, budget - threads) : 0;
}

}  // namespace quolvex
