// Waiting for something another process or thread does: the condition is
// checked every few milliseconds until it holds or the deadline passes.
#pragma once

#include <chrono>
#include <thread>

namespace quolvex::testing {

// Long enough for a loaded machine under the sanitizers; a test that
// passes never waits for it.
inline constexpr std::chrono::milliseconds kWaitDeadline{20000};

// Whether `holds()` became true before `deadline`.
template <typename Condition>
bool WaitUntil(const Condition& holds, std::chrono::milliseconds deadline = kWaitDeadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!holds()) {
    if (std::chrono::steady_clock::now() >= end) return holds();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace quolvex::testing
