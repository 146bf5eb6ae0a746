// Waiting with a bound: every C++ test that waits for the program to show or
// do something polls through this, so none can wait for ever.
#pragma once

#include <chrono>
#include <thread>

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

// A pause for pollUntil: sleeps for `length`.
inline auto sleeping(std::chrono::milliseconds length) {
  return [length] { std::this_thread::sleep_for(length); };
}

}  // namespace warnet_test
