// Waiting with a bound: every test that waits for the program to show or do
// something polls through this, so none can wait for ever. Fixed pauses are
// left only where a test must let time pass: to see that nothing more
// arrives (an echo, an early end), or to play a slow link or a slow reader.
#pragma once

#include <chrono>

namespace warnet_test {

// Looks at `done` until it holds, calling `pause` between looks, for at most
// `limit`. Gives whether it held.
template <typename Done, typename Pause>
bool pollUntil(Done done, std::chrono::milliseconds limit, Pause pause) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    pause();
  }
  return true;
}

}  // namespace warnet_test
