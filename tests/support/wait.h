#pragma once
// Tests wait for conditions, not for times: a loaded machine may take
// seconds for what an idle one does at once, so every wait is a poll with
// a generous overall deadline.
#include <chrono>
#include <thread>

// The deadline for something that is soon true on an idle machine.
inline constexpr std::chrono::milliseconds kPatience{60000};

// Polls `condition` every `step` until it holds (true) or `limit` passes
// (false).
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = kPatience,
               std::chrono::milliseconds step = std::chrono::milliseconds(10)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(step);
  }
  return true;
}
